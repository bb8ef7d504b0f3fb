// The main form answering mouse, fingers and reports: which records each gesture queues.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <memory>
#include <numbers>

#include "screen/controls/main_controls.h"
#include "screen/main_form.h"
#include "screen/spectrum/spectrum_model.h"
#include "screen/spectrum/spectrum_widgets.h"
#include "state/main_screen_model.h"
#include "state/receiver_state.h"

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes param(uint8_t code, int32_t v) {
    const auto u = uint32_t(v);
    return {0xF5, code, 0x00, uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

struct Rig {
    TReceiverState state;
    MainScreenModel model;
    uint64_t seen = 0;
    SpectrumModel spectrum{state};
    TFMain form;
    std::unique_ptr<MainControls> controls;
    std::vector<Bytes> sent;
    std::vector<QString> messages;
    std::vector<DoubleTap> panels;
    int dialogsClosed = 0;
    int linkPanels = 0;
    bool full = false;  // plays a queue with 10 items pending

    Rig() {
        form.fillControlByTag();
        form.replaceControl("Panel2", new SpectrumPanel(spectrum));
        form.replaceControl("Panel3", new WaterfallPanel(spectrum));
        ControlsHooks h;
        h.send = [this](const Bytes& r, LimitPolicy policy) {
            if (full && policy != LimitPolicy::Always)
                return policy == LimitPolicy::Refuse ? AppendResult::Refused : AppendResult::Dropped;
            sent.push_back(r);
            return AppendResult::Queued;
        };
        h.showMessage = [this](const QString& t) { messages.push_back(t); };
        h.openChoicePanel = [this](DoubleTap p) { panels.push_back(p); };
        h.closePageDialogs = [this] { ++dialogsClosed; };
        h.openLinkPanel = [this] { ++linkPanels; };
        controls = std::make_unique<MainControls>(form, state, model, h);
        form.resize(1920, 1200);
    }
    std::vector<Bytes> take() { return std::exchange(sent, {}); }
    void show() {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
};

void mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void wheelOn(QWidget* w, int delta) {
    QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// A point 100 pixels from the knob's centre at `angle` (radians).
QPointF onKnob(double angle) { return {174 + 100 * std::cos(angle), 174 - 100 * std::sin(angle)}; }

TEST(ControlsForm, FieldTouchesSelectOnceAndDoubleTapsAct) {
    Rig r;
    QTest::mouseClick(r.form.EFreq1, Qt::LeftButton);
    QTest::mouseClick(r.form.EFreq1, Qt::LeftButton);  // keeps the focus: nothing more
    QTest::mouseClick(r.form.EStepsRX, Qt::LeftButton);
    EXPECT_EQ(r.take(), (std::vector<Bytes>{{0xC0, 0x00, 0x00, 0x0D}, {0xC0, 0x20, 0x00, 0x09}}));

    r.form.B_Tune->setCheckable(true);
    r.form.B_Tune->setChecked(true);  // the device reported tune mode
    QTest::mouseClick(r.form.EFreq1, Qt::LeftButton);
    EXPECT_EQ(r.take(), (std::vector<Bytes>{{0xC0, 0x13, 0x00, 0x0D}}));

    // A full queue: the message, nothing queued; touching the field again retries.
    r.full = true;
    QTest::mouseClick(r.form.EBW, Qt::LeftButton);
    EXPECT_TRUE(r.take().empty());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "No WiFi Connection!");
    r.full = false;
    QTest::mouseClick(r.form.EBW, Qt::LeftButton);
    EXPECT_EQ(r.take(), (std::vector<Bytes>{{0xC0, 0x02, 0x00, 0x07}}));

    // The device moving the selection elsewhere lets the next touch count again.
    r.controls->fieldFocus(tag::EBW, false);
    QTest::mouseClick(r.form.EBW, Qt::LeftButton);
    EXPECT_EQ(r.take().size(), 1u);

    QTest::mouseDClick(r.form.ENotchP, Qt::LeftButton);
    const auto notch = r.take();
    ASSERT_FALSE(notch.empty());
    EXPECT_EQ(notch.back(), (Bytes{0x01, 0x23, 0x00}));
    QTest::mouseDClick(r.form.EStepsRX, Qt::LeftButton);
    EXPECT_EQ(r.panels, std::vector<DoubleTap>{DoubleTap::StepPanel});
}

// The Wi-Fi percentage opens the link panel on a double tap or a long press; a short tap does nothing.
TEST(ControlsForm, WifiPercentageOpensTheLinkPanel) {
    Rig r;
    QTest::mouseDClick(r.form.LWiFi, Qt::LeftButton);
    EXPECT_EQ(r.linkPanels, 1);
    QTest::mouseClick(r.form.LWiFi, Qt::LeftButton);
    QTest::qWait(MainControls::kLongPressMs + 200);
    EXPECT_EQ(r.linkPanels, 1);
    QTest::mousePress(r.form.LWiFi, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.linkPanels == 2; }, 5000));
    QTest::mouseRelease(r.form.LWiFi, Qt::LeftButton);
    EXPECT_TRUE(r.sent.empty());  // nothing goes to the device
}

TEST(ControlsForm, FingersWorkLikeTheMouse) {
    Rig r;
    r.show();
    const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    QPointingDevice* screen = device.get();
    // A finger on a value field (Qt turns the touch into a press).
    QTest::touchEvent(&r.form, screen).press(0, r.form.EDemod->geometry().center(), &r.form);
    QTest::touchEvent(&r.form, screen).release(0, r.form.EDemod->geometry().center(), &r.form);
    EXPECT_EQ(r.take(), (std::vector<Bytes>{{0xC0, 0x01, 0x00, 0x00}}));
    // A finger turning the knob clockwise by 13 degrees, then counter-clockwise by 26.
    QWidget* knob = r.form.S_Geber;
    const auto at = [&](double a) { return knob->mapTo(&r.form, onKnob(a).toPoint()); };
    QTest::touchEvent(&r.form, screen).press(0, at(1.0), &r.form);
    QTest::touchEvent(&r.form, screen).move(0, at(1.0 - 13 * std::numbers::pi / 180), &r.form);
    QTest::touchEvent(&r.form, screen).move(0, at(1.0 + 13 * std::numbers::pi / 180), &r.form);
    QTest::touchEvent(&r.form, screen).release(0, at(1.0), &r.form);
    EXPECT_EQ(r.take(), (std::vector<Bytes>{{0x02, 0x02}, {0x02, 0xFE}}));
    // A finger tapping the spectrum, then dragging it 40 pixels to the left.
    r.state.TouchAction = 4;
    r.state.SpanStart = 70'000'000;
    r.state.Resolution = 20;
    r.state.TuningStep = 50'000;
    r.state.SettingsWord = 1u << 31;
    const auto onSpectrum = [&](int x) { return r.form.Panel2->mapTo(&r.form, QPoint(x, 100)); };
    QTest::touchEvent(&r.form, screen).press(0, onSpectrum(512), &r.form);
    QTest::touchEvent(&r.form, screen).move(0, onSpectrum(472), &r.form);
    QTest::touchEvent(&r.form, screen).release(0, onSpectrum(472), &r.form);
    EXPECT_EQ(r.take(), (std::vector<Bytes>{param(0, 70'100'000), {0x02, 0x0A}}));
}

TEST(ControlsForm, KnobMouseWheelAndDeviceStepsMoveTheGripDot) {
    Rig r;
    QWidget* knob = r.form.S_Geber;
    const QRect start = r.form.S_Pitch->geometry();
    EXPECT_EQ(start.topLeft(), QPoint(1698, 1121));
    mouse(knob, QEvent::MouseButtonPress, onKnob(-1.0), Qt::LeftButton);
    EXPECT_EQ(r.form.S_Pitch->geometry(), start);  // the dot does not jump to the finger
    mouse(knob, QEvent::MouseMove, onKnob(-1.3), Qt::LeftButton);
    EXPECT_EQ(r.take(), (std::vector<Bytes>{{0x02, 0x02}}));
    EXPECT_NE(r.form.S_Pitch->geometry(), start);
    EXPECT_EQ(r.model.Marks[tag::S_Pitch], 1);

    // The wheel anywhere on the form, even over a slider, turns the knob and not the slider.
    const int bright = r.form.TB_Bright->value();
    wheelOn(r.form.TB_Bright, 120);
    wheelOn(r.form.canvas(), -120);
    EXPECT_EQ(r.take(), (std::vector<Bytes>{{0x02, 0x02}, {0x02, 0xFE}}));
    EXPECT_EQ(r.form.TB_Bright->value(), bright);
    r.controls->wheel(120);  // a dialog forwarding its wheel
    QWidget dialog;
    r.controls->forwardWheel(&dialog);
    wheelOn(&dialog, -120);
    EXPECT_EQ(r.take(), (std::vector<Bytes>{{0x02, 0x02}, {0x02, 0xFE}}));

    const QRect before = r.form.S_Pitch->geometry();
    r.controls->deviceTurn(std::numbers::pi / 2);
    EXPECT_NE(r.form.S_Pitch->geometry(), before);
    EXPECT_TRUE(r.take().empty());  // the device's own steps send nothing back
}

TEST(ControlsForm, StepMarkerGesture) {
    Rig r;
    QWidget* panel = r.form.Panel9;
    mouse(panel, QEvent::MouseMove, {98, 30}, Qt::NoButton);  // hovering
    EXPECT_TRUE(r.take().empty());
    mouse(panel, QEvent::MouseMove, {98, 30}, Qt::LeftButton);
    mouse(panel, QEvent::MouseMove, {99, 30}, Qt::LeftButton);  // the same digit: once only
    EXPECT_EQ(r.take(), std::vector<Bytes>{param(27, 4)});
    EXPECT_EQ(r.state.StepDigit, 4);
    r.full = true;
    mouse(panel, QEvent::MouseMove, {254, 30}, Qt::LeftButton);
    EXPECT_TRUE(r.take().empty());
    EXPECT_EQ(r.state.StepDigit, 4);
    EXPECT_TRUE(r.messages.empty());
}

TEST(ControlsForm, SpectrumTapsAndDrags) {
    Rig r;
    r.state.TouchAction = 3;
    r.state.SpanStart = 70'000'000;
    r.state.Resolution = 20;
    r.state.SettingsWord = 1u << 31;
    mouse(r.form.Panel2, QEvent::MouseButtonPress, {512, 100}, Qt::LeftButton);
    EXPECT_TRUE(r.take().empty());  // no tuning step reported yet: nothing, and no fault
    r.state.TuningStep = 50'000;
    mouse(r.form.Panel2, QEvent::MouseButtonPress, {512, 100}, Qt::LeftButton);
    mouse(r.form.Panel3, QEvent::MouseButtonPress, {512, 100}, Qt::LeftButton);
    EXPECT_EQ(r.take(), (std::vector<Bytes>{param(0, 70'100'000), param(0, 70'100'000)}));
    r.full = true;
    mouse(r.form.Panel2, QEvent::MouseButtonPress, {512, 100}, Qt::LeftButton);
    EXPECT_EQ(r.messages, std::vector<QString>{"No WiFi Connection!"});
    r.full = false;

    r.state.TouchAction = 2;  // drags change the selected setting
    r.state.SelectedField = tag::EBW;
    mouse(r.form.Panel2, QEvent::MouseButtonPress, {700, 100}, Qt::LeftButton);
    mouse(r.form.Panel2, QEvent::MouseMove, {698, 100}, Qt::LeftButton);  // under 4 pixels
    mouse(r.form.Panel2, QEvent::MouseMove, {100, 100}, Qt::LeftButton);  // 600 to the left
    mouse(r.form.Panel2, QEvent::MouseMove, {700, 100}, Qt::LeftButton);  // 600 to the right
    mouse(r.form.Panel2, QEvent::MouseMove, {600, 100}, Qt::NoButton);    // hovering
    EXPECT_EQ(r.take(), (std::vector<Bytes>{{0x02, 0x7F}, {0x02, 0x80}}));
    r.state.TouchAction = 1;  // frequency only: EBW selected, nothing
    mouse(r.form.Panel3, QEvent::MouseMove, {100, 100}, Qt::LeftButton);
    EXPECT_TRUE(r.take().empty());
}

TEST(ControlsForm, SlidersSendUserMovesAndSwallowReportedOnes) {
    Rig r;
    // Track bars: the contrast pair keeps its order, the attenuator snaps above 174 MHz.
    r.form.TBWFL->setValue(70);
    EXPECT_EQ(r.form.TBWFL->value(), 69);
    r.form.TBWFH->setValue(69);
    EXPECT_EQ(r.form.TBWFH->value(), 70);
    r.state.Frequency = 1'740'000'000;
    r.form.TB_Att->setValue(12);
    EXPECT_EQ(r.form.TB_Att->value(), 20);
    r.form.TB_Att->setValue(9);
    EXPECT_EQ(r.form.TB_Att->value(), 0);
    EXPECT_EQ(r.take(), (std::vector<Bytes>{param(36, 69), param(35, 70), param(26, 20), param(26, 0)}));

    // A report moves a slider: nothing goes back; the next user move is sent.
    r.model.TB_Bright.Value = 80;
    r.model.TB_Bright.EchoMark = true;
    r.model.TB_Bright.touch();
    r.model.SBKH.Value = 100;
    r.model.SBKH.EchoMark = true;
    r.model.SBKH.touch();
    r.form.applyModel(r.model, r.seen);
    EXPECT_EQ(r.form.TB_Bright->value(), 80);
    EXPECT_EQ(r.form.SBKH->value(), 100);
    EXPECT_TRUE(r.take().empty());
    r.form.TB_Bright->setValue(81);
    r.form.SBKH->setValue(120);
    EXPECT_EQ(r.take(), (std::vector<Bytes>{param(28, 81), param(20, 120)}));

    // The mute area drops the volume to 0, once.
    QTest::mouseClick(r.form.SBLSPN, Qt::LeftButton);
    QTest::mouseClick(r.form.SBLSPN, Qt::LeftButton);
    EXPECT_EQ(r.take(), std::vector<Bytes>{param(21, 0)});
    EXPECT_EQ(r.form.SBLSP->value(), 0);

    r.full = true;  // a full queue drops slider moves silently
    r.form.TB_Bright->setValue(90);
    EXPECT_TRUE(r.take().empty());
    EXPECT_TRUE(r.messages.empty());
}

TEST(ControlsForm, TouchLockFreezesTheFormButNotTheWheel) {
    Rig r;
    r.form.Timer2->setInterval(1);  // the 3 s pause, shortened
    QTest::mouseDClick(r.form.B_Touch, Qt::LeftButton);
    EXPECT_TRUE(r.controls->touchLocked());
    EXPECT_EQ(r.dialogsClosed, 1);
    EXPECT_TRUE(r.form.B_Touch->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{r.form.EFreq1, r.form.S_Geber, r.form.Panel2,
                                                      r.form.SBKH, r.form.B_Setup, r.form.B_Touch})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    QTest::mouseDClick(r.form.B_Touch, Qt::LeftButton);  // inside the pause: ignored
    EXPECT_TRUE(r.controls->touchLocked());
    wheelOn(r.form.EFreq1, 120);
    EXPECT_EQ(r.take(), (std::vector<Bytes>{{0x02, 0x02}}));

    QTRY_VERIFY(r.form.B_Touch->isEnabled());
    EXPECT_TRUE(r.form.B_Touch->isChecked());
    EXPECT_FALSE(r.form.Timer2->isActive());
    EXPECT_FALSE(r.form.EFreq1->isEnabled());
    QTest::mouseDClick(r.form.B_Touch, Qt::LeftButton);
    EXPECT_FALSE(r.controls->touchLocked());
    EXPECT_FALSE(r.form.B_Touch->isChecked());
    EXPECT_TRUE(r.form.EFreq1->isEnabled());
    EXPECT_FALSE(r.form.S_Pitch->isEnabled());  // the grip dot never takes a touch
    EXPECT_TRUE(r.take().empty());              // the lock itself sends nothing
}

}  // namespace
}  // namespace kv
