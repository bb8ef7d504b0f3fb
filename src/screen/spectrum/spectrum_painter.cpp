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

}  // namespace

// The part of the panel a paint draws: in each pixel column the rows from lo to hi (inclusive); every
// pixel in it is composed from scratch, every pixel outside it is left as it is.
struct PanelSpans {
    std::array<int16_t, kW> lo{}, hi{};
    bool rows = false;  // the same rows in every column (drawn row by row)
    void setRows(int first, int last) {
        lo.fill(int16_t(std::clamp(first, 0, kH)));
        hi.fill(int16_t(std::clamp(last, -1, kH - 1)));
        rows = true;
    }
};

namespace {

// Direct pixel access to a 1026 x 322 RGB32 image (detached once, not on every row), limited to spans.
struct Canvas {
    Canvas(QImage& image, const PanelSpans& s)
        : bits(reinterpret_cast<uint32_t*>(image.bits())),
          stride(int(image.bytesPerLine() / 4)),
          lo(s.lo),
          hi(s.hi) {}
    uint32_t* bits;
    int stride;
    const std::array<int16_t, kW>& lo;
    const std::array<int16_t, kW>& hi;
    uint32_t* row(int y) { return bits + ptrdiff_t(y) * stride; }
    bool in(int px, int y) const { return y >= lo[size_t(px)] && y <= hi[size_t(px)]; }
    void vline(int px, int y0, int y1, const Blender& b) {
        if (px < 0 || px >= kW) return;
        y0 = std::max<int>(y0, lo[size_t(px)]);
        y1 = std::min<int>(y1, hi[size_t(px)]);
        for (int y = y0; y <= y1; ++y) {
            uint32_t* p = row(y) + px;
            *p = b(*p);
        }
    }
    void hline(int y, int x0, int x1, uint32_t colour) {
        if (y < 0 || y >= kH) return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, kW - 1);
        uint32_t* r = row(y);
        for (int px = x0; px <= x1; ++px)
            if (in(px, y)) r[px] = colour;
    }
    void frame() {
        hline(0, 0, kW - 1, kFrame);
        hline(kH - 1, 0, kW - 1, kFrame);
        for (int px : {0, kW - 1})
            for (int y = lo[size_t(px)]; y <= hi[size_t(px)]; ++y) row(y)[px] = kFrame;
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
        const int lo = c.lo[size_t(px)], hi = c.hi[size_t(px)];
        // Fill: heights 1 .. strokeBottom - 1, that is rows 321 - strokeBottom .. 319.
        if (filled && col.strokeBottom >= 2) {
            const auto& f = fill[col.path];
            const int end = std::min(kBaseRow - 1, hi);
            for (int y = std::max(lo, kBaseRow + 1 - col.strokeBottom); y <= end; ++y)
                p[y * stride] = f[size_t(y)];
        }
        // Stroke: heights strokeBottom .. top, and the base line.
        const int y0 = std::max(lo, kBaseRow - col.top);
        const int y1 = std::min({kBaseRow, kBaseRow - col.strokeBottom, hi});
        for (int y = y0; y <= y1; ++y) p[y * stride] = stroke;
        if (c.in(px, kBaseRow)) p[kBaseRow * stride] = stroke;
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
        const int y = 40 * i + 1;
        uint32_t* r = c.row(y);
        for (int px = 1; px <= 1024; ++px)
            if (!onVertical[size_t(px)] && c.in(px, y)) r[px] = b(r[px]);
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

// Paints the spans of the spectrum panel; everything else is left alone.
void paintSpectrumSpans(QImage& image, const SpectrumRenderer& renderer, const SpectrumGrid& grid,
                        const TReceiverState& s, const PanelSpans& spans) {
    Canvas c(image, spans);
    const auto& bg = backgroundRows();
    if (spans.rows) {
        for (int y = spans.lo[0]; y <= spans.hi[0]; ++y) std::fill_n(c.row(y), kW, bg[size_t(y)]);
    } else {
        for (int px = 0; px < kW; ++px)
            for (int y = c.lo[size_t(px)]; y <= c.hi[size_t(px)]; ++y) c.row(y)[px] = bg[size_t(y)];
    }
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
                for (int px = int(first); px < int(end); ++px) {
                    const int last = std::min<int>(kBaseRow - 1, c.hi[size_t(px)]);
                    for (int y = c.lo[size_t(px)]; y <= last; ++y) {
                        uint32_t* p = c.row(y) + px;
                        *p = notch(*p);
                    }
                }
            }
        }
    }
    // Level lines from x 1.5 to 1024.5.
    if (s.ThresholdLine > 0 && s.ThresholdLine < 320)
        c.hline(kBaseRow - s.ThresholdLine, 1, 1024, kThreshold);
    if (s.AgcLimit != 0 && s.AgcLine >= 0 && s.AgcLine < 320) c.hline(kBaseRow - s.AgcLine, 1, 1024, kAgc);
}

// Pixel row of a level line, or -1 when it is not drawn.
int thresholdRow(const TReceiverState& s) {
    return s.ThresholdLine > 0 && s.ThresholdLine < 320 ? kBaseRow - s.ThresholdLine : -1;
}
int agcRow(const TReceiverState& s) {
    return s.AgcLimit != 0 && s.AgcLine >= 0 && s.AgcLine < 320 ? kBaseRow - s.AgcLine : -1;
}

// First row a column's outline touches (its top), kH when it has none.
int outlineTopRow(const OutlineColumn& col) {
    return col.path == OutlineColumn::None ? kH : std::clamp(kBaseRow - col.top, 0, kBaseRow);
}

// With the grid, the edges, the notch and the opacities unchanged, a pixel changes only where a column's
// outline moved: from the higher of its old and new tops down to the lower of its old and new stroke
// ends (below both, both have the same fill; the base line stays). The rows lo .. hi of the column
// (none when hi < lo).
std::pair<int, int> columnChange(const OutlineColumn& was, const OutlineColumn& now) {
    const int lo = std::min(outlineTopRow(was), outlineTopRow(now));
    int hi = kBaseRow;
    if (was.path == now.path)
        hi = std::min(kBaseRow, std::max(kBaseRow - was.strokeBottom, kBaseRow - now.strokeBottom));
    if (was.path == OutlineColumn::None && now.path == OutlineColumn::None) hi = -1;
    return {lo, std::max(hi, lo - 1)};
}

// The renderer's outline; before its first line, columns without one.
const SpectrumRenderer::Outline& outlineOf(const SpectrumRenderer& renderer) {
    static const SpectrumRenderer::Outline kNoOutline{};
    return renderer.hasOutline() ? renderer.outline() : kNoOutline;
}

void paintRows(QImage& image, const SpectrumRenderer& renderer, const SpectrumGrid& grid,
               const TReceiverState& s, int first, int last) {
    PanelSpans spans;
    spans.setRows(first, last);
    paintSpectrumSpans(image, renderer, grid, s, spans);
}

}  // namespace

void paintSpectrumPanel(QImage& image, const SpectrumRenderer& renderer, const SpectrumGrid& grid,
                        const TReceiverState& s) {
    ensureImage(image, QImage::Format_RGB32);
    paintRows(image, renderer, grid, s, 0, kH - 1);
}

SpectrumPanelPainter::SpectrumPanelPainter() : spans_(std::make_unique<PanelSpans>()) {}
SpectrumPanelPainter::~SpectrumPanelPainter() = default;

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
    const SpectrumRenderer::Outline& outline = outlineOf(renderer);
    const int threshold = thresholdRow(s), agc = agcRow(s);
    if (!valid_ || !(layout == layout_) || image.cacheKey() != imageKey_) {
        paintRows(image, renderer, grid, s, 0, kH - 1);
        lastFirstRow_ = 0;
        lastEndRow_ = kH;
        lastLeft_ = 0;
        lastRight_ = kW - 1;
        lastWhole_ = true;
    } else {
        PanelSpans& spans = *spans_;
        spans.rows = false;
        const Change change = changeSince(outline, threshold, agc, &spans);
        paintSpectrumSpans(image, renderer, grid, s, spans);
        for (int row : change.levelRows)
            if (row >= 0) paintRows(image, renderer, grid, s, row, row);
        lastLo_.assign(spans.lo.begin(), spans.lo.end());
        lastHi_.assign(spans.hi.begin(), spans.hi.end());
        lastLevelRows_ = change.levelRows;
        lastFirstRow_ = change.first;
        lastEndRow_ = std::max(change.first, change.end);
        lastLeft_ = change.left;
        lastRight_ = change.right;
        lastWhole_ = false;
    }
    previous_ = outline;
    previousThreshold_ = threshold;
    previousAgc_ = agc;
    layout_ = layout;
    valid_ = true;
    imageKey_ = image.cacheKey();
}

SpectrumPanelPainter::Change SpectrumPanelPainter::changeSince(const SpectrumRenderer::Outline& outline,
                                                               int threshold, int agc,
                                                               PanelSpans* spans) const {
    // Only where a column's outline moved (columnChange); a level line that moved takes its old and its
    // new row with it, across the width.
    Change c;
    for (size_t px = 0; px < size_t(kW); ++px) {
        const auto [lo, hi] = columnChange(previous_[px], outline[px]);
        if (spans) {
            spans->lo[px] = int16_t(lo);
            spans->hi[px] = int16_t(hi);
        }
        if (hi < lo) continue;
        c.first = std::min(c.first, lo);
        c.end = std::max(c.end, hi + 1);
        c.left = std::min(c.left, int(px));
        c.right = int(px);
    }
    size_t levels = 0;
    for (const auto& [before, after] : {std::pair{previousThreshold_, threshold}, {previousAgc_, agc}}) {
        if (before == after) continue;
        for (int row : {before, after}) {
            if (row < 0) continue;
            c.first = std::min(c.first, row);
            c.end = std::max(c.end, row + 1);
            c.left = 0;
            c.right = kW - 1;
            c.levelRows[levels++] = row;
        }
    }
    return c;
}

QRect SpectrumPanelPainter::areaToChange(const QImage& image, const SpectrumRenderer& renderer,
                                         const SpectrumGrid& grid, const TReceiverState& s) const {
    if (!valid_ || image.size() != QSize(kW, kH) || image.format() != QImage::Format_RGB32 ||
        image.cacheKey() != imageKey_ || !(layoutOf(grid, s) == layout_))
        return QRect(0, 0, kW, kH);
    const Change c = changeSince(outlineOf(renderer), thresholdRow(s), agcRow(s), nullptr);
    return c.end > c.first ? QRect(c.left, c.first, c.right - c.left + 1, c.end - c.first) : QRect();
}

QRect SpectrumPanelPainter::lastArea() const {
    if (lastFirstRow_ >= lastEndRow_ || lastRight_ < lastLeft_) return QRect();
    return QRect(lastLeft_, lastFirstRow_, lastRight_ - lastLeft_ + 1, lastEndRow_ - lastFirstRow_);
}

void paintWaterfallPanel(QImage& image, const WaterfallRing& ring) {
    ensureImage(image, QImage::Format_RGB32);
    PanelSpans all;
    all.setRows(0, kH - 1);
    Canvas c(image, all);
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
