/*
 * Turns a gesture and the receiver state into a plain decision: where the step-digit marker sits
 * and which digit a finger points at, what frequency a spectrum tap tunes to, whether a drag may
 * tune, which selection record a field touch sends, what a double tap does, and how two sliders
 * correct their values. Every function reads only its arguments and keeps no state, so the widget
 * code may call them in any order. Frequencies are in 0.1 Hz throughout.
 */
#include "screen/controls/control_rules.h"

#include <cmath>
#include <cstdlib>

#include "link/command_records.h"
#include "state/main_screen_model.h"
#include "state/receiver_state.h"

namespace kv {

namespace {

constexpr double kStepFieldChars = 9.5;  // characters the step field shows
constexpr double kStepFieldCells = 9.0;  // cells a finger position is measured in
constexpr int kMaxStepDigit = 6;

// Touch settings (receiver state `TouchAction`).
constexpr uint8_t kTouchNoAction = 0;
constexpr uint8_t kTouchTuneFirst = 3;  // 3 and 4: taps tune

constexpr uint8_t kFmWide = static_cast<uint8_t>(cmd::Demod::FM_W);
constexpr uint8_t kFirstPanelDemod = static_cast<uint8_t>(cmd::Demod::FM_N);  // FM-N and above
constexpr float kWideResolution = 160.0f;  // Hz per column of the widest span

constexpr int32_t kAttSnapFrequency = 1'740'000'000;  // 174 MHz
constexpr int kAttSnapThreshold = 10, kAttSnapHigh = 20;

// Steps such as 83 333 (a third of 250 000) end in 3 and are corrected by a third of the step count.
constexpr int32_t kThirdStepDigit = 3;

struct Band {
    int64_t low, high;
};
// 0..30 MHz, 50..71 MHz, 87..110 MHz, 130..156 MHz.
constexpr Band kBands[] = {{0, 300'000'000},
                           {500'000'000, 710'000'000},
                           {870'000'000, 1'100'000'000},
                           {1'300'000'000, 1'560'000'000}};

}  // namespace

// The offset is the digit's share of the 9.5-character field, plus one cell for each separator
// passed. With fieldWidth 95 (cell 10) and digit 4: 40, then 50, then 60. Digit 1 gives 20 and
// digit 0 gives 0.
int stepMarkerOffset(double fieldWidth, uint32_t digit) {
    const double cell = fieldWidth / kStepFieldChars;
    double b = std::trunc(fieldWidth * digit / kStepFieldChars);
    if (digit != 0) b = std::trunc(cell + b);
    if (digit > 3) b = std::trunc(cell + b);
    return int(b);
}

std::optional<uint8_t> stepDigitAt(double x, double fieldWidth) {
    // Rejects a zero, negative or NaN width and a non-finite x, so the division below never runs
    // on them.
    if (!(fieldWidth > 0) || !std::isfinite(x)) return std::nullopt;
    // Counts cells from the right edge. With fieldWidth 90 (cell 10), x 55 gives t 4, and dropping
    // one separator gives digit 3. x 95 gives 0. x 5 gives 9, which drops to 7 and is clamped to
    // 6.
    const double t = std::trunc(10 - x / (fieldWidth / kStepFieldCells));
    if (t < 0 || t > 100) return uint8_t(kMaxStepDigit);  // far off the panel
    int a = int(t);
    if (a != 0) --a;
    if (a > 3) --a;
    if (a > kMaxStepDigit) a = kMaxStepDigit;
    return uint8_t(a);
}

bool tapFrequencyInBand(int64_t f) {
    for (const Band& b : kBands) {
        if (f >= b.low && f <= b.high) return true;
    }
    return false;
}

std::optional<int32_t> tapFrequency(const TReceiverState& s, double x) {
    // Touch settings below 3 never tune by tap.
    if (s.TouchAction < kTouchTuneFirst) return std::nullopt;
    // Wide FM in stereo ignores taps at 160 Hz per column or finer.
    if (s.Demodulator == kFmWide && s.stereo() && s.Resolution <= kWideResolution) return std::nullopt;
    // At exactly the widest resolution, taps tune only while spectrum priority is high.
    if (s.Resolution == kWideResolution && !s.SpectrumPriorityHigh()) return std::nullopt;
    const int64_t step = s.TuningStep;
    if (step <= 0) return std::nullopt;  // no step reported yet
    // Columns times Hz per column times 10 gives the offset in 0.1 Hz. The bound keeps the
    // conversion to int64_t in range.
    const double offset = std::trunc(x * double(s.Resolution) * 10);
    if (!std::isfinite(offset) || std::fabs(offset) > 4e9) return std::nullopt;
    const int64_t raw = int64_t(s.SpanStart) + int64_t(offset);
    // Rounds to the step grid. With step 100 000 and raw 1 000 160 000, e is 10 001 and f is 1 000
    // 100 000. The distance 60 000 is more than half a step, so f becomes 1 000 200 000.
    const int64_t e = raw / step;
    int64_t f = e * step;
    // For step 83 333 and raw 250 000, e is 3 and f is 249 999. Adding e / 3 gives 1, so f reaches
    // 250 000.
    if (step % 10 == kThirdStepDigit) f += e / 3;
    if (std::llabs(raw - f) > step / 2) f += step;
    if (!tapFrequencyInBand(f)) return std::nullopt;  // also every negative frequency
    return int32_t(f);
}

bool dragTunes(const TReceiverState& s) {
    if (s.TouchAction == kTouchNoAction) return false;
    if (s.TouchAction % 2 == 1 && s.SelectedField != tag::EFreq1) return false;  // "Track Frequency"
    return true;
}

std::optional<std::vector<uint8_t>> fieldSelection(int tag, uint8_t maxLength, bool tunePressed,
                                                   bool memoryDialogVisible, const TReceiverState& s) {
    // Tags outside 0..EStepsRX give no record.
    if (tag < 0 || tag > tag::EStepsRX) return std::nullopt;
    if (memoryDialogVisible && !s.KroSelected) return std::nullopt;
    if ((tag == tag::EAttack || tag == tag::EHold) && !s.agcAutomatic()) return std::nullopt;
    // While the tune key is down, EFreq1 is selected under code 19 instead of its tag.
    const uint8_t code = tag == tag::EFreq1 && tunePressed ? kTuneModeFieldCode : uint8_t(tag);
    return cmd::selectionRecord(code, cmd::Page::Main, maxLength);
}

DoubleTap doubleTapAction(int tag, bool tunePressed, const TReceiverState& s) {
    switch (tag) {
        case tag::EDemod:
            return tunePressed ? DoubleTap::Nothing : DoubleTap::DemodulatorPanel;
        case tag::EBW:
            return !tunePressed && s.Demodulator >= kFirstPanelDemod ? DoubleTap::BandwidthPanel
                                                                     : DoubleTap::Nothing;
        case tag::EStepsRX:
            return DoubleTap::StepPanel;
        case tag::ENotchP:
            return DoubleTap::NotchKey;
        default:
            return DoubleTap::Nothing;
    }
}

// Equal values count as crossed. High 40 and low 40 with highMoved gives high 41. With the low
// slider moved, it gives low 39.
ContrastPair keepContrastOrder(int high, int low, bool highMoved) {
    if (high <= low) {
        if (highMoved) {
            high = low + 1;
        } else {
            low = high - 1;
        }
    }
    return {high, low};
}

// At 180 MHz, position 12 becomes 20 and 9 becomes 0. Below 174 MHz, any position passes
// unchanged.
int snapAttenuator(int position, int32_t frequency) {
    if (frequency < kAttSnapFrequency) return position;
    return position >= kAttSnapThreshold ? kAttSnapHigh : 0;
}

}  // namespace kv
