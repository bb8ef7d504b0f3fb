// What a touch on the main screen turns into: the step-digit marker, tapping and dragging on the spectrum,
// the value fields' selection and double taps, and the slider rules. Plain functions of the receiver state
// and the gesture; the widget glue (main_controls) queues what they return.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kv {

struct TReceiverState;

// --- Step-digit marker under the tuning-step field ------------------------------------------------------

// Horizontal offset of the marker triangle for digit `digit` (0..6) in a step field `fieldWidth` wide. The
// field shows about 9.5 characters; beyond the first and the fourth digit a separator is skipped too.
int stepMarkerOffset(double fieldWidth, uint32_t digit);
// The digit a finger at `x` on the marker panel points at, 0..6 (far off either side: 6); nullopt when the
// field has no width.
std::optional<uint8_t> stepDigitAt(double x, double fieldWidth);

// --- Spectrum and waterfall ---------------------------------------------------------------------------

// Highest frequency (0.1 Hz) of the bands a tap may tune to.
bool tapFrequencyInBand(int64_t f);
// Frequency (0.1 Hz) a tap at column `x` tunes to, rounded to the tuning-step grid; nullopt when taps do
// not tune now, no tuning step is known yet, or the result lies outside the bands.
std::optional<int32_t> tapFrequency(const TReceiverState& s, double x);
// Whether a drag on the spectrum may send knob steps now (the touch settings and the selected field).
bool dragTunes(const TReceiverState& s);

// --- Value fields ----------------------------------------------------------------------------------------

inline constexpr uint8_t kTuneModeFieldCode = 19;  // EFreq1's code while the tune key is held down
inline constexpr uint16_t kNotchKeyCode = 35;      // the key press a double tap on ENotchP sends

// The selection record for a touch on (or focus moving to) the field with `tag`, or nullopt when the touch
// is ignored: the memory dialog is open without the loop antenna selected, or the field is a hold or
// attack field while the AGC is manual.
std::optional<std::vector<uint8_t>> fieldSelection(int tag, uint8_t maxLength, bool tunePressed,
                                                   bool memoryDialogVisible, const TReceiverState& s);

enum class DoubleTap { Nothing, DemodulatorPanel, BandwidthPanel, StepPanel, NotchKey };
DoubleTap doubleTapAction(int tag, bool tunePressed, const TReceiverState& s);

// --- Sliders -----------------------------------------------------------------------------------------

// The waterfall contrast pair: the lower value stays below the upper one. Given both positions and which
// of the two moved, the positions to show (the moved one may be pushed back).
struct ContrastPair {
    int high = 0, low = 0;
};
ContrastPair keepContrastOrder(int high, int low, bool highMoved);
// The attenuator above 174 MHz knows only 0 and 20.
int snapAttenuator(int position, int32_t frequency);

}  // namespace kv
