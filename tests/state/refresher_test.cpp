/*
 * Tests composeFieldText, which turns a field tag, a mark level and the receiver state into a
 * field's text, unit and layout. It also tests Refresher, which walks the model's marks, composes
 * each marked field and repaints it through hooks. Mark 1 asks for the plain form and mark 2 for a
 * fine form; fields that have one show the value divided by ten with one decimal. The
 * RefresherTest fixture collects the tags passed to both hooks, so a test sees which fields a run
 * drew and in what order. All numbers use a German NumberFormat, so expected texts group with "."
 * and mark decimals with ",".
 */
#include "state/refresher.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kv {
namespace {

const NumberFormat kDe{QLocale(QLocale::German, QLocale::Germany)};

// unit defaults to empty, so only the resolution cases need to name one.
struct TextCase {
    int tag;
    int mark;
    std::function<void(TReceiverState&)> set;
    const char* text;
    const char* unit = "";
};

TEST(RefresherTextTest, EveryFieldsText) {
    // AGC in automatic form: with AgcAutoBit 3 and option bit 3, hold and attack show numbers;
    // without them they show "M" and "Man".
    const auto autoAgc = [](TReceiverState& s) {
        s.AgcAutoBit = 3;
        s.OptionFlags = 1u << 3;
    };
    // Worked cases: Bandwidth 0 to 7 are named texts, 8 and 9 draw nothing, and from 10 the number
    // itself is shown. RefreshCode 399 gives 399×25 = 9.975, while 400 to 511 show "  ~  ". EResoD
    // shows Resolution×64, so 160 gives 10.240 Hz, written "10,24" kHz. ELTop is TopLevel−170, and
    // ELBot sits eight divisions lower: 30−80 = -50.
    const std::vector<TextCase> cases = {
        {tag::EFreq1, 1, [](auto& s) { s.Frequency = 71000005; }, "71.000.005"},
        {tag::EFreq1, 2, [](auto& s) { s.Frequency = 71000005; }, "7.100.000,5"},
        {tag::EFreq2, 1, [](auto& s) { s.TxFrequency = 145000000; }, "145.000.000"},
        {tag::EFreq2, 2, [](auto& s) { s.TxFrequency = 145000003; }, "14.500.000,3"},
        {tag::EDemod, 1, [](auto& s) { s.Demodulator = 8; }, "FM-W"},
        {tag::EDemod, 1, [](auto& s) { s.Demodulator = 0; }, "SYNC"},
        {tag::EDemod, 1, [](auto& s) { s.Demodulator = 25; }, "LSBQ"},
        {tag::EDemod, 1, [](auto& s) { s.Demodulator = 41; }, "DIGI"},
        {tag::EDemod, 1, [](auto& s) { s.Demodulator = 12; }, ""},
        {tag::EBW, 1, [](auto& s) { s.Bandwidth = 0; }, "38k S"},
        {tag::EBW, 1, [](auto& s) { s.Bandwidth = 7; }, "300k HQ"},
        {tag::EBW, 1, [](auto& s) { s.Bandwidth = 8; }, ""},
        {tag::EBW, 1, [](auto& s) { s.Bandwidth = 9; }, ""},
        {tag::EBW, 1, [](auto& s) { s.Bandwidth = 10; }, "10"},
        {tag::EBW, 1, [](auto& s) { s.Bandwidth = 12000; }, "12.000"},
        {tag::EShift, 1, [](auto& s) { s.Shift = -150; }, "-150"},
        {tag::EShift, 1, [](auto& s) { s.Shift = 1200; }, "+1.200"},
        {tag::EShift, 1, [](auto& s) { s.Shift = 0; }, "0"},
        {tag::EShift, 1, [](auto& s) { s.Shift = -32768; }, "-32.768"},
        {tag::ENotchW, 1, [](auto& s) { s.NotchWidth = 65535; }, "65.535"},
        {tag::ENotchP, 1, [](auto& s) { s.NotchPosition = -150; }, "-150"},
        {tag::ENotchP, 1, [](auto& s) { s.NotchPosition = 19999; }, "+19.999"},
        {tag::ENotchP, 1, [](auto& s) { s.NotchPosition = 20000; }, ">19.999"},
        {tag::ENotchP, 1, [](auto& s) { s.NotchPosition = -25000; }, ">19.999"},
        {tag::ENotchP, 1,
         [](auto& s) {
             // Bit 28 of SettingsWord puts the notch field in automatic form. The position is then
             // not shown, and the value comes from AutoNotchValues at AutoNotchIndex.
             s.SettingsWord = 1u << 28;
             s.AutoNotchValues[2] = 10;
             s.AutoNotchIndex = 2;
             s.NotchPosition = -150;
         },
         "0,4 Auto"},
        {tag::ENotchP, 1,
         [](auto& s) {
             // AutoNotchValues has five slots, 0 to 4, so index 5 is past the last one and only
             // "Auto" is left.
             s.SettingsWord = 1u << 28;
             s.AutoNotchIndex = 5;  // selects no value
         },
         "Auto"},
        {tag::EAGCL, 1, [](auto& s) { s.AgcLimit = 100; }, "+90"},
        {tag::EAGCL, 1, [](auto& s) { s.AgcLimit = 100, s.OptionFlags = 0x01; }, "-90"},
        {tag::EAGCL, 1, [](auto& s) { s.AgcLimit = 100, s.OptionFlags = 0x11; }, "+17"},
        {tag::EAGCL, 1, [](auto& s) { s.AgcLimit = 100, s.OptionFlags = 0x10; }, "+90"},
        {tag::EAGCL, 1, [](auto& s) { s.AgcLimit = 300; }, "-10"},
        {tag::EThresh, 1, [](auto& s) { s.RfThreshold = 0, s.OptionFlags = 0x11; }, "Off"},
        {tag::EThresh, 1, [](auto& s) { s.RfThreshold = 100; }, "-90"},
        {tag::EThresh, 1, [](auto& s) { s.RfThreshold = 100, s.OptionFlags = 0x10; }, "+17"},
        {tag::EThresh, 1, [](auto& s) { s.RfThreshold = 280; }, "0"},
        {tag::EDNR, 1, [](auto& s) { s.DnrLevel = 12; }, "12"},
        {tag::EReso, 1, [](auto& s) { s.Resolution = 640.0f; }, "640", "Hz"},
        {tag::EReso, 1, [](auto& s) { s.Resolution = 640.5f; }, "0,64", "kHz"},
        {tag::EReso, 1, [](auto& s) { s.Resolution = 2.5f; }, "2,5", "Hz"},
        {tag::EReso, 1, [](auto& s) { s.Resolution = 160.0f; }, "160", "Hz"},
        {tag::EReso, 1, [](auto& s) { s.Resolution = 0.0f; }, "0,0", "Hz"},
        {tag::EResoD, 1, [](auto& s) { s.Resolution = 160.0f; }, "10,24", "kHz"},
        {tag::EResoD, 1, [](auto& s) { s.Resolution = 10.0f; }, "640", "Hz"},
        {tag::ELTop, 1, [](auto& s) { s.TopLevel = 200; }, "+30"},
        {tag::ELTop, 1, [](auto& s) { s.TopLevel = 200, s.OptionFlags = 0x10; }, "+150"},
        {tag::ELTop, 1, [](auto& s) { s.TopLevel = 0; }, "-170"},
        {tag::ELBot, 1, [](auto& s) { s.TopLevel = 200, s.DbPerDivision = 10; }, "-50"},
        {tag::ELBot, 1, [](auto& s) { s.TopLevel = 200, s.DbPerDivision = 10, s.OptionFlags = 0x10; }, "+70"},
        {tag::ESpan, 1, [](auto& s) { s.DbPerDivision = 10; }, "10"},
        {tag::ERefresh, 1, [](auto& s) { s.RefreshCode = 399; }, "9.975"},
        {tag::ERefresh, 1, [](auto& s) { s.RefreshCode = 400; }, "  ~  "},
        {tag::ERefresh, 1, [](auto& s) { s.RefreshCode = 511; }, "  ~  "},
        {tag::ERefresh, 1, [](auto& s) { s.RefreshCode = (3 << 9) | 4, s.SpectrumFilterMode = 2; }, "x8"},
        {tag::ERefresh, 1, [](auto& s) { s.RefreshCode = (31 << 9), s.SpectrumFilterMode = 6; },
         "x2147483648"},
        {tag::ERefresh, 1, [](auto& s) { s.RefreshCode = (3 << 9) | 4, s.SpectrumFilterMode = 3; }, "100"},
        {tag::ETime, 1, [](auto& s) { s.WaterfallSpeed = 16; }, "8,0"},
        {tag::ETime, 1, [](auto& s) { s.WaterfallSpeed = 3, s.SettingsWord = 2u << 29; }, "4,5"},
        {tag::ESigB, 1, [](auto& s) { s.InsideOpacity = 40; }, "40%"},
        {tag::ESpecB, 1, [](auto& s) { s.OutsideOpacity = 100; }, "100%"},
        {tag::EGridB, 1, [](auto& s) { s.GridOpacity = 0; }, "0%"},
        {tag::ENBP, 1, [](auto& s) { s.NoiseBlankerLevel = 7; }, "7"},
        {tag::ENBD, 1, [](auto& s) { s.NoiseBlankerDuration = 25; }, "25"},
        {tag::ENBD, 2, [](auto& s) { s.NoiseBlankerDuration = 25; }, "2,5"},
        {tag::EHold, 1, [&](auto& s) { autoAgc(s), s.AgcHold = 0x1234; }, "52"},
        {tag::EHold, 2, [&](auto& s) { autoAgc(s), s.AgcHold = 0x1234; }, "5,2"},
        {tag::EHold, 2, [](auto& s) { s.AgcHold = 0x1234; }, "M"},
        {tag::EAttack, 1, [&](auto& s) { autoAgc(s), s.AgcAttack = 1234; }, "1.234"},
        {tag::EAttack, 2, [&](auto& s) { autoAgc(s), s.AgcAttack = 1234; }, "123,4"},
        {tag::EAttack, 1, [](auto& s) { s.AgcAttack = 1234; }, "Man"},
        {tag::EStepsRX, 1, [](auto& s) { s.TuningStep = 100000; }, "100.000"},
        {tag::EStepsRX, 2, [](auto& s) { s.TuningStep = 100000; }, "10.000,0"},
        {tag::EStepsRX, 2, [](auto& s) { s.TuningStep = 100000000; }, "10.000.000,0"},
        // Fields without the fine form treat mark 2 like mark 1.
        {tag::EShift, 2, [](auto& s) { s.Shift = 5; }, "+5"},
        {tag::ENotchW, 2, [](auto& s) { s.NotchWidth = 1500; }, "1.500"},
        // Tags that draw nothing.
        {19, 1, [](auto&) {}, ""},
        {25, 1, [](auto&) {}, ""},
    };
    // A fresh state per case, so a case sees only the fields its lambda sets.
    for (const auto& c : cases) {
        TReceiverState s;
        c.set(s);
        const FieldLook f = composeFieldText(c.tag, c.mark, s, kDe);
        EXPECT_EQ(f.text.toStdString(), c.text) << "tag " << c.tag << " mark " << c.mark;
        EXPECT_EQ(f.unit.toStdString(), c.unit) << "tag " << c.tag;
        // EDemod is the only tag in the table that is drawn centred.
        EXPECT_EQ(f.centred, c.tag == tag::EDemod) << "tag " << c.tag;
    }
}

// The unit's inset grows with the width of the number: four digits give 90 and three give 65.
TEST(RefresherTextTest, ResolutionNumberSitsLeftOfItsUnit) {
    TReceiverState s;
    s.Resolution = 1000.0f;
    EXPECT_EQ(composeFieldText(tag::EReso, 1, s, kDe).unitInset, 90);
    s.Resolution = 100.0f;
    EXPECT_EQ(composeFieldText(tag::EReso, 1, s, kDe).unitInset, 65);
}

// closing is read by every run; setting it makes the refresher skip its work.
class RefresherTest : public ::testing::Test {
  protected:
    TReceiverState state;
    MainScreenModel model;
    std::atomic<bool> closing{false};
    std::vector<int> repainted;
    std::vector<std::pair<int, int>> scales;
    // The second hook receives the tags that get a scale style. It checks that every style it is
    // handed has point size 20 and yellow colour.
    Refresher refresher{state, model, closing, kDe,
                        Refresher::Hooks{[this](int t) { repainted.push_back(t); },
                                         [this](int t, int m, const FieldStyle& st) {
                                             scales.emplace_back(t, m);
                                             EXPECT_EQ(st.pointSize, 20);
                                             EXPECT_EQ(st.color, colour::Yellow);
                                         }}};
};

// Tag 20 has no control, so only four of the five marked tags count as drawn. EBW is selected but
// not marked, so its text is not composed.
TEST_F(RefresherTest, OneRunDrawsEveryMarkedFieldAndClearsTheMarks) {
    state.Frequency = 71000005;
    state.Shift = -12;
    state.SelectedField = tag::EBW;
    model.mark(tag::EFreq1, 2);
    model.mark(tag::EShift, 1);
    model.mark(tag::Panel4, 1);
    model.mark(tag::S_Pitch, 2);
    model.mark(20, 1);  // no control at this Tag
    refresher.run();

    EXPECT_EQ(model.FieldText[tag::EFreq1], QStringLiteral("7.100.000,5"));
    EXPECT_EQ(model.FieldText[tag::EShift], QStringLiteral("-12"));
    EXPECT_TRUE(model.FieldText[tag::EBW].isEmpty());  // not marked: not composed
    for (uint8_t m : model.Marks) EXPECT_EQ(m, 0);
    EXPECT_EQ(refresher.drawnInLastRun(), 4);
    EXPECT_EQ(repainted, (std::vector<int>{tag::EFreq1, tag::EShift, tag::Panel4, tag::S_Pitch}));
    // Only Panel4 and S_Pitch reach the second hook, each with its own mark level.
    EXPECT_EQ(scales, (std::vector<std::pair<int, int>>{{tag::Panel4, 1}, {tag::S_Pitch, 2}}));

    repainted.clear();
    // The first run cleared every mark, so a second run draws nothing.
    refresher.run();  // nothing marked: nothing drawn
    EXPECT_EQ(refresher.drawnInLastRun(), 0);
    EXPECT_TRUE(repainted.empty());
}

// The selected field is drawn black on a background of its own style colour. An unselected field
// keeps its style colour on background 0.
TEST_F(RefresherTest, SelectedFieldIsBlackOnItsOwnColour) {
    state.SelectedField = tag::EBW;
    state.Bandwidth = 2400;
    model.mark(tag::EBW, 1);
    model.mark(tag::EDNR, 1);
    refresher.run();
    const FieldLook& selected = refresher.look(tag::EBW);
    EXPECT_EQ(selected.color, colour::Black);
    EXPECT_EQ(selected.background, fieldStyle(tag::EBW).color);
    EXPECT_NE(selected.background, 0u);
    const FieldLook& other = refresher.look(tag::EDNR);
    EXPECT_EQ(other.color, fieldStyle(tag::EDNR).color);
    EXPECT_EQ(other.background, 0u);
}

// Demodulator 7 and 8 draw yellow, and 6 and 0 draw light pink; the field is centred in every
// case.
TEST_F(RefresherTest, DemodulatorColourFollowsTheMode) {
    const std::pair<int, uint32_t> cases[] = {
        {8, colour::Yellow}, {7, colour::Yellow}, {6, colour::LightPink}, {0, colour::LightPink}};
    for (auto [demod, colourWanted] : cases) {
        state.Demodulator = uint8_t(demod);
        model.mark(tag::EDemod, 1);
        refresher.run();
        EXPECT_EQ(refresher.look(tag::EDemod).color, colourWanted) << demod;
        EXPECT_TRUE(refresher.look(tag::EDemod).centred);
    }
}

// While closing, the run leaves the mark at 1 and writes no text, so nothing marked is lost.
TEST_F(RefresherTest, ClosingLeavesMarksAndDrawsNothing) {
    model.mark(tag::EFreq1, 1);
    closing = true;
    refresher.run();
    EXPECT_EQ(model.Marks[tag::EFreq1], 1);
    EXPECT_TRUE(model.FieldText[tag::EFreq1].isEmpty());
    EXPECT_TRUE(repainted.empty());
}

// The first fieldPainted after a run is the repaint that run asked for: it returns false and marks
// nothing. A later paint returns true and marks the field 2, so the next run gives the fine form
// "7.100.000,5".
TEST_F(RefresherTest, ToolkitPaintAsksForTheFineFormButOwnRepaintDoesNot) {
    state.Frequency = 71000005;
    model.mark(tag::EFreq1, 1);
    refresher.run();
    EXPECT_EQ(model.FieldText[tag::EFreq1], QStringLiteral("71.000.005"));

    // The paint the run asked for: no new mark, so no repaint loop.
    EXPECT_FALSE(refresher.fieldPainted(tag::EFreq1));
    EXPECT_EQ(model.Marks[tag::EFreq1], 0);

    // The toolkit paints the field by itself: it is marked for the fine form.
    EXPECT_TRUE(refresher.fieldPainted(tag::EFreq1));
    EXPECT_EQ(model.Marks[tag::EFreq1], 2);
    refresher.run();
    EXPECT_EQ(model.FieldText[tag::EFreq1], QStringLiteral("7.100.000,5"));

    // Tags below 0 or at kFieldTags and above are refused.
    EXPECT_FALSE(refresher.fieldPainted(-1));
    EXPECT_FALSE(refresher.fieldPainted(kFieldTags));
}

}  // namespace
}  // namespace kv
