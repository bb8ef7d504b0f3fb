// The whole program put together on its built-in simulated receiver: every hook its parts require is filled.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/command_line.h"
#include "app/program.h"
#include "support/loopback_options.h"

namespace kv {
namespace {

TEST(ProgramHooks, EveryRequiredHookIsFilled) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    Options o = test::loopbackOptions(tmp.path());
    o.simulate = true;  // receiver and rotator on loopback
    Program program(o);
    const bool started = program.start();
    std::string missing;
    for (const std::string& name : program.missingHooks()) missing += name + " ";
    EXPECT_TRUE(program.missingHooks().empty()) << "empty required hooks: " << missing;
    EXPECT_TRUE(started);
    program.stop();
}

}  // namespace
}  // namespace kv
