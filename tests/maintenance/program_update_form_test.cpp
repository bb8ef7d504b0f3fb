// The program with its in-process simulated receiver on loopback: the update form exists hidden from
// start-up on, and the link lamp on it follows the frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "app/command_line.h"
#include "app/program.h"
#include "maintenance/update_form.h"
#include "state/main_screen_model.h"
#include "support/loopback_options.h"

namespace kv {
namespace {

TF_Update* updateForm() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<TF_Update*>(w)) return f;
    }
    return nullptr;
}

TEST(ProgramUpdateForm, ExistsHiddenAndItsLampFollowsTheLink) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    Options o = test::loopbackOptions(tmp.path());
    o.simulate = true;  // the receiver and the rotator listen on loopback
    Program program(o);
    ASSERT_TRUE(program.start());

    TF_Update* update = updateForm();
    ASSERT_NE(update, nullptr);
    EXPECT_FALSE(update->isVisible());
    EXPECT_EQ(update->size(), QSize(TF_Update::kWidth, TF_Update::kHeight));

    // The first full window of frames judges the link: the lamp's label leaves its start text.
    QTRY_VERIFY_WITH_TIMEOUT(update->L_WLAN->text() != QStringLiteral("WiFi unstable!"), 20000);
    EXPECT_EQ(update->L_WLAN->text(), program.model().L_WLAN.Text);
    EXPECT_EQ(update->C_WLAN->fill(), QColor::fromRgba(program.model().C_WLAN.Fill));
    program.stop();
}

}  // namespace
}  // namespace kv
