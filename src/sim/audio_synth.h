// The receiver's audio: what it would play for the tuned frequency, demodulator and bandwidth.
// A noise floor, the stations inside the passband (carriers as beat tones in the sideband modes),
// impulse noise on the short waves that the noise blanker removes, and the volume.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/band_plan.h"
#include "sim/device_model.h"
#include "sim/device_state.h"
#include "sim/noise_source.h"

namespace kv::sim {

inline constexpr int kSamplesPerFrame = 512;  // stereo sample pairs in one frame
inline constexpr double kCwPitchHz = 700.0;

class AudioSynth {
  public:
    AudioSynth(const BandPlan& bands, uint32_t seed);

    // 512 stereo samples (1024 values, left first) starting at time t0 (seconds). Also measures the
    // level in the passband and the modulation, for the level and modulation reports.
    void render(const DeviceState& s, const DabProgramme* dab, double t0, int16_t* out,
                Measurements* measured);

    // Level of the strongest signal in the passband, or the noise floor (dBm).
    double passbandLevel(const DeviceState& s, double t, double* noiseDbm = nullptr) const;

  private:
    const BandPlan& bands_;
    NoiseSource noise_;
    double lowpass_ = 0, lowpassR_ = 0;
    double crackle_ = 0;
    mutable std::vector<const Station*> near_;  // kept from frame to frame: no allocation per frame
};

// Noise floor in dBm for a bandwidth in Hz.
double noiseFloorDbm(double bandwidthHz);

}  // namespace kv::sim
