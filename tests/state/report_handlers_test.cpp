// Main-screen parameter reports: what each stores, marks and shows.
#include <gtest/gtest.h>

#include <functional>

#include "state_rig.h"

namespace kv::test {
namespace {

using Marks = std::vector<std::pair<int, int>>;

// Lists every non-zero mark as a (tag, level) pair in rising tag order; callers sort their
// expected list to match.
Marks marksOf(const MainScreenModel& m) {
    Marks out;
    for (int t = 0; t < kFieldTags; ++t)
        if (m.Marks[size_t(t)] != 0) out.emplace_back(t, m.Marks[size_t(t)]);
    return out;
}

// field reads the stored member as a double, so one table can cover members of different integer
// and float types.
struct StoreCase {
    Words items;
    std::function<double(const TReceiverState&)> field;
    double expected;
    Marks marks;
    bool redraw;
};

// Worked cases: only the low byte of report 1 is kept (0x108 gives 8), and the low 16 bits of
// report 2 (0x12345 gives 0x2345). Report 5 reads 0xFF6A as a signed 16-bit -150, and report 10
// keeps the low byte of 300, which is 44. Report 25 fills two members from one word: 0x25 (37)
// goes to AgcAutoBit and 0x03 to AutoNotchIndex.
TEST(StateReports, StoresAndMarks) {
    using S = const TReceiverState&;
    const StoreCase cases[] = {
        {{F5(0, 0, 1), 71000005, 70000000, 72000000},
         [](S s) { return s.Frequency; },
         71000005,
         {{tag::EFreq1, 2}, {tag::Panel4, 1}, {tag::Panel6, 1}},
         true},
        {{F5(1), 0x108}, [](S s) { return s.Demodulator; }, 8, {{tag::EDemod, 1}}, true},
        {{F5(2), 0x12345}, [](S s) { return s.Bandwidth; }, 0x2345, {{tag::EBW, 1}}, true},
        {{F5(3), 0xFFFFFF9C}, [](S s) { return s.Shift; }, -100, {{tag::EShift, 1}}, true},
        {{F5(4), 300}, [](S s) { return s.NotchWidth; }, 300, {{tag::ENotchW, 1}}, false},
        {{F5(5), 0xFF6A}, [](S s) { return s.NotchPosition; }, -150, {{tag::ENotchP, 1}}, true},
        {{F5(6), 100}, [](S s) { return s.AgcLimit; }, 100, {{tag::EAGCL, 1}}, true},
        {{F5(7), 40}, [](S s) { return s.RfThreshold; }, 40, {{tag::EThresh, 1}}, true},
        {{F5(8), 0x105}, [](S s) { return s.DnrLevel; }, 5, {{tag::EDNR, 1}}, true},
        {{F5(9), 64},
         [](S s) { return s.Resolution; },
         160.0,
         {{tag::EReso, 1}, {tag::Panel4, 1}, {tag::EResoD, 1}, {tag::Panel6, 1}},
         true},
        {{F5(10), 300},
         [](S s) { return s.TopLevel; },
         44,
         {{tag::ELTop, 1}, {tag::ELBot, 1}, {tag::Panel5, 1}},
         true},
        {{F5(11), 10}, [](S s) { return s.DbPerDivision; }, 10, {{tag::ESpan, 1}, {tag::Panel5, 1}}, true},
        {{F5(12), 0x10190}, [](S s) { return s.RefreshCode; }, 0x190, {{tag::ERefresh, 1}}, true},
        {{F5(13), 8}, [](S s) { return s.WaterfallSpeed; }, 8, {{tag::ETime, 1}, {tag::Panel7, 1}}, true},
        {{F5(14), 50}, [](S s) { return s.InsideOpacity; }, 50, {{tag::ESigB, 1}}, true},
        {{F5(15), 51}, [](S s) { return s.OutsideOpacity; }, 51, {{tag::ESpecB, 1}}, true},
        {{F5(16), 52}, [](S s) { return s.GridOpacity; }, 52, {{tag::EGridB, 1}}, true},
        {{F5(17), 3}, [](S s) { return s.NoiseBlankerLevel; }, 3, {{tag::ENBP, 1}}, true},
        {{F5(18, 0, 1), 25}, [](S s) { return s.NoiseBlankerDuration; }, 25, {{tag::ENBD, 2}}, true},
        {{F5(22), 0x1234}, [](S s) { return s.AgcHold; }, 0x1234, {{tag::EHold, 1}}, true},
        {{F5(23, 0, 4), 77}, [](S s) { return s.AgcAttack; }, 77, {{tag::EAttack, 2}}, true},
        {{F5(24), 145000000}, [](S s) { return s.TxFrequency; }, 145000000, {{tag::EFreq2, 1}}, true},
        {{F5(25), 0x0325}, [](S s) { return s.AgcAutoBit; }, 37, {}, false},
        {{F5(25), 0x0325}, [](S s) { return s.AutoNotchIndex; }, 3, {}, false},
        {{F5(27), 4}, [](S s) { return s.StepDigit; }, 4, {}, false},
        {{F5(32, 0, 1), 100000}, [](S s) { return s.TuningStep; }, 100000, {{tag::EStepsRX, 2}}, true},
        {{F5(34), 1u << 29}, [](S s) { return s.TxControlWord; }, 1u << 29, {}, false},
        {{F5(39), 2}, [](S s) { return s.FmBandwidthSet; }, 1, {}, false},
        {{F5(41), 0xFFFFFF38}, [](S s) { return s.LevelMarker; }, -200, {}, false},
        {{F5(43), 0x130}, [](S s) { return s.OptionFlags; }, 0x30, {}, false},
        {{F5(46), 0x203}, [](S s) { return s.UndoLevel; }, 3, {}, false},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.send(c.items);
        // The message names the report by bits 8 to 15 of the first word.
        const QString name = QStringLiteral("report %1").arg((c.items[0] >> 8) & 0xFF);
        EXPECT_DOUBLE_EQ(c.field(rig.state), c.expected) << name.toStdString();
        Marks expected = c.marks;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(marksOf(rig.model), expected) << name.toStdString();
        // A case that expects a redraw must raise exactly one display event; the others raise
        // none.
        EXPECT_EQ(rig.displayEvents, c.redraw ? 1 : 0) << name.toStdString();
    }
}

// A second report with the same frequency sets no mark and leaves Revision as it was, whatever
// else it carries. The one display event comes from the first send.
TEST(StateReports, FrequencyUnchangedDoesNothingEvenWithFineFlag) {
    Rig rig;
    rig.send({F5(0), 71000000, 1, 2});
    rig.model.Marks.fill(0);
    const uint64_t revision = rig.model.Revision;
    rig.send({F5(0, 0, 1), 71000000, 1, 2});
    EXPECT_EQ(marksOf(rig.model), Marks{});
    EXPECT_EQ(rig.displayEvents, 1);
    EXPECT_EQ(rig.model.Revision, revision);
}

// The labels are rewritten only when the frequency crosses 300000000. Going down gives -120 to 0
// and going up gives -140 to -20. Option 0x10 adds 107, so -120 becomes -13 and -140 becomes -33.
TEST(StateReports, LevelScaleLabelsSwitchAt30MHz) {
    struct Case {
        int32_t from, to;
        uint8_t options;
        QStringList labels;  // empty: unchanged
    };
    const Case cases[] = {
        {300000001, 300000000, 0, {"-120", "-80", "-40", "0"}},
        {300000000, 300000001, 0, {"-140", "-100", "-60", "-20"}},
        {300000001, 300000000, 0x10, {"-13", "+27", "+67", "+107"}},
        {100000000, 400000000, 0x10, {"-33", "+7", "+47", "+87"}},
        {100000000, 200000000, 0, {}},
        {400000000, 500000000, 0, {}},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.send({F5(0), uint32_t(c.from), 0, 0});
        // The labels are set to "x" first, so a case that leaves them alone can be told apart from
        // one that rewrote them.
        for (ControlState* l :
             {&rig.model.LM120dBm, &rig.model.LM80dBm, &rig.model.LM40dBm, &rig.model.L0dBm})
            l->Text = "x";
        // Report 43 comes before the frequency in the same block, so the new option flags are
        // already stored when the labels are written.
        rig.send({F5(43), c.options, F5(0), uint32_t(c.to), 0, 0});
        const QStringList shown{rig.model.LM120dBm.Text, rig.model.LM80dBm.Text, rig.model.LM40dBm.Text,
                                rig.model.L0dBm.Text};
        EXPECT_EQ(shown, c.labels.isEmpty() ? QStringList({"x", "x", "x", "x"}) : c.labels)
            << c.from << " -> " << c.to;
    }
}

TEST(StateReports, GridRebuilds) {
    Rig rig;
    rig.send({F5(1), 5, F5(0), 99000000, 0, 0});
    EXPECT_EQ(rig.grids, 0);
    int32_t seen = 0;
    // Reading the frequency inside the grid hook shows the new value was stored before the rebuild
    // began.
    rig.onGrid = [&] { seen = rig.state.Frequency; };
    rig.send({F5(0), 101000000, 0, 0});  // SBCW crossing 10 MHz: frequency stored first
    EXPECT_EQ(rig.grids, 1);
    EXPECT_EQ(seen, 101000000);
    rig.send({F5(1), 3, F5(2), 2400});  // resolution not the full span: no rebuild
    EXPECT_EQ(rig.grids, 1);
    rig.send({F5(9), 64, F5(1), 3, F5(2), 2400});
    EXPECT_EQ(rig.grids, 3);  // report 9, then report 1; report 2 only for FM modes
    // Demodulator 7 followed by bandwidth 3 rebuilds twice, once for report 1 and once for report
    // 2.
    rig.send({F5(1), 7, F5(2), 3});
    EXPECT_EQ(rig.grids, 5);
}

// With bit 28 set, index 2 writes 42 into slot 2, leaves NotchPosition at 0 and marks the field.
// Index 5 has no slot, so it neither writes nor marks. Without bit 28, 42 goes to NotchPosition.
TEST(StateReports, AutomaticNotchSlots) {
    struct Case {
        uint32_t settings;
        uint32_t index;
        int slot;  // -1: no slot written
        int16_t position;
        int mark;
    };
    const Case cases[] = {{1u << 28, 2, 2, 0, 1}, {1u << 28, 5, -1, 0, 0}, {0, 2, -1, 42, 1}};
    for (const auto& c : cases) {
        Rig rig;
        rig.state.SettingsWord = c.settings;
        // The index goes in the second byte of report 25, where AutoNotchIndex is read from, and
        // report 5 carries the notch value.
        rig.send({F5(25), c.index << 8, F5(5), 42});
        std::array<uint8_t, 5> want{};
        if (c.slot >= 0) want[size_t(c.slot)] = 42;
        EXPECT_EQ(rig.state.AutoNotchValues, want) << c.index;
        EXPECT_EQ(rig.state.NotchPosition, c.position) << c.index;
        EXPECT_EQ(rig.model.Marks[tag::ENotchP], c.mark) << c.index;
    }
}

// 300 and 44 share a low byte, so the second report stores nothing new. It sets no marks, calls
// the threshold hook no more, and raises no extra display event.
TEST(StateReports, TopLevelUnchangedDoesNothing) {
    Rig rig;
    rig.send({F5(10), 300});
    rig.model.Marks.fill(0);
    rig.send({F5(10), 44});
    EXPECT_EQ(rig.thresholds, 1);
    EXPECT_EQ(marksOf(rig.model), Marks{});
    EXPECT_EQ(rig.displayEvents, 1);
}

// The percentages fit value×100/63 with the fraction dropped, capped at 100: 40 gives 63 and 16
// gives 25, and 255 still gives 100. The colour depends on SettingsWord bits 20 and 21, and on
// whether the tune key is pressed.
TEST(StateReports, ModulationMeter) {
    struct Case {
        uint32_t lo;
        uint32_t settings;
        bool tune;
        QString text;
        uint32_t colour;
    };
    const Case cases[] = {
        {63, 0, false, "100%", colour::Red},        {40, 1u << 20, false, "63%", colour::Yellow},
        {31, 1u << 20, false, "49%", colour::Lime}, {16, 1u << 21, false, "25%", colour::Yellow},
        {40, 0, false, "63%", colour::Lime},        {63, 0, true, "100%", colour::Aqua},
        {255, 0, false, "100%", colour::Red},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.state.SettingsWord = c.settings;
        rig.model.B_Tune.Pressed = c.tune;
        rig.send({F5(19), c.lo});
        EXPECT_EQ(rig.model.LMod.Text, c.text) << c.lo;
        EXPECT_EQ(rig.model.LMod.Color, c.colour) << c.lo;
        EXPECT_LE(rig.model.PBMod.Value, 100.0);
    }
}

// Cases whose name says "at its value" send the value the slider already holds and expect no echo
// marker. A value below its range is raised, so contrast high 0 becomes 1.
TEST(StateReports, SlidersMoveWithoutEcho) {
    struct Case {
        const char* name;
        Words items;
        ControlState MainScreenModel::*slider;
        ControlState MainScreenModel::*label;
        double value;
        bool echo;
        QString text;
    };
    using M = MainScreenModel;
    const Case cases[] = {
        {"headphone, upper bits set",
         {F5(20), 0x00010080},
         &M::SBKH,
         &M::LHeadphone,
         0,
         false,
         "Headphone 0 %"},
        {"headphone", {F5(20), 0x80}, &M::SBKH, &M::LHeadphone, 128, true, "Headphone 50 %"},
        {"loudspeaker", {F5(21), 200}, &M::SBLSP, &M::LLoudspeaker, 200, true, "Loudspeaker 78 %"},
        {"loudspeaker at its value",
         {F5(21), 250},
         &M::SBLSP,
         &M::LLoudspeaker,
         250,
         false,
         "Loudspeaker 98 %"},
        {"attenuator", {F5(26), 20}, &M::TB_Att, &M::L_Att, 20, true, "+14dB"},
        {"brightness", {F5(28), 80}, &M::TB_Bright, &M::L_Bright, 80, true, "80%"},
        {"contrast high", {F5(35), 80}, &M::TBWFH, &M::Lhigh, 80, true, "51"},
        {"contrast high below its range", {F5(35), 0}, &M::TBWFH, &M::Lhigh, 1, true, "1"},
        {"contrast low", {F5(36), 16}, &M::TBWFL, &M::Llow, 16, true, "10"},
        {"contrast low at its value", {F5(36), 5}, &M::TBWFL, &M::Llow, 5, false, "3"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.send(c.items);
        EXPECT_EQ((rig.model.*c.slider).Value, c.value) << c.name;
        EXPECT_EQ((rig.model.*c.slider).EchoMark, c.echo) << c.name;
        EXPECT_EQ((rig.model.*c.label).Text, c.text) << c.name;
    }
    // Even with the upper bits set, the state keeps the low byte 128 while the slider stays at 0.
    // The brightness report passes its value to the backlight hook.
    Rig rig;
    rig.send({F5(20), 0x00010080});
    EXPECT_EQ(rig.state.HeadphoneVolume, 128);
    rig.send({F5(28), 80});
    EXPECT_EQ(rig.backlight, std::vector<int>{80});
    // The user's own move: a report of the same value moves nothing and sets no marker.
    rig.model.SBLSP.userMoved(200);
    const uint64_t revision = rig.model.SBLSP.Revision;
    rig.send({F5(21), 200});
    EXPECT_FALSE(rig.model.SBLSP.EchoMark);
    EXPECT_EQ(rig.model.SBLSP.Revision, revision);
    EXPECT_EQ(rig.model.LLoudspeaker.Text, "Loudspeaker 78 %");
}

// No volume is sent until the audio is open. The value then fills both 16-bit halves: 0 maps to 1
// (0x00010001), and 255 to 65534 in each half.
TEST(StateReports, PlaybackVolumeOnlyWhileAudioIsOpen) {
    Rig rig;
    rig.send({F5(21), 100});
    EXPECT_TRUE(rig.volumes.empty());
    rig.audioOpen = true;
    rig.send({F5(21), 0, F5(21), 255});
    EXPECT_EQ(rig.volumes, (std::vector<uint32_t>{0x00010001, 65534u * 65537u}));
}

// The attenuator shows its value minus 6 dB (0 gives -6, and 20 gives +14). Option 0x10 adds 107,
// as it does for the level texts.
TEST(StateReports, AttenuatorText) {
    struct Case {
        uint32_t lo;
        uint8_t options;
        QString text;
    };
    const Case cases[] = {{6, 0, "0dB"}, {7, 0, "+1dB"}, {0, 0, "-6dB"}, {6, 0x10, "+107dB"}};
    for (const auto& c : cases) {
        Rig rig;
        rig.send({F5(43), c.options, F5(26), c.lo});
        EXPECT_EQ(rig.model.L_Att.Text, c.text) << c.lo;
    }
}

// Report 33 carries two 16-bit pairs, each increased by one. 0x0064 (100) and 0x01F4 (500) become
// passband 101 to 501, and 0x10 and 0x20 become notch 17 to 33. Modes 0 and 4 both give "Min
// Hold".
TEST(StateReports, PassbandNotchAndFilterTexts) {
    struct Case {
        uint32_t mode;
        QString caption;
        bool lms;
        QString refresh;
    };
    const Case cases[] = {{1, "Off", false, ""},
                          {2, "Average", false, "AVG Factor"},
                          {3, "Max Hold", true, "Refresh"},
                          {0, "Min Hold", true, "Refresh"},
                          {4, "Min Hold", true, "Refresh"}};
    for (const auto& c : cases) {
        Rig rig;
        rig.send({F5(33), 0x01F40064, 0x00200010, c.mode});
        EXPECT_EQ(rig.state.PassbandLeft, 101);
        EXPECT_EQ(rig.state.PassbandRight, 501);
        EXPECT_EQ(rig.state.NotchLeft, 17);
        EXPECT_EQ(rig.state.NotchRight, 33);
        EXPECT_EQ(rig.notchPaths, 1);
        EXPECT_EQ(rig.model.B_Filter.Text, c.caption) << c.mode;
        EXPECT_EQ(rig.model.Lms.Visible, c.lms) << c.mode;
        EXPECT_EQ(rig.model.LRefresh.Text, c.refresh) << c.mode;
    }
}

// TxControlWord bit 29 holds the lock key down and option 0x20 the stereo key. Zeroing both
// releases both keys, including their StaysPressed flag.
TEST(StateReports, KeysIndicatorsAndColours) {
    Rig rig;
    rig.send({F5(34), 1u << 29, F5(43), 0x20});
    EXPECT_TRUE(rig.model.B_Lock.Pressed && rig.model.B_Lock.StaysPressed);
    EXPECT_TRUE(rig.model.B_Stereo.Pressed && rig.model.B_Stereo.StaysPressed);
    rig.send({F5(34), 0, F5(43), 0x10});
    EXPECT_FALSE(rig.model.B_Lock.Pressed || rig.model.B_Lock.StaysPressed);
    EXPECT_FALSE(rig.model.B_Stereo.Pressed || rig.model.B_Stereo.StaysPressed);

    const std::pair<uint32_t, uint32_t> txColours[] = {
        {0, colour::LightGreen}, {1, colour::LightPink}, {2, colour::Red}, {3, colour::Red}};
    for (auto [v, c] : txColours) {
        rig.send({F5(42), v});
        EXPECT_EQ(rig.model.EFreq2.Color, c) << v;
    }

    // Value 0 hides the arrow but keeps its last rotation of 270; 7 turns it to 90.
    const std::tuple<uint32_t, bool, double> arrows[] = {{1, true, 270}, {0, false, 270}, {7, true, 90}};
    for (auto [v, visible, rotation] : arrows) {
        rig.send({F5(44), v});
        EXPECT_EQ(rig.model.CB_Arrow.Visible, visible) << v;
        EXPECT_EQ(rig.model.CB_Arrow.Rotation, rotation) << v;
    }

    const uint32_t repaints = rig.model.RPegel.Repaints;
    rig.send({F5(45), 1, F5(41), 5, F5(41), 5});  // the second level marker is unchanged
    EXPECT_EQ(rig.model.RPegel.Fill, colour::Red);
    // The two repaints come from report 45 and the first level marker; the repeated marker adds
    // none.
    EXPECT_EQ(rig.model.RPegel.Repaints, repaints + 2);
    rig.send({F5(45), 0});
    EXPECT_EQ(rig.model.RPegel.Fill, colour::Black);

    // 0xFFFFFFFE is read as signed, giving "-2 Hz"; the report 27 in this block repaints Panel9
    // once.
    rig.send({F5(46), 4, F5(50), 0xFFFFFFFE, F5(53), 1, F5(27), 2});
    EXPECT_EQ(rig.model.EUndo.Text, "4");
    EXPECT_EQ(rig.model.LCLK.Text, "-2 Hz");
    EXPECT_TRUE(rig.model.RNB.Visible);
    EXPECT_EQ(rig.model.Panel9.Repaints, 1u);
}

TEST(StateReports, LevelTextsInTheUsersLocale) {
    struct Case {
        int32_t p, m, a;
        uint8_t options;
        QString level, smeter, alc;
    };
    // The values are in tenths of a dB. S9 sits at -730 and each S unit is 60 lower: -1000 is 270
    // below, which is 4,5 units, hence "S4,5". -600 is 130 above, hence "S9+13,0", and below S0 at
    // -1270 the excess is appended, as in "S0 -1,0".
    const Case cases[] = {
        {-1000, -1280, 0, 0, "-100,0 dBm", "S0 -1,0", "0,0 dBm"},
        {12345, -1270, 5, 0x10, "1.234,5 dBµV", "S0,0", "0,5 dBµV"},
        {0, -730, 0, 0, "0,0 dBm", "S9,0", "0,0 dBm"},
        {0, -600, 0, 0, "0,0 dBm", "S9+13,0", "0,0 dBm"},
        {0, -1000, 0, 0, "0,0 dBm", "S4,5", "0,0 dBm"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.send({F5(43), c.options, F5(40), uint32_t(c.p), uint32_t(c.m), uint32_t(c.a)});
        EXPECT_EQ(rig.model.LPegel.Text, c.level) << c.m;
        EXPECT_EQ(rig.model.LSMeter.Text, c.smeter) << c.m;
        EXPECT_EQ(rig.model.LALC.Text, c.alc) << c.m;
    }
    // The same values in an English locale swap the marks: "1,234.5 dBm".
    Rig c(QLocale(QLocale::English, QLocale::UnitedStates));
    c.send({F5(40), 12345, uint32_t(-1280), 0});
    EXPECT_EQ(c.model.LPegel.Text, "1,234.5 dBm");
    EXPECT_EQ(c.model.LSMeter.Text, "S0 -1.0");
}

TEST(StateReports, BroadcastTexts) {
    Rig rig;
    // The type text keeps only its first 19 bytes, so the last "!" is dropped.
    rig.send(cat({{F5(47)}, textWords("Pop Music and more!!", 5)}));
    EXPECT_EQ(rig.model.LPTY.Text, "Pop Music and more!");  // the first 19 bytes
    // The identification text is code, two spaces, name, two spaces, then "TP" when the last word
    // is 1 and nothing when it is 0.
    rig.send(cat({{F5(48)}, textWords("D3C1", 1), textWords("SWR3", 2), {1}}));
    EXPECT_EQ(rig.model.LPI.Text, "D3C1  SWR3  TP");
    rig.send(cat({{F5(48)}, textWords("ABCD", 1), textWords("STATION1", 2), {0}}));
    EXPECT_EQ(rig.model.LPI.Text, "ABCD  STATION1  ");

    struct Rds {
        std::string in;
        QString out;
    };
    // Trailing spaces, CR and LF are trimmed, but the first character is always kept. Text stops
    // at a NUL byte.
    const Rds rds[] = {
        {"Hello radio   \r\n", "Hello radio"},
        {std::string(64, 'x'), QString(64, 'x')},
        {"    ", " "},  // the first character stays
        {"", ""},
        {"ab\0cd  ", "ab"},
    };
    for (const auto& r : rds) {
        rig.send(cat({{F5(49)}, textWords(r.in, 16)}));
        EXPECT_EQ(rig.model.LRDS.Text, r.out) << r.in;
    }
    // Report 47 carrying only a zero clears all three broadcast labels, not just its own.
    rig.send({F5(47), 0});
    EXPECT_EQ(rig.model.LPTY.Text, "");
    EXPECT_EQ(rig.model.LPI.Text, "");
    EXPECT_EQ(rig.model.LRDS.Text, "");
}

TEST(StateReports, PositionTexts) {
    Rig rig;
    // The longitude is cut to 15 characters, which drops the "Z"; the 14-character latitude is
    // kept whole.
    rig.send(cat({{F5(51)},
                  textWords("12:34:56", 2),
                  textWords("N 48 12.3456 X", 4),
                  textWords("E 011 34.5678 YZ", 4)}));
    EXPECT_EQ(rig.model.LUTC.Text, "12:34:56");
    EXPECT_EQ(rig.model.LLat.Text, "N 48 12.3456 X");
    EXPECT_EQ(rig.model.LLong.Text, "E 011 34.5678 Y");
    rig.send(cat({{F5(52)}, textWords("1234.5", 2)}));
    EXPECT_EQ(rig.model.LAlt.Text, "1234.5m");
    // The altitude keeps at most seven characters and appends "m".
    rig.send(cat({{F5(52)}, textWords("12345678", 2)}));
    EXPECT_EQ(rig.model.LAlt.Text, "1234567m");
}

TEST(StateReports, LoopAntennaStatus) {
    Rig rig;
    // 0x2A0C gives position 0x2A (42) and current 0x0C (12 mA). The host word is read low byte
    // first, so 0x0100007F gives 127.0.0.1.
    rig.send({F5(55), 0x2A0C, 0x0100007F});
    EXPECT_EQ(rig.model.LConnect.Text, "KRO connected!");
    EXPECT_EQ(rig.model.L_Current.Text, "12 mA");
    EXPECT_EQ(rig.model.AntennaPosition, 42);
    EXPECT_TRUE(rig.model.AntennaOn);
    EXPECT_TRUE(rig.model.B_Off.Pressed);
    EXPECT_TRUE(rig.model.B_KRO.Pressed && rig.model.B_KRO.StaysPressed);
    EXPECT_EQ(rig.model.KroHost, "127.0.0.1");
    EXPECT_EQ(rig.antennaRedraws, 1);
    rig.send({F5(55), 0x0005, 0x0200007F});
    EXPECT_EQ(rig.model.AntennaPosition, 42);  // a zero position keeps the last one
    EXPECT_FALSE(rig.model.AntennaOn);
    EXPECT_FALSE(rig.model.B_Off.Pressed);
    // Report 56 shows its low byte in hex ("AB") and, like report 55, passes its host to the host
    // hook.
    rig.send({F5(56), 0x1AB, 0x0300007F});
    EXPECT_EQ(rig.model.L_Ver.Text, "Ver: AB");
    EXPECT_EQ(rig.kroHosts, (std::vector<QString>{"127.0.0.1", "127.0.0.2", "127.0.0.3"}));
    rig.send({F5(57), 0});
    EXPECT_EQ(rig.model.LConnect.Text, "KRO not found!");
    EXPECT_FALSE(rig.model.B_KRO.Pressed || rig.model.B_KRO.StaysPressed);
}

// Sends report 59 with the byte count, then the bytes padded to whole words: (5+3)/4 = 2 words for
// "early".
Words pictureData(const std::string& bytes) {
    return cat({{F5(59), uint32_t(bytes.size())}, textWords(bytes, (bytes.size() + 3) / 4)});
}

// The top bits of 0xF000000A are not part of the size, which is 10, so 4 bytes show as 40 %. The
// next six bytes complete the picture: it is delivered, progress and size return to 0, and the
// Shift report later in the same block is still applied.
TEST(StateReports, DabPictureTransfer) {
    Rig rig;
    rig.send(pictureData("early"));  // before any header: skipped
    EXPECT_EQ(rig.dispatcher->reports().picture().received(), 0);
    rig.send({F5(58), 0xF000000A, 7});  // size 10 (the top bits are not size)
    rig.send(pictureData("ABCD"));
    EXPECT_EQ(rig.model.PB_SL.Value, 40);
    rig.send(cat({pictureData("EFGHIJ"), {F5(3), 5}}));
    ASSERT_EQ(rig.pictures.size(), 1u);
    EXPECT_EQ(rig.pictures[0], QByteArray("ABCDEFGHIJ"));
    EXPECT_EQ(rig.model.PB_SL.Value, 0);
    EXPECT_EQ(rig.state.Shift, 5);
    EXPECT_EQ(rig.dispatcher->reports().picture().size(), 0u);
    // A new header restarts a transfer; bytes beyond the announced size are not kept.
    rig.send({F5(58), 4, 0});
    rig.send(pictureData("AB"));
    rig.send({F5(58), 3, 0});
    rig.send(pictureData("XYZW"));
    ASSERT_EQ(rig.pictures.size(), 2u);
    EXPECT_EQ(rig.pictures[1], QByteArray("XYZ"));
}

// A size of kMaxBytes+1 or 0x0FFFFFFF is refused, so later bytes are not kept. Exactly kMaxBytes
// is accepted.
TEST(StateReports, OversizedPictureIsRefused) {
    Rig rig;
    rig.send({F5(58), DabPicture::kMaxBytes + 1, 0});
    rig.send(pictureData("ABCD"));
    EXPECT_EQ(rig.dispatcher->reports().picture().received(), 0);
    EXPECT_TRUE(rig.pictures.empty());
    rig.send({F5(58), 0x0FFFFFFF, 0});
    rig.send(pictureData("ABCD"));
    EXPECT_EQ(rig.dispatcher->reports().picture().received(), 0);
    rig.send({F5(58), DabPicture::kMaxBytes, 0});
    rig.send(pictureData("ABCD"));
    EXPECT_EQ(rig.dispatcher->reports().picture().received(), 4);
}

// Report 54 with 0 reports success and with 3 reports failure, in the order the reports came.
TEST(StateReports, OptionsMessage) {
    Rig rig;
    rig.send({F5(54), 0});
    rig.send({F5(54), 3});
    EXPECT_EQ(rig.messages, (std::vector<QString>{"Options set successfully!", "Options NOT set!"}));
}

}  // namespace
}  // namespace kv::test
