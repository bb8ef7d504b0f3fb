// Options of the real program for a test: a window, no sound card, no backlight, no power-off, the drives in
// a test's folder, and the receiver and the loop antenna on loopback.
#pragma once

#include <QString>
#include <cstdint>

#include "app/command_line.h"

namespace kv::test {

// The receiver at 127.0.0.1:`bridgePort`, the loop antenna at 127.0.0.1:`kroPort`. Port 9 is the default
// for either: nothing listens there and the datagrams stay on this machine (a program that starts its own
// simulated receiver replaces both).
inline Options loopbackOptions(const QString& drivesDir, uint16_t bridgePort = 9, uint16_t kroPort = 9) {
    Options o;
    o.bridge = {"127.0.0.1", bridgePort};
    o.kro = {"127.0.0.1", kroPort};
    o.windowed = true;
    o.audio = "null";
    o.backlight = "none";
    o.noPowerOff = true;
    o.drivesDir = drivesDir.toStdString();
    return o;
}

}  // namespace kv::test
