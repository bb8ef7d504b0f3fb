/*
 * Maps a waterfall height to a colour on a blue, cyan, green, yellow, red ramp, dims it by the
 * low/high contrast, and packs it as an opaque RGB32 pixel. All 512 heights are cached in a table,
 * which is rebuilt only when the contrast actually changes.
 */
#include "screen/spectrum/waterfall_colours.h"

#include <algorithm>

namespace kv {

// Fills the table with the default contrast, so lookup() is usable before any setContrast().
WaterfallColours::WaterfallColours() { rebuild(); }

Rgb WaterfallColours::fullColour(int v) {
    v = std::clamp(v, 0, 320);
    if (v <= 80) return {0, v * 255 / 80, 255};
    if (v <= 160) return {0, 255, (160 - v) * 255 / 80};
    if (v <= 240) return {(v - 161) * 255 / 80, 255, 0};
    return {255, (320 - v) * 255 / 80, 0};
}

Rgb WaterfallColours::colour(int v, int lo, int hi) {
    // Example: v = 100, lo = 5, hi = 70 gives half 50 and factor 45/65, so fullColour {0, 255,
    // 191} becomes {0, 176, 132}.
    const int half = std::max(v, 0) / 2;
    if (half <= lo) return {};
    const Rgb c = fullColour(v);
    const int num = half - lo;
    const int den = hi - lo;
    if (den <= 0 || num >= den) return c;
    // Exact truncation of component * num / den (the factor is below 1 here).
    return {c.red * num / den, c.green * num / den, c.blue * num / den};
}

uint32_t WaterfallColours::pixel(int v, int lo, int hi) {
    const Rgb c = colour(v, lo, hi);
    return 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | uint32_t(c.blue);
}

void WaterfallColours::setContrast(int lo, int hi) {
    if (lo == lo_ && hi == hi_) return;
    lo_ = lo;
    hi_ = hi;
    rebuild();
}

void WaterfallColours::rebuild() {
    for (int v = 0; v < kTableSize; ++v) table_[size_t(v)] = pixel(v, lo_, hi_);
}

}  // namespace kv
