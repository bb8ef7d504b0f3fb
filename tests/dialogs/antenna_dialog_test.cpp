// The loop-antenna dial: finger angles, wheel and "On/Off" to datagrams, on the plain dial and on the
// form, and the pointer that moves only with the device's report.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include "dialog_fixture.h"
#include "dialogs/antenna_dial.h"
#include "dialogs/dialog_bind.h"
#include "state/report_handlers.h"

namespace kv::test {
namespace {

using antenna::Datagram;

TEST(AntennaDial, FingerBearingsBecomePositions) {
    // The dial is 360 x 360; a finger exactly on a centre line gives no angle.
    struct Case {
        QPointF at;
        int position;
        uint8_t sent;
    };
    const std::vector<Case> table = {
        {{180.5, 1}, 0, 1},        // just east of north: position 0 goes out as 1
        {{359, 180.5}, 116, 116},  // east
        {{179.5, 359}, 232, 232},  // just west of south
        {{1, 179.5}, 117, 117},    // west, just north of the axis: -115 + 232
        {{1, 180.5}, 115, 115},    // west, just south of it: 347 - 232
        {{300, 60}, 57, 57},       // north-east
    };
    for (const Case& c : table) {
        AntennaDial dial;
        dial.touch(60, 60, 360, 360);  // start well away from every target (north-west)
        int position = -1;
        const auto sent = dial.move(c.at.x(), c.at.y(), 360, 360, true, position);
        ASSERT_TRUE(sent.has_value()) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(position, c.position) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(*sent, (Datagram{0x0D, 0xB2, c.sent}));
        EXPECT_FLOAT_EQ(dial.touchAngle(), AntennaDial::fingerAngle(c.at.x(), c.at.y(), 360, 360));
    }
}

TEST(AntennaDial, MovesThatSendNothing) {
    AntennaDial dial;
    int position = 50;
    dial.touch(300, 60, 360, 360);
    // Less than one position step (pi/232) of turning, the button not held, a centre line.
    EXPECT_FALSE(dial.move(300, 61, 360, 360, true, position));
    EXPECT_FALSE(dial.move(60, 300, 360, 360, false, position));
    EXPECT_FALSE(dial.move(180, 20, 360, 360, true, position));
    EXPECT_FALSE(dial.move(20, 180, 360, 360, true, position));
    EXPECT_EQ(position, 50);
    // One step is enough, and the next move is measured from there.
    const float start = dial.touchAngle();
    EXPECT_TRUE(dial.move(300, 64, 360, 360, true, position));
    EXPECT_GE(std::fabs(dial.touchAngle() - start), AntennaDial::kStepAngle);
    EXPECT_FALSE(dial.move(300, 64.5, 360, 360, true, position));
}

TEST(AntennaDial, WheelWrapsAndOnOffValue) {
    const std::vector<std::tuple<int, int, int>> wheel = {{232, 120, 1}, {1, -120, 232},  {0, -120, 232},
                                                          {0, 120, 1},   {100, 120, 101}, {100, -1, 99}};
    for (const auto& [from, delta, to] : wheel)
        EXPECT_EQ(AntennaDial::wheelPosition(from, delta), to) << from;
    EXPECT_EQ(AntennaDial::onOffValue(true, 77), 0);
    EXPECT_EQ(AntennaDial::onOffValue(false, 0), 1);
    EXPECT_EQ(AntennaDial::onOffValue(false, 77), 77);
    for (auto [p, deg] : std::vector<std::pair<int, int>>{{232, 180}, {116, 90}, {1, 0}, {0, 0}})
        EXPECT_EQ(AntennaDial::degrees(p), deg) << p;
}

// The form as the operator meets it: what each touch sends, and that nothing moves before the report.
struct KroRig : DialogFixture {
    ReportHooks hooks;
    std::unique_ptr<ReportHandlers> handlers;
    uint64_t seen = 0;
    KroRig() {
        hooks.showAntennaPosition = [this] { kro().showAntennaPosition(model.AntennaPosition); };
        handlers = std::make_unique<ReportHandlers>(state, model, hooks, QLocale::c());
    }
    TF_KRO& kro() { return *dialogs->F_KRO; }
    void report(uint8_t number, Words words) {
        WalkResult r;
        ASSERT_GE(handlers->handle(0xF5u | uint32_t(number) << 8, words.view(), r), 0);
        applyDialogModel(model, seen, {dialogs->F_KRO, nullptr});
    }
    void wheel(int delta) {
        QWheelEvent e(QPointF(10, 10), kro().mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&kro(), &e);  // the toolkit hands the wheel over any child to it
    }
};

TEST(LoopAntennaForm, ShowingAsksTheRotatorAndLightsThePointer) {
    KroRig rig;
    rig.kro().setDialFills(colour::White, colour::White);
    rig.kro().show();
    ASSERT_EQ(rig.antenna.datagrams.size(), 1u);
    EXPECT_EQ(rig.antenna.datagrams[0], (Datagram{0x0D, 0x12, 0x00}));
    EXPECT_EQ(rig.kro().S_Pitch->fill(), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(rig.kro().S_Pitch1->fill(), QColor(0xFF, 0xFA, 0xCD));
    rig.kro().hide();
    rig.kro().show();  // every showing asks again
    EXPECT_EQ(rig.antenna.datagrams.size(), 2u);
}

TEST(LoopAntennaForm, TouchDragAndWheelSendAndThePointerWaitsForTheReport) {
    KroRig rig;
    TF_KRO& kro = rig.kro();
    kro.show();
    rig.antenna.datagrams.clear();
    rig.queueFull = true;  // the dial's selection goes out whatever the queue holds
    QWidget* dial = kro.S_Geber;
    QTest::mousePress(dial, Qt::LeftButton, Qt::NoModifier, QPoint(300, 60));
    ASSERT_EQ(rig.sent.size(), 1u);
    EXPECT_EQ(rig.sent[0].bytes, (std::vector<uint8_t>{0xC0, 0x01, 0x10}));
    EXPECT_EQ(rig.sent[0].policy, LimitPolicy::Always);
    EXPECT_EQ(rig.antenna.focusTaken, 1);
    EXPECT_TRUE(rig.antenna.datagrams.empty());  // a touch alone turns nothing

    const QPoint pitchBefore = kro.S_Pitch->pos();
    const QString degreesBefore = kro.L_Grad->text();
    QMouseEvent drag(QEvent::MouseMove, QPointF(359, 180.5), kro.mapToGlobal(QPointF(359, 180.5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dial, &drag);
    ASSERT_EQ(rig.antenna.datagrams.size(), 1u);
    EXPECT_EQ(rig.antenna.datagrams[0], (Datagram{0x0D, 0xB2, 116}));
    EXPECT_EQ(rig.model.AntennaPosition, 116);
    EXPECT_EQ(kro.S_Pitch->pos(), pitchBefore);
    EXPECT_EQ(kro.L_Grad->text(), degreesBefore);
    // A move without the button held is only a hover.
    QMouseEvent hover(QEvent::MouseMove, QPointF(179.5, 359), kro.mapToGlobal(QPointF(179.5, 359)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dial, &hover);
    EXPECT_EQ(rig.antenna.datagrams.size(), 1u);

    // The device reports the antenna on at 116: the pointer points east and reads 90 degrees.
    rig.report(55, Words{116u << 8 | 40, 0x0100007F});
    EXPECT_EQ(kro.L_Grad->text(), QStringLiteral("90°"));
    EXPECT_NEAR(kro.S_Pitch->x(), 240, 1);
    EXPECT_TRUE(kro.B_Off->isChecked());

    // The wheel anywhere over the dialog turns the antenna a step at a time, wrapping at 232.
    rig.antenna.datagrams.clear();
    rig.wheel(120);
    rig.wheel(-120);
    rig.wheel(-120);
    EXPECT_EQ(rig.antenna.datagrams,
              (std::vector<Datagram>{{0x0D, 0xB2, 117}, {0x0D, 0xB2, 116}, {0x0D, 0xB2, 115}}));
    rig.model.AntennaPosition = 232;
    rig.wheel(120);
    EXPECT_EQ(rig.antenna.datagrams.back(), (Datagram{0x0D, 0xB2, 1}));
    EXPECT_EQ(rig.sent.size(), 1u);  // nothing of this went through the send queue
}

TEST(LoopAntennaForm, OnOffAsksAndOnlyTheReportMovesTheKey) {
    KroRig rig;
    TF_KRO& kro = rig.kro();
    struct Case {
        uint32_t report;  // value word of report 55: position << 8 | current
        uint8_t sent;
    };
    // On at 42: "On/Off" asks for off. Off (position kept at 42): it asks for on at 42.
    for (const Case& c : std::vector<Case>{{42u << 8 | 30, 0}, {0u << 8 | 0, 42}}) {
        rig.report(55, Words{c.report, 0x0100007F});
        const bool pressed = kro.B_Off->isChecked();
        rig.antenna.datagrams.clear();
        kro.B_Off->click();
        ASSERT_EQ(rig.antenna.datagrams.size(), 1u);
        EXPECT_EQ(rig.antenna.datagrams[0], (Datagram{0x0D, 0xB2, c.sent}));
        EXPECT_EQ(kro.B_Off->isChecked(), pressed);  // the click does not toggle it
    }
    // Never reported: position 0 switches on as 1.
    KroRig fresh;
    fresh.kro().B_Off->click();
    EXPECT_EQ(fresh.antenna.datagrams.back(), (Datagram{0x0D, 0xB2, 1}));
}

TEST(LoopAntennaForm, APositionAbove232IsNotTakenNorSentBack) {
    KroRig rig;
    rig.report(55, Words{100u << 8 | 20, 0x0100007F});
    EXPECT_EQ(rig.model.AntennaPosition, 100);
    for (uint32_t bad : {233u, 255u}) {
        rig.report(55, Words{bad << 8 | 20, 0x0100007F});
        EXPECT_EQ(rig.model.AntennaPosition, 100) << bad;
        EXPECT_TRUE(rig.model.AntennaOn);  // still reported on
        EXPECT_EQ(rig.kro().L_Grad->text(), QStringLiteral("77°"));
    }
    rig.antenna.datagrams.clear();
    rig.wheel(120);
    EXPECT_EQ(rig.antenna.datagrams.back(), (Datagram{0x0D, 0xB2, 101}));
}

}  // namespace
}  // namespace kv::test
