// The receiver's spectrum line: 1024 heights 0..320 over the span around the tuned frequency, a moving
// noise floor and the carriers of the band plan, scaled by the display's top level and dB per division.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/band_plan.h"
#include "sim/device_state.h"
#include "sim/noise_source.h"

namespace kv::sim {

inline constexpr int kSpectrumHeight = 320;

class SpectrumSynth {
  public:
    SpectrumSynth(const BandPlan& bands, uint32_t seed);

    // Fills 1024 heights for time t and returns the status word (AGC line, external antenna bit).
    uint32_t render(const DeviceState& s, double t, uint16_t* heights);

    // Height of a level in dBm on the display of `s` (clamped to 0..320).
    static int heightOf(const DeviceState& s, double dbm);
    // Level in dBm the spectrum shows in the column at `hz` before noise (for tests).
    double signalDbm(const DeviceState& s, double t, double lowHz, double highHz) const;

    // A station on air in the span, with what does not change from column to column worked out.
    struct Lit {
        const Station* st;
        double fc, half, level, reach;  // reach: width plus 3 columns each side
        double sideDb;                  // Am: the sidebands' level less the distance term
        double bodyDb;                  // Ssb, Digital, FmWide, FmNarrow: the level in a column
        bool carrier;                   // Am, and Cw while keyed
        bool lower;                     // Ssb on the lower side
    };

  private:
    // The stations of `candidates` on air at time t, for columns `res` Hz wide.
    static void light(const DeviceState& s, double t, double res,
                      const std::vector<const Station*>& candidates, std::vector<Lit>& lit);
    static double columnDbm(const std::vector<Lit>& lit, double lowHz, double res);
    double scatter();  // roughly normal, mean 0, deviation 1

    const BandPlan& bands_;
    NoiseSource noise_;
    std::vector<const Station*> candidates_;  // kept from frame to frame: no allocation per line
    std::vector<Lit> lit_;
};

}  // namespace kv::sim
