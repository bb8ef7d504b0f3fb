// Cost of one frame of the simulated receiver and of its parts; 80 frames a second must stay cheap.
#include <benchmark/benchmark.h>

#include <vector>

#include "sim/audio_synth.h"
#include "sim/device_model.h"
#include "sim/frame_builder.h"
#include "sim/spectrum_synth.h"

namespace kv::sim {
namespace {

struct Rig {
    DeviceModel model{1};
    AudioSynth audio{model.bands(), 1};
    SpectrumSynth spectrum{model.bands(), 1};
    FrameBuilder builder;
    int16_t pcm[1024];
    uint16_t heights[1024];
    std::vector<uint8_t> body = std::vector<uint8_t>(proto::kBodySize);
    Measurements measured;
    double t = 0;
    explicit Rig(int64_t hz, uint8_t demod) {
        model.state().frequency = int32_t(hz * 10);
        model.state().demod = demod;
        model.startSession();
    }
};

// One whole frame per iteration: the device's tick, the audio, the spectrum line and the frame built.
void runWholeFrames(benchmark::State& state, Rig& r) {
    for (auto _ : state) {
        r.model.tick(r.t, r.measured, nullptr);
        r.audio.render(r.model.state(), nullptr, r.t, r.pcm, &r.measured);
        uint32_t status = r.spectrum.render(r.model.state(), r.t, r.heights);
        r.builder.build(r.model.reports(), r.pcm, r.heights, status, r.body.data());
        r.builder.acknowledge(r.builder.lastNumber());
        r.t += 0.0125;
        benchmark::DoNotOptimize(r.body.data());
    }
}

// Tuned to an AM broadcast station with neighbours in the span: the busiest short-wave case.
void BM_WholeFrame(benchmark::State& state) {
    Rig r(6'070'000, kDsb);
    runWholeFrames(state, r);
}
BENCHMARK(BM_WholeFrame);

// The receiver as it starts: 7.150 MHz lower sideband, a speech station in the passband.
void BM_WholeFrameAtStart(benchmark::State& state) {
    DeviceModel start{1};
    Rig r(start.state().frequency / 10, start.state().demod);
    runWholeFrames(state, r);
}
BENCHMARK(BM_WholeFrameAtStart);

void BM_AudioFmBroadcast(benchmark::State& state) {
    Rig r(100'100'000, kFmW);
    r.model.state().bandwidthCode = 6;
    for (auto _ : state) {
        r.audio.render(r.model.state(), nullptr, r.t, r.pcm, &r.measured);
        r.t += 0.0125;
        benchmark::DoNotOptimize(r.pcm);
    }
}
BENCHMARK(BM_AudioFmBroadcast);

void BM_SpectrumLine(benchmark::State& state) {
    Rig r(7'100'000, kLsb);
    r.model.state().resolutionIndex = 8;  // 640 Hz per column: the whole 40 m band in the span
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.spectrum.render(r.model.state(), r.t, r.heights));
        r.t += 0.0125;
    }
}
BENCHMARK(BM_SpectrumLine);

void BM_PackSpectrum(benchmark::State& state) {
    std::vector<uint16_t> h(1024);
    for (size_t i = 0; i < h.size(); ++i) h[i] = uint16_t(i % 321);
    std::vector<uint8_t> packed(proto::kSpectrumPackedSize);
    for (auto _ : state) {
        packSpectrum(h.data(), packed.data());
        benchmark::DoNotOptimize(packed.data());
    }
}
BENCHMARK(BM_PackSpectrum);

}  // namespace
}  // namespace kv::sim
