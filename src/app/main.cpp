// Entry of the kVestra operator interface.
#include <QApplication>
#include <cstdio>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/log.h"
#include "platform/power.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const kv::ParseResult parsed = kv::parseCommandLine(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "kvestra: %s\n", parsed.error.c_str());
        return kv::kExitBadCommandLine;
    }
    if (parsed.options.help) {
        std::fputs(kv::usageText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("kvestra %s\n", KVESTRA_VERSION);
        return 0;
    }

    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName("kvestra");
    // The program's priority raise (its threads) counts only within its session while the kernel groups
    // sessions (autogroup); the session's group is raised to the same level. Only the program itself
    // does this: the change outlives the process for the whole session.
    if (kv::raiseSchedulingGroup(kv::kProcessNice))
        kv::logLine("the session's scheduling group raised to nice " + std::to_string(kv::kProcessNice));
    kv::Program program(parsed.options);
    if (!program.start()) return 1;
    QApplication::setQuitOnLastWindowClosed(true);
    const int rc = app.exec();
    program.stop();
    return rc;
}
