// The main screen's gesture arithmetic without a window: knob counting and the grip dot, the step-digit
// marker, tapping and dragging on the spectrum, the value fields' rules and the slider rules.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "screen/controls/control_rules.h"
#include "screen/controls/knob.h"
#include "state/main_screen_model.h"
#include "state/receiver_state.h"

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr double kPi = std::numbers::pi;
constexpr double kKnob = 348;  // the knob's width and height
// Turns degrees into radians; 13 * kDeg is about 0.227.
constexpr double kDeg = kPi / 180;

// A finger at `angle` (radians) 100 pixels from the knob's centre.
double fx(double angle) { return kKnob / 2 + 100 * std::cos(angle); }
// The y coordinate is subtracted because screen y grows downward, so a larger angle moves the
// finger up and counter-clockwise; at angle 0 the finger sits at (274, 174).
double fy(double angle) { return kKnob / 2 - 100 * std::sin(angle); }

// Records what the knob queues; `accept` false plays a full queue.
struct Queue {
    // Every record the knob handed over while `accept` was true, in order.
    std::vector<Bytes> sent;
    bool accept = true;
    // The callback captures this Queue, so the Queue must outlive every move or wheel call given
    // it; its return value tells the knob whether the record was taken.
    TuningKnob::Send send() {
        return [this](const Bytes& r) {
            if (accept) sent.push_back(r);
            return accept;
        };
    }
};

// An 11-degree turn counts nothing and a 13-degree one counts one step, while a 40-degree move
// still counts only one; clockwise (falling angle) sends 0x02 0x02 and counter-clockwise sends
// 0x02 0xFE. From 3.0 to -3.0 radians the finger crosses 9 o'clock: the short way is 2 x (pi -
// 3.0), about 0.283 rad or 16 degrees counter-clockwise, so the result is one counter-clockwise
// step, not a six-radian clockwise sweep.
TEST(ControlsKnob, TurnsCountOneStepPerTwelveDegrees) {
    struct Case {
        const char* what;
        double from, to;
        std::vector<Bytes> expected;
    };
    const std::vector<Case> cases = {
        {"clockwise 11 degrees", 1.0, 1.0 - 11 * kDeg, {}},
        {"clockwise 13 degrees", 1.0, 1.0 - 13 * kDeg, {{0x02, 0x02}}},
        {"counter-clockwise 13 degrees", 1.0, 1.0 + 13 * kDeg, {{0x02, 0xFE}}},
        {"a quick 40 degrees is still one step", 1.0, 1.0 - 40 * kDeg, {{0x02, 0x02}}},
        {"through 9 o'clock counter-clockwise", 3.0, -3.0, {{0x02, 0xFE}}},
        {"through 9 o'clock clockwise", -3.0, 3.0, {{0x02, 0x02}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TuningKnob knob;
        Queue q;
        knob.touchStart(fx(c.from), fy(c.from), kKnob, kKnob);
        EXPECT_EQ(knob.angle(), TuningKnob::kStartAngle);  // the dot does not jump to the finger
        const bool sent = knob.move(fx(c.to), fy(c.to), kKnob, kKnob, true, q.send());
        EXPECT_EQ(q.sent, c.expected);
        // The move returns true exactly when a record went to the queue.
        EXPECT_EQ(sent, !c.expected.empty());
        if (sent) {
            // After a sent step the dot follows the finger; atan2 of sin and cos folds the target
            // angle into (-pi, pi] for the comparison.
            EXPECT_NEAR(knob.angle(), std::atan2(std::sin(c.to), std::cos(c.to)), 1e-4);
        }
    }
}

// On the knob's vertical or horizontal centre line, or when moving without the button held, a move
// neither sends a record nor leaves a pending step.
TEST(ControlsKnob, CountsNothingOnTheCentreLinesOrWithoutTheButton) {
    TuningKnob knob;
    Queue q;
    knob.touchStart(fx(1.0), fy(1.0), kKnob, kKnob);
    knob.move(kKnob / 2, 10, kKnob, kKnob, true, q.send());        // vertical centre line
    knob.move(10, kKnob / 2, kKnob, kKnob, true, q.send());        // horizontal centre line
    knob.move(fx(-1.0), fy(-1.0), kKnob, kKnob, false, q.send());  // hovering
    EXPECT_TRUE(q.sent.empty());
    EXPECT_EQ(knob.pendingStep(), 0);
}

// From 1.0 to 0.7 radians is about 17 degrees clockwise: one step, held as pending because the
// queue refuses it.
TEST(ControlsKnob, FullQueueKeepsTheStepUntilALaterMove) {
    TuningKnob knob;
    Queue q;
    q.accept = false;
    knob.touchStart(fx(1.0), fy(1.0), kKnob, kKnob);
    EXPECT_FALSE(knob.move(fx(0.7), fy(0.7), kKnob, kKnob, true, q.send()));
    EXPECT_EQ(knob.pendingStep(), +1);
    // Further turning counts nothing while a step waits.
    EXPECT_FALSE(knob.move(fx(0.2), fy(0.2), kKnob, kKnob, true, q.send()));
    // The reference angle stays at 0.7, where the refused step was counted, not at the finger's
    // 0.2, so the later move back to 0.7 counts no further turn.
    EXPECT_NEAR(knob.lastTouchAngle(), 0.7, 1e-4);
    q.accept = true;  // the queue drained: the next move, turned or not, sends the one pending step
    EXPECT_TRUE(knob.move(fx(0.7), fy(0.7), kKnob, kKnob, true, q.send()));
    EXPECT_EQ(q.sent, (std::vector<Bytes>{{0x02, 0x02}}));
    EXPECT_EQ(knob.pendingStep(), 0);
}

// Any positive wheel delta, 120 or 1200, gives one clockwise step, and zero or a negative delta
// gives one counter-clockwise step. The dot turns by pi/20, a fortieth of a turn, only when the
// queue takes the record.
TEST(ControlsKnob, WheelSendsOneStepAndTurnsTheDot) {
    struct Case {
        int delta;
        bool accept;
        std::vector<Bytes> expected;
        double turn;
    };
    const std::vector<Case> cases = {{120, true, {{0x02, 0x02}}, kPi / 20},
                                     {1200, true, {{0x02, 0x02}}, kPi / 20},
                                     {0, true, {{0x02, 0xFE}}, -kPi / 20},
                                     {-120, true, {{0x02, 0xFE}}, -kPi / 20},
                                     {120, false, {}, 0}};  // full queue: dropped
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        TuningKnob knob;
        Queue q;
        q.accept = c.accept;
        knob.wheel(c.delta, q.send());
        EXPECT_EQ(q.sent, c.expected);
        EXPECT_NEAR(knob.angle(), TuningKnob::kStartAngle + c.turn, 1e-6);
        // The wheel never touches the touch reference angle, which stays at 0.
        EXPECT_EQ(knob.lastTouchAngle(), 0.0f);
    }
}

// A step reported by the device, 2 pi / 40 radians, turns both the dot and the touch reference by
// the same pi/20.
TEST(ControlsKnob, DeviceStepsTurnDotAndTouchAngle) {
    TuningKnob knob;
    knob.deviceTurn(2 * 3.141592654 / 40);
    EXPECT_NEAR(knob.angle(), TuningKnob::kStartAngle + kPi / 20, 1e-6);
    EXPECT_NEAR(knob.lastTouchAngle(), kPi / 20, 1e-6);
}

TEST(ControlsKnob, GripDotRunsOnTheKnob) {
    // The form's knob at 1560,847 (348 x 348) and dot (73 x 74): at the start angle the dot sits at the
    // bottom where the form puts it; its centre keeps about 137 pixels from the knob's centre (1734, 1021).
    const DotRect bottom = TuningKnob::dotRect(1560, 847, 348, 348, 73, 74, TuningKnob::kStartAngle);
    // 1697.5 is the centre 1734 less half the dot's width, 36.5; the top of 1121 puts the dot's
    // centre at 1158, which is 137 pixels below 1021.
    EXPECT_NEAR(bottom.left, 1697.5, 1e-3);
    EXPECT_NEAR(bottom.top, 1121, 1e-3);
    for (double a : {0.0, 1.0, 2.5, -2.0}) {
        const DotRect d = TuningKnob::dotRect(1560, 847, 348, 348, 73, 74, float(a));
        // 36.5 and 37 are half the dot's width and height, giving its centre.
        const double cx = d.left + 36.5, cy = d.top + 37;
        EXPECT_NEAR(std::hypot(cx - 1734, cy - 1021), 137.25, 0.5) << a;
        // The y difference is taken as 1021 - cy because screen y grows downward, so the measured
        // angle matches the one passed in.
        EXPECT_NEAR(std::atan2(1021 - cy, cx - 1734), a, 1e-2) << a;
    }
}

TEST(ControlsStepMarker, OffsetsAndFingerDigits) {
    const int offsets[] = {0, 52, 78, 104, 156, 182, 208};
    // stepMarkerOffset maps each step digit 0..6 of a 248-pixel field to the marker's left offset
    // given in this table.
    for (uint32_t d = 0; d < 7; ++d) EXPECT_EQ(stepMarkerOffset(248, d), offsets[d]) << d;
    // Pairs of finger x and the digit stepDigitAt returns: x = 98 is digit 4, x = 254 and x = 260,
    // just past the field's width, give 0, and both -500 and 1000 give 6.
    const std::vector<std::pair<double, int>> fingers = {{254, 0}, {98, 4}, {-500, 6}, {1000, 6}, {260, 0}};
    for (const auto& [x, digit] : fingers) EXPECT_EQ(stepDigitAt(x, 248), std::optional<uint8_t>(digit)) << x;
    EXPECT_EQ(stepDigitAt(100, 0), std::nullopt);  // no field width: no digit
}

// The baseline in which a tap tunes; each case of the next test changes one thing from it.
TReceiverState tapState() {
    TReceiverState s;
    s.TouchAction = 3;
    s.SpanStart = 70'000'000;
    s.Resolution = 20;
    s.TuningStep = 50'000;
    s.SettingsWord = 1u << 31;  // spectrum priority high
    return s;
}

// At x = 512 the tap lands 100,000 Hz above the span start, which is two 50 kHz steps; at x = 640
// it lands on the next grid line up, 150,000 Hz above the start. Every case with nullopt is a tap
// that must not tune.
TEST(ControlsSpectrum, TapTunesToTheStepGridInsideTheBands) {
    struct Case {
        const char* what;
        std::function<void(TReceiverState&)> set;
        double x;
        std::optional<int32_t> expected;
    };
    const std::vector<Case> cases = {
        {"512 pixels, 5 kHz steps", [](TReceiverState&) {}, 512, 70'100'000},
        {"rounds up past half a step", [](TReceiverState&) {}, 640, 70'150'000},
        {"83 333 steps",
         [](TReceiverState& s) {
             s.SpanStart = 0;
             s.TuningStep = 83'333;
             s.Resolution = 1;
         },
         50'000, 500'000},
        {"40 MHz is outside the bands", [](TReceiverState& s) { s.SpanStart = 400'000'000; }, 0,
         std::nullopt},
        {"touch setting without tuning", [](TReceiverState& s) { s.TouchAction = 2; }, 512, std::nullopt},
        {"FM stereo on a narrow span",
         [](TReceiverState& s) {
             s.Demodulator = 8;
             s.OptionFlags = 1u << 5;
         },
         512, std::nullopt},
        {"widest span without spectrum priority",
         [](TReceiverState& s) {
             s.Resolution = 160;
             s.SettingsWord = 0;
         },
         512, std::nullopt},
        {"no tuning step reported yet", [](TReceiverState& s) { s.TuningStep = 0; }, 512, std::nullopt},
        {"a negative step is no grid", [](TReceiverState& s) { s.TuningStep = -50'000; }, 512, std::nullopt},
        {"below 0 Hz", [](TReceiverState& s) { s.SpanStart = -2'000'000; }, 10, std::nullopt},
        {"far beyond the panel", [](TReceiverState& s) { s.SpanStart = 2'000'000'000; }, 1e12, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TReceiverState s = tapState();
        c.set(s);
        // tapFrequency gives the frequency to tune to, or nullopt when the tap is refused.
        EXPECT_EQ(tapFrequency(s, c.x), c.expected);
    }
}

// TouchAction 0 and 3 never tune by dragging; 2 and 4 do with EBW selected; 1 tunes with EFreq1
// selected but not with EBW.
TEST(ControlsSpectrum, DragFollowsTheTouchSetting) {
    struct Case {
        uint8_t touchAction;
        int selected;
        bool tunes;
    };
    const std::vector<Case> cases = {{0, tag::EFreq1, false}, {1, tag::EFreq1, true}, {1, tag::EBW, false},
                                     {2, tag::EBW, true},     {3, tag::EBW, false},   {4, tag::EBW, true}};
    for (const Case& c : cases) {
        TReceiverState s;
        s.TouchAction = c.touchAction;
        s.SelectedField = c.selected;
        EXPECT_EQ(dragTunes(s), c.tunes) << int(c.touchAction) << " " << c.selected;
    }
}

// A selection record is 0xC0, the field's Tag, a mode byte and the maximum length: EStepsRX's Tag
// 32 is 0x20, and EFreq1 in tune mode carries 0x13 where the others carry 0. EHold is refused
// under manual AGC, and while the memory dialog is open a field is refused unless the antenna is
// selected.
TEST(ControlsFields, SelectionRecordsAndRefusals) {
    struct Case {
        const char* what;
        int tag;
        uint8_t maxLength;
        bool tune, memoryOpen, kroSelected, agcAuto;
        std::optional<Bytes> expected;
    };
    const std::vector<Case> cases = {
        {"EFreq1", tag::EFreq1, 13, false, false, false, true, Bytes{0xC0, 0x00, 0x00, 0x0D}},
        {"EFreq1 in tune mode", tag::EFreq1, 13, true, false, false, true, Bytes{0xC0, 0x13, 0x00, 0x0D}},
        {"EStepsRX", tag::EStepsRX, 9, false, false, false, true, Bytes{0xC0, 0x20, 0x00, 0x09}},
        {"EDemod", tag::EDemod, 0, true, false, false, true, Bytes{0xC0, 0x01, 0x00, 0x00}},
        {"EHold with manual AGC", tag::EHold, 3, false, false, false, false, std::nullopt},
        {"EAttack with automatic AGC", tag::EAttack, 4, false, false, false, true, Bytes{0xC0, 23, 0, 4}},
        {"memory dialog open", tag::EBW, 7, false, true, false, true, std::nullopt},
        {"memory dialog open, antenna selected", tag::EBW, 7, false, true, true, true, Bytes{0xC0, 2, 0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TReceiverState s;
        // AgcAutoBit names which OptionFlags bit means automatic AGC, here bit 3, which is the bit
        // `agcAuto` sets.
        s.AgcAutoBit = 3;
        s.OptionFlags = c.agcAuto ? 1u << 3 : 0;
        s.KroSelected = c.kroSelected;
        EXPECT_EQ(fieldSelection(c.tag, c.maxLength, c.tune, c.memoryOpen, s), c.expected);
    }
}

// doubleTapAction picks a panel or key from the Tag, the tune key and the demodulator; among these
// cases, with tune held only EStepsRX opens its panel.
TEST(ControlsFields, DoubleTaps) {
    struct Case {
        int tag;
        bool tune;
        uint8_t demod;
        DoubleTap expected;
    };
    const std::vector<Case> cases = {
        {tag::EBW, false, 3, DoubleTap::Nothing},         // USB: the knob sets the bandwidth
        {tag::EBW, false, 8, DoubleTap::BandwidthPanel},  // FM-W
        {tag::EBW, true, 8, DoubleTap::Nothing},          // tune key held
        {tag::EDemod, false, 0, DoubleTap::DemodulatorPanel},
        {tag::EDemod, true, 0, DoubleTap::Nothing},
        {tag::EStepsRX, true, 0, DoubleTap::StepPanel},
        {tag::ENotchP, false, 0, DoubleTap::NotchKey},
        {tag::EShift, false, 8, DoubleTap::Nothing},
    };
    for (const Case& c : cases) {
        TReceiverState s;
        s.Demodulator = c.demod;
        EXPECT_EQ(doubleTapAction(c.tag, c.tune, s), c.expected) << c.tag << " " << c.tune;
    }
}

TEST(ControlsSliders, ContrastOrderAndAttenuatorSnap) {
    EXPECT_EQ(keepContrastOrder(70, 70, false).low, 69);  // the lower one pushed back
    EXPECT_EQ(keepContrastOrder(5, 5, true).high, 6);     // the upper one pushed up
    EXPECT_EQ(keepContrastOrder(70, 5, true).high, 70);   // in order: unchanged
    EXPECT_EQ(keepContrastOrder(70, 5, false).low, 5);
    // Each tuple is the slider position, the frequency in Hz and the snapped position: at
    // 1,740,000,000 Hz and above, 9 snaps to 0 and 10 or 12 snap to 20, while one hertz below
    // that, 12 stays 12.
    const std::vector<std::tuple<int, int32_t, int>> att = {
        {12, 1'740'000'000, 20}, {9, 1'740'000'000, 0}, {10, 2'000'000'000, 20}, {12, 1'739'999'999, 12}};
    for (const auto& [pos, freq, expected] : att) EXPECT_EQ(snapAttenuator(pos, freq), expected) << pos;
}

}  // namespace
}  // namespace kv
