#include "screen/spectrum/waterfall_device_copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "screen/spectrum/spectrum_painter.h"
#include "screen/spectrum/spectrum_widgets.h"
#include "screen/spectrum/waterfall_ring.h"

namespace kv {

namespace {
constexpr double kLargestScale = 4.0;
constexpr int kBlockTop = 1;  // panel rows of the block: 1 .. 320
constexpr int kBlockEnd = 1 + WaterfallRing::kRows;

// a * (256 - w) / 256 + b * w / 256 for each 8-bit component, truncated, as the smooth filter blends.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & 0xFF00FFu) * iw + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const uint32_t ag = ((((a >> 8) & 0xFF00FFu) * iw + ((b >> 8) & 0xFF00FFu) * w)) & 0xFF00FF00u;
    return rb | ag;
}
}  // namespace

QRect waterfallBlock() { return QRect(1, kBlockTop, WaterfallRing::kWidth, WaterfallRing::kRows); }

void drawWaterfallPanel(QPainter& p, const WaterfallRing& ring, const QRect& deviceLimit) {
    p.save();
    if (deviceLimit.isValid())
        p.setClipRect(p.deviceTransform().inverted().mapRect(QRectF(deviceLimit)), Qt::IntersectClip);
    drawImageInBands(p, waterfallBlock(), ring.image(), ring.visibleRect(), deviceLimit);
    const QColor frame = QColor::fromRgb(panel_colour::kFrame);
    p.fillRect(0, 0, kPanelWidth, 1, frame);
    p.fillRect(0, kPanelHeight - 1, kPanelWidth, 1, frame);
    p.fillRect(0, 1, 1, kPanelHeight - 2, frame);
    p.fillRect(kPanelWidth - 1, 1, 1, kPanelHeight - 2, frame);
    p.restore();
}

double WaterfallDeviceCopy::lag(const QTransform& toDevice, uint64_t rowsWritten) {
    const double at = toDevice.dy() + toDevice.m22() * (double(rowsWritten) + 1.0);
    return at - std::floor(at);
}

int64_t WaterfallDeviceCopy::shift(int64_t newest) const {
    return int64_t(std::floor(dy_ + sy_ * (double(newest) + 2.0)));
}

double WaterfallDeviceCopy::place(int64_t m) const {
    // Device row m stands at (m + 0.5) / sy rows above the top of the row before the first; the filter
    // takes the rows whose centres are either side of it.
    return 0.5 - (double(m) + 0.5) / sy_;
}

int WaterfallDeviceCopy::upperRow(int64_t m, int64_t newest) const {
    return int(std::clamp<int64_t>(newest + int64_t(std::floor(place(m))), -2, WaterfallRing::kRows + 1));
}

int WaterfallDeviceCopy::lowerWeight(int64_t m) const {
    const double g = place(m);
    return std::clamp(int((g - std::floor(g)) * 256.0), 0, 255);
}

bool WaterfallDeviceCopy::rebuild(const QTransform& toDevice, QPainter::RenderHints hints) {
    valid_ = false;
    sx_ = toDevice.m11();
    sy_ = toDevice.m22();
    dx_ = toDevice.dx();
    dy_ = toDevice.dy();
    bounds_ = toDevice.mapRect(QRectF(0, 0, kPanelWidth, kPanelHeight)).toAlignedRect();
    top_ = int(std::ceil(dy_ + sy_ * kBlockTop));
    height_ = int(std::floor(dy_ + sy_ * kBlockEnd)) - top_;
    if (height_ < 1 || bounds_.isEmpty()) return false;
    if (across_.size() != QSize(bounds_.width(), WaterfallRing::kRows))
        across_ = QImage(bounds_.width(), WaterfallRing::kRows, QImage::Format_RGB32);
    if (rows_.size() != QSize(bounds_.width(), 2 * height_))
        rows_ = QImage(bounds_.width(), 2 * height_, QImage::Format_RGB32);
    device_ = toDevice;
    hints_ = hints;
    acrossWhole_ = true;
    final_ = std::numeric_limits<int64_t>::min();
    valid_ = true;
    return true;
}

void WaterfallDeviceCopy::scaleAcross(const WaterfallRing& ring, int count) {
    QPainter h(&across_);
    h.setRenderHints(hints_);
    const int head = ring.visibleRect().top();
    for (int r = 0; r < count; ++r) {
        const int line = (head + r) % WaterfallRing::kRows;
        const QRect row(0, line, across_.width(), 1);
        // The panel drawn with the device's columns and panel row 1 + r on this line, unscaled
        // downwards: the filter then takes that row alone. Black under it, as the view fills the
        // pixels the panel only partly covers.
        h.resetTransform();
        h.setClipRect(row);
        h.fillRect(row, Qt::black);
        h.setTransform(QTransform(sx_, 0, 0, 1, dx_ - bounds_.left(), line - kBlockTop - r));
        drawWaterfallPanel(h, ring, row);
    }
}

void WaterfallDeviceCopy::blendRow(const WaterfallRing& ring, int64_t m, int64_t newest) {
    const int upper = upperRow(m, newest);
    const int a = std::clamp(upper, 0, WaterfallRing::kRows - 1);
    const int b = std::clamp(upper + 1, 0, WaterfallRing::kRows - 1);
    const uint32_t w = uint32_t(lowerWeight(m));
    const int head = ring.visibleRect().top();
    const auto* top =
        reinterpret_cast<const uint32_t*>(across_.constScanLine((head + a) % WaterfallRing::kRows));
    const auto* bottom =
        reinterpret_cast<const uint32_t*>(across_.constScanLine((head + b) % WaterfallRing::kRows));
    const int i = int(((-m) % height_ + height_) % height_);
    auto* out = reinterpret_cast<uint32_t*>(rows_.scanLine(i));
    const int n = rows_.width();
    if (a == b || w == 0) {
        std::memcpy(out, top, size_t(n) * 4);
    } else {
        for (int x = 0; x < n; ++x) out[x] = blend(top[x], bottom[x], w);
    }
    std::memcpy(rows_.scanLine(i + height_), out, size_t(n) * 4);
}

bool WaterfallDeviceCopy::scales(const QPainter& p) {
    const QTransform toDevice = p.deviceTransform();
    const double sx = toDevice.m11(), sy = toDevice.m22();
    return toDevice.type() == QTransform::TxScale && p.testRenderHint(QPainter::SmoothPixmapTransform) &&
           sx > 0.0 && sy > 0.0 && sx <= kLargestScale && sy <= kLargestScale &&
           sy * WaterfallRing::kRows >= 3.0;
}

bool WaterfallDeviceCopy::paint(QPainter& p, const WaterfallRing& ring) {
    if (!scales(p)) return false;
    const QTransform toDevice = p.deviceTransform();
    if ((!valid_ || toDevice != device_ || p.renderHints() != hints_) && !rebuild(toDevice, p.renderHints()))
        return false;

    // The rows that came since the last paint, scaled across (all of them when more came than the
    // picture holds, or the copy is new).
    const uint64_t written = ring.rowsWritten();
    const uint64_t fresh =
        acrossWhole_ ? WaterfallRing::kRows : std::min<uint64_t>(written - seen_, WaterfallRing::kRows);
    if (fresh > 0) scaleAcross(ring, int(fresh));
    seen_ = written;
    acrossWhole_ = false;

    // Device row m shows at device row shift - 1 - m. New rows are blended once both their rows are in;
    // the rows beyond the newest row's centre or the oldest one's take that row alone, as the filter
    // does at the block's edges, and are blended again on every paint.
    const int64_t newest = int64_t(written) - 1;
    const int64_t slid = shift(newest);
    const int64_t highest = slid - 1 - top_;
    const int64_t lowest = highest - height_ + 1;
    for (int64_t m = std::max(lowest, final_ == std::numeric_limits<int64_t>::min() ? lowest : final_ + 1);
         m <= highest; ++m) {
        blendRow(ring, m, newest);
        if (upperRow(m, newest) >= 0 && (final_ == m - 1 || m == lowest)) final_ = m;
    }
    for (int64_t m = lowest; m <= highest && upperRow(m, newest) + 1 >= WaterfallRing::kRows; ++m)
        blendRow(ring, m, newest);

    // One plain copy of the block in device pixels (the world transform that makes the device's the
    // identity); then the rows shared with the frame, drawn as the scaled draw draws them on black:
    // drawn over what the last frame left there, the frame's partly covered pixels would build up.
    const int first = int(((-highest) % height_ + height_) % height_);
    const QRect above(bounds_.left(), bounds_.top(), bounds_.width(), top_ - bounds_.top());
    const int bottom = top_ + height_;
    const QRect below(bounds_.left(), bottom, bounds_.width(), bounds_.bottom() + 1 - bottom);
    p.save();
    p.setWorldTransform(toDevice.inverted() * p.worldTransform());
    drawImageInBands(p, QRectF(bounds_.left(), top_, bounds_.width(), height_), rows_,
                     QRectF(0, first, bounds_.width(), height_));
    for (const QRect& strip : {above, below})
        if (!strip.isEmpty()) p.fillRect(strip, Qt::black);
    p.restore();
    for (const QRect& strip : {above, below})
        if (!strip.isEmpty()) drawWaterfallPanel(p, ring, strip);
    return true;
}

}  // namespace kv
