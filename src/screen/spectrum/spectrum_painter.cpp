#include "screen/spectrum/spectrum_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

using namespace panel_colour;

constexpr int kW = kPanelWidth;
constexpr int kH = kPanelHeight;
constexpr int kBaseRow = 320;  // pixel row of height 0

// One colour laid over any pixel at a fixed alpha, through a lookup table per channel.
class Blender {
  public:
    Blender(uint32_t colour, int alpha) {
        for (int c = 0; c < 3; ++c) {
            const int src = int(colour >> (16 - 8 * c)) & 0xFF;
            for (int d = 0; d < 256; ++d)
                lut_[size_t(c)][size_t(d)] = uint8_t((src * alpha + d * (255 - alpha) + 127) / 255);
        }
    }
    uint32_t operator()(uint32_t d) const {
        return 0xFF000000u | uint32_t(lut_[0][(d >> 16) & 0xFF]) << 16 |
               uint32_t(lut_[1][(d >> 8) & 0xFF]) << 8 | uint32_t(lut_[2][d & 0xFF]);
    }

  private:
    std::array<std::array<uint8_t, 256>, 3> lut_{};
};

const std::array<uint32_t, kH>& backgroundRows() {
    static const std::array<uint32_t, kH> rows = [] {
        std::array<uint32_t, kH> r{};
        const int g0 = (kGradientTop >> 8) & 0xFF;
        const int b0 = kGradientTop & 0xFF;
        for (int y = 0; y < kH; ++y) {
            const double t = 1.0 - (y + 0.5) / kH;  // 1 at the top, 0 at the bottom
            r[size_t(y)] = 0xFF000000u | uint32_t(std::lround(g0 * t)) << 8 | uint32_t(std::lround(b0 * t));
        }
        return r;
    }();
    return rows;
}

// Pixel column of an x coordinate, or -1 when it is not finite or lies off the panel.
int pixelColumn(float x) {
    if (!std::isfinite(x)) return -1;
    const float f = std::floor(x);
    return (f >= 0.0f && f < float(kW)) ? int(f) : -1;
}

void ensureImage(QImage& image, QImage::Format format) {
    if (image.width() != kW || image.height() != kH || image.format() != format)
        image = QImage(kW, kH, format);
}

// Direct pixel access to a 1026 x 322 RGB32 image (detached once, not on every row).
struct Canvas {
    Canvas(QImage& image, int firstRow)
        : bits(reinterpret_cast<uint32_t*>(image.bits())),
          stride(int(image.bytesPerLine() / 4)),
          top(std::clamp(firstRow, 0, kH)) {}
    uint32_t* bits;
    int stride;
    int top;  // rows above this one are left as they are
    uint32_t* row(int y) { return bits + ptrdiff_t(y) * stride; }
    void vline(int px, int y0, int y1, const Blender& b) {
        if (px < 0 || px >= kW) return;
        y0 = std::max(y0, top);
        y1 = std::min(y1, kH - 1);
        for (int y = y0; y <= y1; ++y) {
            uint32_t* p = row(y) + px;
            *p = b(*p);
        }
    }
    void hline(int y, int x0, int x1, uint32_t colour) {
        if (y < top || y >= kH) return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, kW - 1);
        if (x0 <= x1) std::fill(row(y) + x0, row(y) + x1 + 1, colour);
    }
    void frame() {
        hline(0, 0, kW - 1, kFrame);
        hline(kH - 1, 0, kW - 1, kFrame);
        for (int y = top; y < kH; ++y) row(y)[0] = row(y)[kW - 1] = kFrame;
    }
};

void paintOutline(Canvas& c, const SpectrumRenderer::Outline& outline, const TReceiverState& s) {
    const auto& bg = backgroundRows();
    const int outsideAlpha = opacityAlpha(s.OutsideOpacity);
    const int insideAlpha = opacityAlpha(s.InsideOpacity);
    // The fills lie over the plain background, so their colour is fixed per row.
    std::array<std::array<uint32_t, kH>, 3> fill{};
    for (int y = 0; y < kH; ++y) {
        fill[OutlineColumn::Outside][size_t(y)] = blendPixel(kOutside, bg[size_t(y)], outsideAlpha);
        fill[OutlineColumn::Inside][size_t(y)] = blendPixel(kInside, bg[size_t(y)], insideAlpha);
    }
    const int stride = c.stride;
    uint32_t* base = c.row(0);
    for (int px = 0; px < kW; ++px) {
        const OutlineColumn col = outline[size_t(px)];
        if (col.path == OutlineColumn::None) continue;
        const bool filled = (col.path == OutlineColumn::Outside ? outsideAlpha : insideAlpha) != 0;
        const uint32_t stroke = col.path == OutlineColumn::Outside ? kOutside : kInside;
        uint32_t* p = base + px;
        // Fill: heights 1 .. strokeBottom - 1, that is rows 321 - strokeBottom .. 319.
        if (filled && col.strokeBottom >= 2) {
            const auto& f = fill[col.path];
            for (int y = std::max(c.top, kBaseRow + 1 - col.strokeBottom); y < kBaseRow; ++y)
                p[y * stride] = f[size_t(y)];
        }
        // Stroke: heights strokeBottom .. top, and the base line.
        const int y0 = std::max(c.top, kBaseRow - col.top);
        const int y1 = std::min(kBaseRow, kBaseRow - col.strokeBottom);
        for (int y = y0; y <= y1; ++y) p[y * stride] = stroke;
        if (c.top <= kBaseRow) p[kBaseRow * stride] = stroke;
    }
}

void paintGrid(Canvas& c, const SpectrumGrid& grid, int alpha) {
    const Blender b(kFrame, alpha);
    std::array<bool, kW> onVertical{};
    for (float x : grid.verticalLines()) {
        const int px = pixelColumn(x);
        if (px < 0 || onVertical[size_t(px)]) continue;
        onVertical[size_t(px)] = true;
        c.vline(px, 1, 319, b);  // from y 1.5 to 319.5
    }
    // Horizontal lines from x 1.5 to 1024.5; a crossing is part of one path and blends once.
    for (int i = 1; i <= SpectrumGrid::kHorizontalLines; ++i) {
        if (40 * i + 1 < c.top) continue;
        uint32_t* r = c.row(40 * i + 1);
        for (int px = 1; px <= 1024; ++px)
            if (!onVertical[size_t(px)]) r[px] = b(r[px]);
    }
}

}  // namespace

uint32_t spectrumBackground(int y) { return backgroundRows()[size_t(std::clamp(y, 0, kH - 1))]; }

int opacityAlpha(int percent) { return (std::clamp(percent, 0, 100) * 255 + 50) / 100; }

uint32_t blendPixel(uint32_t colour, uint32_t dst, int alpha) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int s = int(colour >> shift) & 0xFF;
        const int d = int(dst >> shift) & 0xFF;
        out |= uint32_t((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

namespace {

// Paints rows firstRow .. 321 of the spectrum panel; the rows above are left alone.
void paintSpectrumRows(QImage& image, const SpectrumRenderer& renderer, const SpectrumGrid& grid,
                       const TReceiverState& s, int firstRow) {
    Canvas c(image, firstRow);
    const auto& bg = backgroundRows();
    for (int y = c.top; y < kH; ++y) std::fill_n(c.row(y), kW, bg[size_t(y)]);
    c.frame();

    if (renderer.hasOutline()) paintOutline(c, renderer.outline(), s);
    if (s.GridOpacity != 0) paintGrid(c, grid, opacityAlpha(s.GridOpacity));

    // Passband and notch edges: red lines from y 320.5 up to 0.5 at the reported columns. Under priority
    // Low they move with the spectrum.
    const bool high = s.SpectrumPriorityHigh();
    const auto edgeColumn = [&](int64_t column) {
        return pixelColumn(high ? float(column) + 0.5f : float(column) + 2.0f - s.GridOrigin);
    };
    const Blender edge(kEdges, opacityAlpha(s.InsideOpacity));
    c.vline(edgeColumn(s.PassbandLeft), 0, kBaseRow, edge);
    c.vline(edgeColumn(s.PassbandRight), 0, kBaseRow, edge);
    if (s.NotchWidth != 0 && s.Demodulator != kDemodFmW) {
        c.vline(edgeColumn(s.NotchLeft), 0, kBaseRow, edge);
        c.vline(edgeColumn(s.NotchRight), 0, kBaseRow, edge);
        if (s.OutsideOpacity != 0 && grid.hasNotch()) {
            // The notch rectangle spans y 0.5 .. 320.5: pixel centres of rows 0 .. 319 lie inside.
            const float lo = std::min(grid.notchLeft(), grid.notchRight());
            const float hi = std::max(grid.notchLeft(), grid.notchRight());
            if (std::isfinite(lo) && std::isfinite(hi)) {
                const float first = std::clamp(std::ceil(lo - 0.5f), 0.0f, float(kW));
                const float end = std::clamp(std::ceil(hi - 0.5f), 0.0f, float(kW));
                const Blender notch(kNotch, opacityAlpha(s.OutsideOpacity));
                for (int y = c.top; y < kBaseRow; ++y) {
                    uint32_t* r = c.row(y);
                    for (int px = int(first); px < int(end); ++px) r[px] = notch(r[px]);
                }
            }
        }
    }
    // Level lines from x 1.5 to 1024.5.
    if (s.ThresholdLine > 0 && s.ThresholdLine < 320)
        c.hline(kBaseRow - s.ThresholdLine, 1, 1024, kThreshold);
    if (s.AgcLimit != 0 && s.AgcLine >= 0 && s.AgcLine < 320) c.hline(kBaseRow - s.AgcLine, 1, 1024, kAgc);
}

// Topmost row that the outline or a level line occupies; kH when there is none.
int dynamicTopRow(const SpectrumRenderer& renderer, const TReceiverState& s) {
    int top = kH;
    for (const OutlineColumn& col : renderer.outline())
        if (col.path != OutlineColumn::None) top = std::min(top, std::max(0, kBaseRow - col.top));
    if (s.ThresholdLine > 0 && s.ThresholdLine < 320) top = std::min(top, kBaseRow - s.ThresholdLine);
    if (s.AgcLimit != 0 && s.AgcLine >= 0 && s.AgcLine < 320) top = std::min(top, kBaseRow - s.AgcLine);
    return top;
}

}  // namespace

void paintSpectrumPanel(QImage& image, const SpectrumRenderer& renderer, const SpectrumGrid& grid,
                        const TReceiverState& s) {
    ensureImage(image, QImage::Format_RGB32);
    paintSpectrumRows(image, renderer, grid, s, 0);
}

SpectrumPanelPainter::Layout SpectrumPanelPainter::layoutOf(const SpectrumGrid& grid,
                                                            const TReceiverState& s) {
    return Layout{grid.verticalLines(),
                  s.GridOpacity,
                  s.InsideOpacity,
                  s.OutsideOpacity,
                  s.PassbandLeft,
                  s.PassbandRight,
                  s.NotchLeft,
                  s.NotchRight,
                  s.NotchWidth != 0 && s.Demodulator != kDemodFmW,
                  s.SpectrumPriorityHigh(),
                  s.GridOrigin,
                  grid.hasNotch(),
                  grid.notchLeft(),
                  grid.notchRight()};
}

void SpectrumPanelPainter::paint(QImage& image, const SpectrumRenderer& renderer, const SpectrumGrid& grid,
                                 const TReceiverState& s) {
    ensureImage(image, QImage::Format_RGB32);
    const Layout layout = layoutOf(grid, s);
    const int dynamicTop = dynamicTopRow(renderer, s);
    // Above both the old and the new outline and level lines the picture is what it was, as long as the
    // grid, the edges, the notch and the opacities are unchanged and nobody else wrote to the image.
    int first = 0;
    if (valid_ && layout == layout_ && image.cacheKey() == imageKey_)
        first = std::min(previousTop_, dynamicTop);
    paintSpectrumRows(image, renderer, grid, s, first);
    layout_ = layout;
    valid_ = true;
    previousTop_ = dynamicTop;
    imageKey_ = image.cacheKey();
    lastFirstRow_ = first;
}

void paintWaterfallPanel(QImage& image, const WaterfallRing& ring) {
    ensureImage(image, QImage::Format_RGB32);
    Canvas c(image, 0);
    // Every pixel is written once: the frame, then each row of the waterfall between its two frame pixels.
    c.hline(0, 0, kW - 1, kFrame);
    c.hline(kH - 1, 0, kW - 1, kFrame);
    for (int r = 0; r < WaterfallRing::kRows; ++r) {
        uint32_t* p = c.row(r + 1);
        p[0] = p[kW - 1] = kFrame;
        std::memcpy(p + 1, ring.row(r), size_t(WaterfallRing::kWidth) * 4);
    }
}

}  // namespace kv
