#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "sim/audio_synth.h"
#include "sim/device_model.h"
#include "sim/programme.h"
#include "sim/spectrum_synth.h"

namespace kv::sim {
namespace {

double rms(const std::vector<int16_t>& pcm) {
    double s = 0;
    for (int16_t v : pcm) s += double(v) * v;
    return std::sqrt(s / double(pcm.size()));
}

// Audio power near `hz` (Goertzel over the left channel of a few frames).
double tonePower(const std::vector<int16_t>& pcm, double hz) {
    double w = 2 * M_PI * hz / 40960.0, c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (size_t i = 0; i < pcm.size(); i += 2) {
        double s0 = pcm[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

struct Receiver {
    DeviceModel model{1};
    AudioSynth audio{model.bands(), 1};
    SpectrumSynth spectrum{model.bands(), 1};
    void tune(int64_t hz, uint8_t demod, int bwCode = 2) {
        model.state().frequency = int32_t(hz * 10);
        model.state().demod = demod;
        model.state().bandwidthCode = bwCode;
    }
    std::vector<int16_t> listen(int frames, double t = 1.0, Measurements* m = nullptr) {
        std::vector<int16_t> pcm;
        int16_t buf[1024];
        for (int f = 0; f < frames; ++f) {
            audio.render(model.state(), nullptr, t + f * 0.0125, buf, m);
            pcm.insert(pcm.end(), buf, buf + 1024);
        }
        return pcm;
    }
};

TEST(Synth, StationsAreHeardWhereTheyAreAndNotBetween) {
    // 6.070 MHz carries music in AM; 6.020 MHz is an empty channel.
    Receiver on, off;
    on.tune(6'070'000, kDsb);
    off.tune(6'020'000, kDsb);
    Measurements mOn, mOff;
    auto a = on.listen(40, 1.0, &mOn);
    auto b = off.listen(40, 1.0, &mOff);
    EXPECT_GT(mOn.levelDbm, -75.0);
    EXPECT_LT(mOff.levelDbm, -100.0);
    EXPECT_GT(mOn.levelDbm - mOff.levelDbm, 30.0);
    // The AGC keeps loudness similar, but on the station the noise drops far below the programme:
    // the music's bass tones stand out of the hiss.
    EXPECT_GT(rms(a), 500.0);
    EXPECT_GT(rms(b), 100.0) << "an empty channel still hisses";
}

TEST(Synth, CarrierIsABeatToneInTheSidebandModesAndVolumeScales) {
    // The 3.579 MHz Morse beacon tuned 800 Hz below in USB beats at 800 Hz while the key is down.
    Receiver r;
    r.tune(3'579'000 - 800, kUsb, 0);
    auto pcm = r.listen(160, 2.0);
    EXPECT_GT(tonePower(pcm, 800), 20.0 * tonePower(pcm, 1300));
    r.model.state().headphoneVolume = 0;
    auto silent = r.listen(4, 2.0);
    EXPECT_EQ(rms(silent), 0.0);
}

TEST(Synth, NotchTakesOutTheToneItCovers) {
    // The same beat note at 800 Hz, with the manual notch over it and with the automatic notch.
    auto beat = [](int notchPos, int notchWidth, bool automatic) {
        Receiver r;
        r.tune(3'579'000 - 800, kUsb, 0);
        r.model.state().notchPosition = notchPos;
        r.model.state().notchWidth = notchWidth;
        if (automatic) r.model.state().settingsWord |= 1u << 28;
        auto pcm = r.listen(160, 2.0);
        return tonePower(pcm, 800);
    };
    double open = beat(0, 0, false);
    EXPECT_LT(beat(800, 100, false), open / 50) << "manual notch on the tone";
    EXPECT_GT(beat(1500, 100, false), open / 3) << "manual notch elsewhere";
    EXPECT_LT(beat(0, 100, true), open / 50) << "automatic notch";
}

TEST(Synth, SpectrumShowsTheCarrierInTheTunedColumnAndTheFloorElsewhere) {
    Receiver r;
    r.tune(6'070'000, kDsb);
    std::vector<uint16_t> h(1024);
    uint32_t status = r.spectrum.render(r.model.state(), 1.0, h.data());
    int peak = int(std::max_element(h.begin(), h.end()) - h.begin());
    EXPECT_NEAR(peak, 512, 1) << "the carrier sits at the tuned frequency, the middle of the span";
    // Away from any station the columns lie near the floor.
    double far = 0;
    for (int c = 0; c < 100; ++c) far += h[size_t(c)];
    EXPECT_LT(far / 100, h[size_t(peak)] / 3.0);
    for (uint16_t v : h) EXPECT_LE(v, 320);
    EXPECT_EQ(status & 0x1FF, uint32_t(SpectrumSynth::heightOf(r.model.state(), -(1400.0 - 5 * 200) / 10.0)));
    EXPECT_EQ(status >> 31, 0u);
    r.model.state().externalAntenna = true;
    EXPECT_EQ(r.spectrum.render(r.model.state(), 1.0, h.data()) >> 31, 1u);
    // Tuned 20 kHz higher the carrier moves 125 columns left (160 Hz per column).
    r.tune(6'090'000, kDsb);
    r.spectrum.render(r.model.state(), 1.0, h.data());
    peak = int(std::max_element(h.begin(), h.end()) - h.begin());
    EXPECT_NEAR(peak, 512 - 125, 1);
}

// The audio is built a note, a keying element or a syllable at a time: every programme must sound as
// it does sample by sample, across the changes (t = 60 s ends a note, a tone, a data symbol and the
// minute mark), moved up or down by the tuning, through a passband with a notch.
TEST(Synth, ProgrammesBuiltFrameByFrameMatchThemSampleBySample) {
    BandPlan bands(1);
    struct Case {
        double shiftHz;
        AudioWindow window;
    };
    const Case cases[] = {
        {0, {20, 15000}},
        {350, {300, 2700, 900, 1100}},
        {-600, {0, 3000}},
    };
    constexpr int kSamples = 8192;  // 0.2 s
    constexpr double dt = 1.0 / 40960.0;
    std::set<Programme> heard;
    for (const Station& st : bands.stations()) {
        for (const Case& c : cases) {
            std::vector<double> left(kSamples, 0.0), right(kSamples, 0.0);
            addProgramme(st, 59.9, dt, kSamples, c.shiftHz, c.window, 0.5, left.data(), right.data());
            double worst = 0, loudest = 0;
            for (int i = 0; i < kSamples; ++i) {
                StereoSample p = programmeSample(st, 59.9 + i * dt, c.shiftHz, c.window);
                worst = std::max({worst, std::abs(left[size_t(i)] - 0.5 * p.left),
                                  std::abs(right[size_t(i)] - 0.5 * p.right)});
                loudest = std::max(loudest, std::abs(p.left));
            }
            EXPECT_LT(worst, 1e-3) << st.frequencyHz << " Hz, shifted " << c.shiftHz;
            if (loudest > 0.05) heard.insert(st.programme);
        }
    }
    EXPECT_EQ(heard.size(), 6u) << "every kind of programme is compared while it sounds";
}

}  // namespace
}  // namespace kv::sim
