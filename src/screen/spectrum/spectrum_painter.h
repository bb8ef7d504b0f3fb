// Pixel composition of the spectrum panel (Panel2) and the waterfall panel (Panel3), straight into a
// 1026 x 322 RGB32 image: column fills instead of path fills, so a repaint costs well under a
// millisecond.
#pragma once

#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "screen/spectrum/spectrum_grid.h"
#include "screen/spectrum/spectrum_renderer.h"
#include "state/receiver_state.h"

namespace kv {

namespace panel_colour {
inline constexpr uint32_t kFrame = 0xFFFFFF00u;      // yellow frames, grid, inside outline
inline constexpr uint32_t kOutside = 0xFFFFC0CBu;    // pink outline outside the passband
inline constexpr uint32_t kInside = 0xFFFFFF00u;     // yellow outline inside the passband
inline constexpr uint32_t kEdges = 0xFFFF0000u;      // red passband and notch edges
inline constexpr uint32_t kNotch = 0xFF4169E1u;      // royal blue notch fill
inline constexpr uint32_t kThreshold = 0xFF0000FFu;  // blue RF threshold line
inline constexpr uint32_t kAgc = 0xFFFF00FFu;        // magenta AGC line
inline constexpr uint32_t kGradientTop = 0xFF001967u;
inline constexpr uint32_t kBlack = 0xFF000000u;
}  // namespace panel_colour

// Colour of the spectrum panel's background at pixel row y (vertical gradient, black at the bottom).
uint32_t spectrumBackground(int y);
// Opacity in percent (0 .. 100, larger values count as 100) as an alpha of 0 .. 255.
int opacityAlpha(int percent);
// colour over dst at alpha 0 .. 255, both 0xFFrrggbb.
uint32_t blendPixel(uint32_t colour, uint32_t dst, int alpha);

// Draws the whole spectrum panel: gradient, frame, outlines, grid, passband and notch edges, notch fill,
// threshold and AGC lines. `image` is made 1026 x 322 RGB32 if it is not.
void paintSpectrumPanel(QImage& image, const SpectrumRenderer& renderer, const SpectrumGrid& grid,
                        const TReceiverState& state);
struct PanelSpans;

// Repaints a spectrum panel image in place. Between two paints only the pixels where a column's outline
// moved and the rows of level lines that moved change, unless the grid, the passband and notch edges, the
// notch or the opacities moved: then, and on the first paint, every row is drawn. The picture is the
// same as paintSpectrumPanel() gives.
class SpectrumPanelPainter {
  public:
    SpectrumPanelPainter();
    ~SpectrumPanelPainter();
    SpectrumPanelPainter(const SpectrumPanelPainter&) = delete;
    SpectrumPanelPainter& operator=(const SpectrumPanelPainter&) = delete;

    void paint(QImage& image, const SpectrumRenderer& renderer, const SpectrumGrid& grid,
               const TReceiverState& state);
    // The part of the panel paint() would change if it were called now with these arguments, as
    // lastArea() gives it after that paint.
    QRect areaToChange(const QImage& image, const SpectrumRenderer& renderer, const SpectrumGrid& grid,
                       const TReceiverState& state) const;
    // The pixel rows the last paint may have changed: from lastFirstRow() up to, not including,
    // lastEndRow() (equal when nothing changed).
    int lastFirstRow() const { return lastFirstRow_; }
    // The rows lastFirstRow() .. lastEndRow() - 1 across the columns the last paint changed pixels in:
    // empty when it changed nothing, the whole panel when it repainted it all.
    QRect lastArea() const;
    int lastEndRow() const { return lastEndRow_; }
    // Column by column, when the last paint changed something: every row (lastWhole()), or rows
    // lastLo()[x] .. lastHi()[x] of each column x (none where hi < lo) and each of lastLevelRows() that
    // is not negative, across the width.
    bool lastWhole() const { return lastWhole_; }
    const std::vector<int16_t>& lastLo() const { return lastLo_; }
    const std::vector<int16_t>& lastHi() const { return lastHi_; }
    const std::array<int, 4>& lastLevelRows() const { return lastLevelRows_; }

  private:
    struct Layout {
        std::vector<float> verticalLines;
        int gridOpacity, insideOpacity, outsideOpacity;
        int passbandLeft, passbandRight;
        int64_t notchLeft, notchRight;
        bool notchShown, priorityHigh;
        float gridOrigin;
        bool notchBuilt;
        float notchX0, notchX1;
        bool operator==(const Layout&) const = default;
    };
    static Layout layoutOf(const SpectrumGrid& grid, const TReceiverState& state);
    // What an in-place paint changes from the last paint to `outline` and the level-line rows
    // `threshold` and `agc` (-1: not drawn): rows first .. end - 1 across columns left .. right (empty
    // when end <= first), and the level rows painted again across the width. With `spans`, also each
    // column's rows (hi < lo: none).
    struct Change {
        int first = kPanelHeight, end = 0, left = kPanelWidth, right = -1;
        std::array<int, 4> levelRows{-1, -1, -1, -1};
    };
    Change changeSince(const SpectrumRenderer::Outline& outline, int threshold, int agc,
                       PanelSpans* spans) const;

    Layout layout_{};
    bool valid_ = false;
    SpectrumRenderer::Outline previous_{};
    int previousThreshold_ = -1, previousAgc_ = -1;
    std::unique_ptr<PanelSpans> spans_;
    qint64 imageKey_ = 0;
    int lastFirstRow_ = 0, lastEndRow_ = 0;
    int lastLeft_ = 0, lastRight_ = -1;
    bool lastWhole_ = false;                            // the last paint drew every row
    std::vector<int16_t> lastLo_, lastHi_;              // otherwise the rows it drew in each column
    std::array<int, 4> lastLevelRows_{-1, -1, -1, -1};  // level-line rows it drew across the width
};

// Draws the waterfall panel: black, the yellow frame and the 320 rows of the waterfall at (1, 1).
void paintWaterfallPanel(QImage& image, const WaterfallRing& ring);

}  // namespace kv
