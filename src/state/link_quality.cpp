/*
 * Turns the number of frames counted since the window start into a percentage, once the sequence
 * number has moved at least kWindow away.
 */
#include "state/link_quality.h"

#include <algorithm>
#include <cstdlib>

namespace kv {

bool LinkQuality::count(uint16_t sequence) {
    ++counter_;
    const int32_t s = int16_t(sequence);
    const int32_t d = std::abs(s - int32_t(windowStart_));
    if (d < kWindow) return false;
    windowStart_ = int16_t(s);
    // For example, 76 frames over a distance of 80 give 95; the result is capped at 100.
    quality_ = std::min<uint32_t>(uint32_t(counter_) * 100u / uint32_t(d), 100u);
    counter_ = 0;
    if (quality_ < kGoodPercent) {
        good_ = 0;
        ready_ = false;
    } else if (++good_ > kGoodWindowsForReady) {
        good_ = kGoodWindowsForReady;
        ready_ = true;
    } else {
        ready_ = false;
    }
    return true;
}

}  // namespace kv
