// The loop-antenna dial as plain arithmetic: finger angles to antenna positions, the wheel's wrap, what
// "On/Off" sends, and where the pointer stands for a position. Positions run 0..232 in steps of 180/232
// degrees, clockwise from north (116 east, 232 south: a loop's pattern repeats every 180 degrees).
#pragma once

#include <cstdint>
#include <optional>

#include "link/antenna.h"

namespace kv {

class AntennaDial {
  public:
    static constexpr double kPi = 3.141592654;
    static constexpr double kStepAngle = 0.013541347646551724;  // pi / 232: one position

    // Angle of a finger at (x, y) on a dial of size w x h: 0 at 3 o'clock, counter-clockwise positive.
    static float fingerAngle(double x, double y, double w, double h);
    // The compass bearing of finger angle `c` in positions, truncated toward zero and folded into 0..232.
    static int positionFromAngle(double c);
    // The value byte that turns the antenna to `position`: the position, 1 for 0 (0 would switch it off).
    static uint8_t turnValue(int position);
    // One wheel event at `position`: one step up for a positive delta, else down; 0 and below wrap to 232,
    // above 232 loses 232.
    static int wheelPosition(int position, int delta);
    // What "On/Off" sends: 0 (off) while the antenna is on, else the turn value of `position`.
    static uint8_t onOffValue(bool antennaOn, int position);
    // Direction of `position` in radians, counter-clockwise from east (pi/2 for 0, north).
    static double directionAngle(int position);
    // The degrees shown for a position: position x 200 div 257.
    static int degrees(int position);
    // Whether a position reported by the device can be taken (1..232; 0 means "off").
    static bool validPosition(int position) { return position >= 1 && position <= antenna::kPositions; }

    // A finger or the left button comes down on the dial: its angle is where the next move starts.
    void touch(double x, double y, double w, double h);
    // The finger moves to (x, y) while `held`. Once it has turned by a position step or more, `position`
    // takes the finger's bearing and the datagram that turns the antenna there is returned.
    std::optional<antenna::Datagram> move(double x, double y, double w, double h, bool held, int& position);
    float touchAngle() const { return touchAngle_; }

  private:
    float touchAngle_ = 0.0f;
};

}  // namespace kv
