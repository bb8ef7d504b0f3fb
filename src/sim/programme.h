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

// What the receiver lets through, in audio frequencies: its passband, less the notch.
struct AudioWindow {
    double lowHz = 0;
    double highHz = 20000;
    double notchLowHz = 1;  // no notch while notchLowHz > notchHighHz
    double notchHighHz = 0;
    double gain(double hz) const {
        if (hz < lowHz || hz > highHz) return 0.0;
        return hz >= notchLowHz && hz <= notchHighHz ? 0.03 : 1.0;
    }
};

// The programme of a station at time t (seconds), every component moved by shiftHz, through the
// receiver's window, in -1..1. Components below zero lie beyond the receiver's carrier and are left out.
StereoSample programmeSample(const Station& s, double t, double shiftHz, const AudioWindow& window);

// Adds n samples of the programme at t0, t0 + dt, ... times `scale` to left[i] and right[i]: the values
// programmeSample gives at those times (to rounding), with the tones, notes and syllables worked out
// once each rather than for every sample.
void addProgramme(const Station& s, double t0, double dt, int n, double shiftHz, const AudioWindow& window,
                  double scale, double* left, double* right);

// 0..1: how loud the programme is at time t (the modulation meter).
double programmeEnvelope(const Station& s, double t);

// Whether a Morse station's key is down at time t.
bool morseKeyDown(uint32_t seed, double t);

}  // namespace kv::sim
