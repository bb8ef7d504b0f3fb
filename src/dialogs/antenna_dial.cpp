/*
 * Converts between a finger's position on the dial, the antenna position 0..232 and the byte sent
 * to the device. touch records the start angle, and move compares each new finger angle with it.
 * Only after a turn of at least one position step does move update the stored angle and the
 * caller's position and return the turn datagram, so small jitter sends nothing.
 */
#include "dialogs/antenna_dial.h"

#include <cmath>

namespace kv {

float AntennaDial::fingerAngle(double x, double y, double w, double h) {
    return float(std::atan2(h / 2 - y, x - w / 2));
}

int AntennaDial::positionFromAngle(double c) {
    // North (c = pi/2) gives (90 - 90) = 0. East (c = 0) gives (180 - 90) x 232 / 180 = 116. West
    // (c = pi) gives -116, which folds to 116.
    int p = int(std::trunc(((kPi - c) * 180 / kPi - 90) * antenna::kPositions / 180));
    if (p < 0) {
        p += antenna::kPositions;
    } else if (p > antenna::kPositions) {
        p -= antenna::kPositions;
    }
    return p;
}

uint8_t AntennaDial::turnValue(int position) { return position == 0 ? 1 : uint8_t(position); }

int AntennaDial::wheelPosition(int position, int delta) {
    int p = position + (delta > 0 ? 1 : -1);
    if (p <= 0) {
        p = antenna::kPositions;
    } else if (p > antenna::kPositions) {
        p -= antenna::kPositions;
    }
    return p;
}

uint8_t AntennaDial::onOffValue(bool antennaOn, int position) { return antennaOn ? 0 : turnValue(position); }

double AntennaDial::directionAngle(int position) {
    if (position == 0) return kPi / 2;
    return kPi - (position * 180.0 / antenna::kPositions + 90) * kPi / 180;
}

int AntennaDial::degrees(int position) { return position * 200 / 257; }

void AntennaDial::touch(double x, double y, double w, double h) { touchAngle_ = fingerAngle(x, y, w, h); }

std::optional<antenna::Datagram> AntennaDial::move(double x, double y, double w, double h, bool held,
                                                   int& position) {
    // The exact centre lines give no usable angle.
    if (!held || x == w / 2 || y == h / 2) return std::nullopt;
    const float c = fingerAngle(x, y, w, h);
    if (std::fabs(double(c) - double(touchAngle_)) < kStepAngle) return std::nullopt;
    touchAngle_ = c;
    position = positionFromAngle(c);
    return antenna::setDatagram(turnValue(position));
}

}  // namespace kv
