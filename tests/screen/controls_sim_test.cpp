// The whole program against the in-process simulated receiver on loopback: turning the knob with a finger
// (mouse) changes the frequency the receiver reports, and EFreq1 shows it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numbers>

#include "app/command_line.h"
#include "app/program.h"
#include "dialogs/kro_dialog.h"
#include "screen/main_form.h"
#include "support/loopback_options.h"

namespace kv {
namespace {

TFMain* mainForm() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<TFMain*>(w)) return f;
    }
    return nullptr;
}

void mouse(QWidget* w, QEvent::Type type, QPointF pos) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(ControlsSimulated, KnobTurnChangesTheShownFrequency) {
    QTemporaryDir drives;
    ASSERT_TRUE(drives.isValid());
    Options o = test::loopbackOptions(drives.path());
    o.simulate = true;
    Program program(o);
    ASSERT_TRUE(program.start());
    TFMain* form = mainForm();
    ASSERT_NE(form, nullptr);
    // The field shows the frequency with thousands separators ("7,150,000.0"), once the device reported it.
    const auto shown = [form] { return QString(form->EFreq1->text()).remove(',').toDouble(); };
    QTRY_VERIFY_WITH_TIMEOUT(shown() > 0, 20000);
    const double before = shown();
    ASSERT_GT(before, 0);

    // Turn clockwise in 15-degree moves; each counts one step.
    QWidget* knob = form->S_Geber;
    const double c = knob->width() / 2.0;
    const auto at = [c](double a) { return QPointF(c + 100 * std::cos(a), c - 100 * std::sin(a)); };
    double a = 1.0;
    mouse(knob, QEvent::MouseButtonPress, at(a));
    for (int i = 0; i < 4; ++i) {
        a -= 15 * std::numbers::pi / 180;
        mouse(knob, QEvent::MouseMove, at(a));
    }
    // Clockwise tunes up.
    QTRY_VERIFY_WITH_TIMEOUT(shown() > before, 10000);

    // The loop-antenna key opens its dialog, without waiting on it.
    auto* kro = form->findChild<TF_KRO*>();
    ASSERT_NE(kro, nullptr);
    EXPECT_FALSE(kro->isVisible());
    QTest::mouseClick(form->B_KRO, Qt::LeftButton);
    EXPECT_TRUE(kro->isVisible());
    program.stop();
}

}  // namespace
}  // namespace kv
