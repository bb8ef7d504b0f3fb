/*
 * Turns finger positions into knob steps and keeps the angles the grip dot is drawn at, in
 * radians, 0 at 3 o'clock and counter-clockwise positive. move counts one step per 12 degrees of
 * finger travel and holds it in pendingStep_ until the send succeeds. Each step sends a count of 2
 * with its sign.
 */
#include "screen/controls/knob.h"

#include <cmath>

#include "link/command_records.h"

namespace kv {

float TuningKnob::fingerAngle(double x, double y, double w, double h) {
    // The y difference is flipped because screen y grows downward. A finger straight above the
    // center gives pi/2.
    return float(std::atan2(h / 2 - y, x - w / 2));
}

DotRect TuningKnob::dotRect(double gx, double gy, double wg, double hg, double wp, double hp, float a) {
    DotRect r;
    // Angle 0 puts the dot at the knob's right edge and pi/2 at its top. kStartAngle, about 3pi/2,
    // centers it at the bottom.
    r.left = gx + (wg - wp) / 2 * (1 + std::cos(double(a)));
    r.top = gy + (hg - hp) / 2 * (1 - std::sin(double(a)));
    r.width = wp;
    r.height = hp;
    return r;
}

void TuningKnob::touchStart(double x, double y, double w, double h) {
    lastTouchAngle_ = fingerAngle(x, y, w, h);
}

bool TuningKnob::move(double x, double y, double w, double h, bool held, const Send& send) {
    // A finger exactly on either center line counts nothing.
    if (held && x != w / 2 && y != h / 2 && pendingStep_ == 0) {
        const float c = fingerAngle(x, y, w, h);
        const double turned = double(c) - double(lastTouchAngle_);
        if (std::fabs(turned) >= kStepAngle) {
            int direction;
            // atan2 jumps between +pi and -pi at 9 o'clock, so a crossing there is judged by the
            // two signs, not by the huge difference.
            if (c < kCrossingLimit && lastTouchAngle_ > 0) {
                direction = -1;  // through 9 o'clock counter-clockwise
            } else if (c > 0 && lastTouchAngle_ < kCrossingLimit) {
                direction = +1;  // through 9 o'clock clockwise
            } else {
                direction = turned < 0 ? +1 : -1;
            }
            pendingStep_ = direction;
            lastTouchAngle_ = c;
            knobAngle_ = c;
        }
    }
    // A failed send keeps pendingStep_. That also blocks counting, so the next move retries the
    // same step.
    if (pendingStep_ == 0 || !send) return false;
    if (!send(cmd::knobStepRecord(int8_t(kStepSize * pendingStep_)))) return false;  // retried next move
    pendingStep_ = 0;
    return true;
}

bool TuningKnob::wheel(int delta, const Send& send) {
    const bool up = delta > 0;
    if (!send || !send(cmd::knobStepRecord(up ? kStepSize : int8_t(-kStepSize)))) return false;
    knobAngle_ = float(double(knobAngle_) + (up ? kWheelAngle : -kWheelAngle));
    return true;
}

void TuningKnob::deviceTurn(double radians) {
    // Shifting lastTouchAngle_ as well keeps the device's own turn from counting as finger travel
    // on the next move.
    knobAngle_ = float(double(knobAngle_) + radians);
    lastTouchAngle_ = float(double(lastTouchAngle_) + radians);
}

}  // namespace kv
