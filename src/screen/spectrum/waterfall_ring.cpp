/*
 * Keeps the waterfall as a ring inside a double-height image. beginRow() moves the head up one
 * ring row and clears it, the caller fills it, then commitRow() copies it to its twin 320 lines
 * below. Hole marks are stored per ring row and travel with the pixels.
 */
#include "screen/spectrum/waterfall_ring.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
}

WaterfallRing::WaterfallRing() : image_(kWidth, 2 * kRows, QImage::Format_RGB32) { image_.fill(kBlack); }

uint32_t* WaterfallRing::beginRow() {
    // Steps the head back one row modulo kRows, for example from 0 to 319.
    head_ = (head_ + kRows - 1) % kRows;
    auto* p = reinterpret_cast<uint32_t*>(image_.scanLine(head_));
    std::fill_n(p, kWidth, kBlack);
    holes_[size_t(head_)] = false;
    // Stops counting at kRows + 1, so the count cannot overflow and holeMarksShown() turns false.
    if (rowsSinceHole_ <= kRows) ++rowsSinceHole_;
    ++rowsWritten_;
    return p;
}

void WaterfallRing::commitRow() {
    // This must come after the caller's writes, or the visible block starting at head_ shows a
    // stale twin.
    std::memcpy(image_.scanLine(head_ + kRows), image_.constScanLine(head_), size_t(kWidth) * 4);
}

void WaterfallRing::markHole() {
    holes_[size_t(head_)] = true;
    rowsSinceHole_ = 0;
}

bool WaterfallRing::hole(int r) const {
    return holes_[size_t((head_ + std::clamp(r, 0, kRows - 1)) % kRows)];
}

const uint32_t* WaterfallRing::row(int r) const {
    return reinterpret_cast<const uint32_t*>(image_.constScanLine(head_ + std::clamp(r, 0, kRows - 1)));
}

}  // namespace kv
