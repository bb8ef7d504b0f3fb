// The spectrum grid: the display offset that puts the tuned signal on the grid, the vertical and
// horizontal grid lines, the tick marks of the strips above and between the panels, the notch region and
// the height of the RF threshold line.
//
// Coordinates are those of the panels: x = column + 0.5, y = 320.5 - height, origin at the panel's top
// left corner (the yellow frame is pixel row and column 0).
#pragma once

#include <vector>

#include "state/receiver_state.h"

namespace kv {

// Demodulator numbers that the grid cares about.
enum Demod : int {
    kDemodSync = 0,
    kDemodDsb = 1,
    kDemodLsb = 2,
    kDemodUsb = 3,
    kDemodEusb = 4,
    kDemodSbcw = 5,
    kDemodCw = 6,
    kDemodFmN = 7,
    kDemodFmW = 8,
    kDemodUsbq = 9,
    kDemodDsbq = 10,
    kDemodAmE = 11,
    kDemodLsbq = 25,
    kDemodDigi = 41,
};

// Pixels by which the grid (priority High) or the spectrum (priority Low) moves; 0 unless the
// resolution is exactly 160 Hz per column. May be negative (LSBQ, wide bandwidth) or above 1024 (DIGI).
float displayOffset(const TReceiverState& s);

// Height of the RF threshold line above the bottom of the spectrum panel, 0 .. 319; 0 draws no line.
int thresholdLineHeight(const TReceiverState& s);
// Stores thresholdLineHeight() in s.ThresholdLine.
void UpdateThresholdLine(TReceiverState& s);

class SpectrumGrid {
  public:
    static constexpr int kHorizontalLines = 7;  // at y = 40 i + 1.5, i = 1 .. 7, from x 1.5 to 1024.5

    // Recomputes the display offset and s.GridOrigin, the grid lines, the ticks and the notch region.
    // Afterwards the caller redraws the frequency scales and the tick strips.
    void RebuildGrid(TReceiverState& s);
    // The notch region from s.NotchLeft / s.NotchRight; under priority Low it moves right by the display
    // offset that s.GridOrigin holds.
    void RebuildNotch(const TReceiverState& s);

    // x of each vertical grid line (each lies strictly between 2 and 1023).
    const std::vector<float>& verticalLines() const { return vertical_; }
    // x of the ticks on the strip above the spectrum, and on the strips between and below the panels.
    const std::vector<float>& topTicks() const { return topTicks_; }
    const std::vector<float>& midTicks() const { return midTicks_; }
    // The notch rectangle spans x from notchLeft() to notchRight() (either order) and y 0.5 .. 320.5.
    bool hasNotch() const { return hasNotch_; }
    float notchLeft() const { return notchLeft_; }
    float notchRight() const { return notchRight_; }

  private:
    std::vector<float> vertical_;
    std::vector<float> topTicks_;
    std::vector<float> midTicks_;
    bool hasNotch_ = false;
    float notchLeft_ = 0;
    float notchRight_ = 0;
};

}  // namespace kv
