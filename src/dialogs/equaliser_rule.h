// The microphone equaliser's sliders and the device's reports about them. A slider sends its position only
// when it is armed: a report that moves it disarms it, its next repaint arms it again, so a position that
// a report has just set is never sent back.
#pragma once

#include <cstdint>

namespace kv::equaliser {

inline constexpr int kTop = 63;               // positions 0..63; the device is sent 63 - position
inline constexpr uint32_t kForce = 1u << 15;  // a report with this bit moves the slider even while armed

// The slider position a report value stands for.
inline int reportedPosition(int32_t value) { return kTop - int(uint32_t(value) % 64u); }

// Whether a report moves a slider that is `armed` and stands at `position` (it is then disarmed).
inline bool reportMoves(int32_t value, bool armed, int position) {
    return (uint32_t(value) & kForce) != 0 || (!armed && position != reportedPosition(value));
}

}  // namespace kv::equaliser
