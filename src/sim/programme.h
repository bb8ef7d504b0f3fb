// What the stations broadcast, as sums of tones so that the receiver can move every component by the
// tuning offset (a single-sideband receiver tuned a little off makes voices sound high or low).
#pragma once

#include <cstdint>

#include "sim/band_plan.h"

namespace kv::sim {

struct StereoSample {
    double left = 0;
    double right = 0;
};

// The programme of a station at time t (seconds), every component moved by shiftHz, in -1..1.
// Components that end up outside lowHz..highHz (audio frequency) are left out.
StereoSample programmeSample(const Station& s, double t, double shiftHz, double lowHz, double highHz);

// 0..1: how loud the programme is at time t (the modulation meter).
double programmeEnvelope(const Station& s, double t);

// Whether a Morse station's key is down at time t.
bool morseKeyDown(uint32_t seed, double t);

}  // namespace kv::sim
