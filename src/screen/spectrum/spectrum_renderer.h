// Turns the spectrum lines that arrive from the receiver into the spectrum outline and the waterfall
// rows: averaging by the display rate, the split of the outline at the passband, the waterfall row with
// its colours, and the shift of the spectrum under priority Low.
//
// The outline is a step function; it is kept per pixel column of the 1026-pixel-wide panel instead of
// as a vector path, so that painting is a walk over the columns.
#pragma once

#include <array>
#include <cstdint>

#include "screen/spectrum/spectrum_line.h"
#include "screen/spectrum/waterfall_colours.h"
#include "screen/spectrum/waterfall_ring.h"
#include "state/receiver_state.h"

namespace kv {

inline constexpr int kPanelWidth = 1026;  // spectrum and waterfall panels, frame included
inline constexpr int kPanelHeight = 322;

// What one pixel column of the spectrum panel shows of the outline. Heights count from the bottom
// (height h is pixel row 320 - h). The stroke covers height 0 (the base line) and heights
// strokeBottom .. top; the fill covers heights 1 .. strokeBottom - 1.
struct OutlineColumn {
    enum Path : uint8_t { None = 0, Outside = 1, Inside = 2 };
    Path path = None;  // which outline (and colour) the column belongs to
    int16_t top = 0;
    int16_t strokeBottom = 0;
};

struct RenderResult {
    bool repaintSpectrum = false;
    bool repaintWaterfall = false;
};

class SpectrumRenderer {
  public:
    using Outline = std::array<OutlineColumn, kPanelWidth>;

    SpectrumRenderer(const TReceiverState& state, const WaterfallColours& colours);

    // One line from the receiver (kPackedLineBytes packed bytes). Reads at most 1024 values.
    RenderResult RenderSpectrumLine(const uint8_t* packed);
    // The same for a line already unpacked.
    RenderResult renderValues(const SpectrumValues& values);
    // Lines were lost or the link was down before the next line: the waterfall row that takes it gets a
    // hole mark.
    void noteGap() { gapPending_ = true; }

    const Outline& outline() const { return outline_; }
    bool hasOutline() const { return hasOutline_; }
    const WaterfallRing& waterfall() const { return ring_; }

    int averageCount() const { return averageCount_; }
    int rowCounter() const { return rowCounter_; }
    const std::array<uint32_t, kSpectrumColumns>& accumulator() const { return accumulator_; }
    // The averaged heights of the last render pass (columns it did not draw hold 0).
    const SpectrumValues& lastLine() const { return averaged_; }

  private:
    bool renderPass(const SpectrumValues& values);
    void buildOutline(int n, int shift);

    const TReceiverState& state_;
    const WaterfallColours& colours_;
    std::array<uint32_t, kSpectrumColumns> accumulator_{};
    int averageCount_ = 0;
    int rowCounter_ = 0;
    SpectrumValues averaged_{};
    Outline outline_{};
    bool hasOutline_ = false;
    bool gapPending_ = false;
    WaterfallRing ring_;
};

// Pixels by which the spectrum moves right under priority Low (1.5 - GridOrigin), 0 under High;
// a value that is not finite counts as 0.
float spectrumShift(const TReceiverState& s);

}  // namespace kv
