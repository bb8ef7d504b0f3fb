// What the Setup, System and Microphone pages do beyond their own rows: the main screen's labels, scales
// and repaint marks, and the equaliser sliders that talk to the device themselves.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "dialog_fixture.h"

namespace kv::test {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(SetupOnTheMainScreen, TheLevelUnitSetsTheUnitLabelsAndTheScale) {
    struct Case {
        uint8_t flags;      // the reported option byte (bit 4: dBµV; bit 1: automatic gain, AgcAutoBit 1)
        int32_t frequency;  // 0.1 Hz
        const char* unit;   // LETop, LEBot, LThreshold_Unit
        const char* gainUnit;
        std::array<const char*, 4> scale;
    };
    const Case cases[] = {
        {0x02, 71'500'000, "dBm", "dBm", {"-120", "-80", "-40", "0"}},
        {0x02, 300'000'001, "dBm", "dBm", {"-140", "-100", "-60", "-20"}},
        {0x12, 300'000'000, "dBµV", "dBµV", {"-13", "+27", "+67", "+107"}},
        {0x12, 300'000'001, "dBµV", "dBµV", {"-33", "+7", "+47", "+87"}},
        // Manual gain: the gain field's unit stays dB whatever the level unit.
        {0x10, 71'500'000, "dBµV", "dB", {"-13", "+27", "+67", "+107"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << " at " << c.frequency);
        DialogFixture f;
        f.state.AgcAutoBit = 1;
        f.state.Frequency = c.frequency;
        f.pages.showReport(1, 1, Words{c.flags}.view());
        EXPECT_EQ(f.dialogs->F_Setup->rowText(1), QString::fromUtf8(c.unit));
        for (ControlState* label : {&f.model.LETop, &f.model.LEBot, &f.model.LThreshold_Unit})
            EXPECT_EQ(label->Text, QString::fromUtf8(c.unit));
        EXPECT_EQ(f.model.LGain_Unit.Text, QString::fromUtf8(c.gainUnit));
        const ControlState* scale[] = {&f.model.LM120dBm, &f.model.LM80dBm, &f.model.LM40dBm, &f.model.L0dBm};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(scale[i]->Text, QString::fromLatin1(c.scale[size_t(i)]));
        for (int t : {tag::ELTop, tag::ELBot, tag::Panel5}) EXPECT_EQ(f.model.Marks[size_t(t)], 1) << t;
        EXPECT_EQ(f.thresholdLines, 1);
        EXPECT_EQ(f.displayEvents, 1);
        EXPECT_EQ(f.gridRebuilds, 0);
    }
}

TEST(SetupOnTheMainScreen, OtherRowsWithMainScreenEffects) {
    DialogFixture f;
    MainScreenModel& m = f.model;
    // Type 0: L_Auto repeats the row's text.
    for (auto [value, text] : {std::pair{0, "Auto Off"}, {16, "     Off"}, {1, "Auto 0"}, {31, "Speed 14"}}) {
        f.pages.showReport(1, 0, Words{uint32_t(value)}.view());
        EXPECT_EQ(m.L_Auto.Text, text);
        EXPECT_EQ(f.dialogs->F_Setup->rowText(0), text);
    }
    // Type 2: the gain control's caption and unit, and the hold and attack fields redrawn in their other
    // form. The automatic bit is the one AgcAutoBit names (mod 32).
    f.state.AgcAutoBit = 33;
    f.pages.showReport(1, 2, Words{0x12}.view());
    EXPECT_EQ(f.dialogs->F_Setup->rowText(2), "Automatic");
    EXPECT_EQ(m.LGain.Text, "AGC Limit");
    EXPECT_EQ(m.LGain_Unit.Text, "dBµV");
    EXPECT_EQ(m.Marks[tag::EHold], 2);
    EXPECT_EQ(m.Marks[tag::EAttack], 2);
    m.Marks = {};
    f.pages.showReport(1, 2, Words{0x10}.view());
    EXPECT_EQ(m.LGain.Text, "RF Gain");
    EXPECT_EQ(m.LGain_Unit.Text, "dB");
    EXPECT_EQ(m.Marks[tag::EHold], 2);
    // Type 7 rebuilds the grid; type 11 marks the waterfall speed and the time scale.
    EXPECT_EQ(f.gridRebuilds, 0);
    f.pages.showReport(1, 7, Words{3}.view());
    EXPECT_EQ(f.gridRebuilds, 1);
    m.Marks = {};
    const int wakes = f.displayEvents;
    f.pages.showReport(1, 11, Words{1u << 29}.view());
    EXPECT_EQ(m.Marks[tag::ETime], 1);
    EXPECT_EQ(m.Marks[tag::Panel7], 1);
    EXPECT_EQ(f.displayEvents, wakes + 1);
    // Rows without main-screen effects leave it alone.
    m.Marks = {};
    for (int type : {3, 4, 5, 6, 8, 9, 10, 12, 13}) f.pages.showReport(1, uint8_t(type), Words{1}.view());
    EXPECT_EQ(m.Marks, (std::array<uint8_t, kFieldTags>{}));
    EXPECT_EQ(f.gridRebuilds, 1);
}

TEST(SetupOnTheMainScreen, SoftwareUpdateOpensTheUpdateDialogAndSendsNothing) {
    DialogFixture f;
    f.dialogs->F_Setup->B_Update->click();
    EXPECT_EQ(f.updateOpened, 1);
    EXPECT_TRUE(f.sent.empty());
}

TEST(SystemOnTheMainScreen, GpsStandbySetsTheGpsLabelsOff) {
    DialogFixture f;
    f.model.LUTC.setText("12:00:00");
    f.pages.showReport(2, 16, Words{0x0}.view());
    EXPECT_EQ(f.dialogs->F_System->rowText(16), "Enabled");
    EXPECT_EQ(f.model.LUTC.Text, "12:00:00");
    f.pages.showReport(2, 16, Words{0x2}.view());
    EXPECT_EQ(f.dialogs->F_System->rowText(16), "Standby");
    for (ControlState* label : {&f.model.LUTC, &f.model.LLat, &f.model.LLong, &f.model.LAlt})
        EXPECT_EQ(label->Text, "Off");
}

// The equaliser: a shown Microphone page whose sliders have been painted (armed).
struct Equaliser : DialogFixture {
    TF_Mike& mike = *dialogs->F_Mike;
    Equaliser() {
        mike.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&mike));
        for (QSlider* bar : mike.TB) bar->repaint();
    }
    ~Equaliser() { mike.close(); }
    void report(int tag, uint32_t value) { pages.showReport(4, uint8_t(tag), Words{value}.view()); }
};

TEST(MicrophoneEqualiser, AnArmedSliderSendsItsPosition) {
    Equaliser e;
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(e.mike.armed(i)) << i;
    e.mike.TB[0]->setValue(0);   // top: +12 dB
    e.mike.TB[5]->setValue(63);  // no change from the start: nothing moves
    e.mike.TB[2]->setValue(40);
    ASSERT_EQ(e.sent.size(), 2u);
    EXPECT_EQ(e.sent[0].bytes, (Bytes{0xF5, 0x0A, 0x04, 63, 0, 0, 0}));
    EXPECT_EQ(e.sent[1].bytes, (Bytes{0xF5, 0x0C, 0x04, 23, 0, 0, 0}));
    EXPECT_EQ(e.sent[1].policy, LimitPolicy::Drop);
    // A full queue drops the movement without a message; the next movement sends the new position.
    e.queueFull = true;
    e.mike.TB[2]->setValue(41);
    e.queueFull = false;
    e.mike.TB[2]->setValue(42);
    ASSERT_EQ(e.sent.size(), 3u);
    EXPECT_EQ(e.sent[2].bytes, (Bytes{0xF5, 0x0C, 0x04, 21, 0, 0, 0}));
    EXPECT_TRUE(e.messages.empty());
}

TEST(MicrophoneEqualiser, AReportedPositionIsNotSentBack) {
    Equaliser e;
    QSlider* tb3 = e.mike.TB[2];
    // Armed: a report without bit 15 leaves the slider where the operator put it.
    e.report(12, 10);
    EXPECT_EQ(tb3->value(), 63);
    EXPECT_TRUE(e.mike.armed(2));
    // Bit 15 moves it even while armed, disarms it and sends nothing.
    e.report(12, 0x8000u | 10);
    EXPECT_EQ(tb3->value(), 53);
    EXPECT_FALSE(e.mike.armed(2));
    EXPECT_TRUE(e.sent.empty());
    // Not armed: any report that differs moves it (value 0: position 63).
    e.report(12, 0);
    EXPECT_EQ(tb3->value(), 63);
    // Before a repaint the operator's first movement only arms the slider; the next one sends.
    tb3->setValue(60);
    EXPECT_TRUE(e.sent.empty());
    EXPECT_TRUE(e.mike.armed(2));
    tb3->setValue(59);
    ASSERT_EQ(e.sent.size(), 1u);
    EXPECT_EQ(e.sent[0].bytes, (Bytes{0xF5, 0x0C, 0x04, 4, 0, 0, 0}));
    // A repaint after a report arms the slider again.
    e.report(12, 0x8000u | 63);
    EXPECT_EQ(tb3->value(), 0);
    EXPECT_FALSE(e.mike.armed(2));
    tb3->repaint();
    EXPECT_TRUE(e.mike.armed(2));
    tb3->setValue(1);
    ASSERT_EQ(e.sent.size(), 2u);
    EXPECT_EQ(e.sent[1].bytes, (Bytes{0xF5, 0x0C, 0x04, 62, 0, 0, 0}));
    // Value 64 + 10 is read modulo 64.
    e.report(15, 0x8000u | 74);
    EXPECT_EQ(e.mike.TB[5]->value(), 53);
}

}  // namespace
}  // namespace kv::test
