// The drawn tuning knob: counts finger turns into knob steps, turns the grip dot, and sends the steps.
// Plain logic: the widget passes finger positions in the knob's own coordinates and a send function.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

// Place of the grip dot for a knob angle: the dot's rectangle inside the form.
struct DotRect {
    double left = 0, top = 0, width = 0, height = 0;
};

class TuningKnob {
  public:
    // Queues a record; true when it was queued (a full queue or no link answers false).
    using Send = std::function<bool(const std::vector<uint8_t>& record)>;

    static constexpr float kStartAngle = 4.712389945983887f;    // dot at the bottom
    static constexpr double kStepAngle = 0.20943951026666668;   // one step per 12 degrees of turning
    static constexpr double kWheelAngle = 0.15707963270000003;  // the dot's turn per wheel event
    static constexpr double kCrossingLimit = -2.0;              // below: the finger is left of 9 o'clock
    static constexpr int8_t kStepSize = 2;                      // the device's count per knob step

    // Angle of a finger at (x, y) on a knob of size w x h: 0 at 3 o'clock, counter-clockwise positive.
    static float fingerAngle(double x, double y, double w, double h);
    // The grip dot's rectangle for knob position (gx, gy), knob size wg x hg, dot size wp x hp, angle a.
    static DotRect dotRect(double gx, double gy, double wg, double hg, double wp, double hp, float a);

    // A finger (or the left button) comes down on the knob. The dot stays where it is.
    void touchStart(double x, double y, double w, double h);
    // The finger moves; `held` is true while the left button is down or the screen is touched. Counts at
    // most one step per call and sends a pending step. Returns true when a step was sent (the dot moved).
    bool move(double x, double y, double w, double h, bool held, const Send& send);
    // One wheel event: one step whatever the size of `delta`; a full queue drops it. True when sent.
    bool wheel(int delta, const Send& send);
    // The device turned its own knob by `radians` (its step report).
    void deviceTurn(double radians);

    float angle() const { return knobAngle_; }
    float lastTouchAngle() const { return lastTouchAngle_; }
    int pendingStep() const { return pendingStep_; }

  private:
    float knobAngle_ = kStartAngle;
    float lastTouchAngle_ = 0.0f;
    int pendingStep_ = 0;  // -1, 0, +1: counted but not yet queued
};

}  // namespace kv
