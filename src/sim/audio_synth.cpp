/*
 * Synthesises one frame of receiver audio. It estimates the strongest level in the passband and
 * picks up to 16 nearby stations, working out how each is heard under the demodulation mode. It
 * maps a manual notch to audio frequencies, then sums programme audio, carrier beats, low-passed
 * noise and shortwave clicks into clipped stereo 16-bit samples. Filter, noise and click state
 * carry over between render() calls, so frames are meant to be rendered in order.
 */
#include "sim/audio_synth.h"

#include <algorithm>
#include <cmath>

#include "sim/fast_sine.h"
#include "sim/programme.h"

namespace kv::sim {

namespace {
// Sets both the per-sample time step and the noise low-pass coefficient.
constexpr double kSampleRate = 40960.0;

bool sidebandMode(uint8_t d) {
    return d == kLsb || d == kUsb || d == kEusb || d == kUsbq || d == kLsbq || d == kDigi;
}
bool lowerSide(uint8_t d) { return d == kLsb || d == kLsbq; }
bool cwMode(uint8_t d) { return d == kCw || d == kSbcw; }
bool fmMode(uint8_t d) { return d == kFmN || d == kFmW; }

double dbToAmp(double db) { return std::pow(10.0, db / 20.0); }
}  // namespace

// A floor of -141 dBm per hertz plus 10·log10 of the bandwidth; 2400 Hz gives about -107.2 dBm.
// Bandwidths below 1 Hz are clamped so the log stays defined.
double noiseFloorDbm(double bandwidthHz) { return -141.0 + 10.0 * std::log10(std::max(bandwidthHz, 1.0)); }

AudioSynth::AudioSynth(const BandPlan& bands, uint32_t seed) : bands_(bands), noise_(seed) {}

double AudioSynth::passbandLevel(const DeviceState& s, double t, double* noiseDbm) const {
    Passband pb = passbandOf(s);
    // Divided by ten to compare with the stations' frequencyHz.
    double f = s.frequency / 10.0;
    double noise = noiseFloorDbm(pb.highHz - pb.lowHz) + (s.attGain - 6) * 0.0;
    if (noiseDbm) *noiseDbm = noise;
    double best = noise;
    bands_.near(int64_t(f + pb.lowHz), int64_t(f + pb.highHz), near_);
    for (const Station* st : near_) {
        double presence = BandPlan::presence(*st, t);
        if (presence <= 0) continue;
        double d = double(st->frequencyHz) - f;
        double half = BandPlan::halfWidthHz(st->emission);
        // Part of the station's signal inside the passband.
        double lo = std::max(pb.lowHz, d - half), hi = std::min(pb.highHz, d + half);
        // An SSB signal occupies 2·half on one side of its carrier only.
        if (st->emission == Emission::Ssb) {
            bool lower = BandPlan::lowerSideband(*st);
            lo = std::max(pb.lowHz, lower ? d - 2 * half : d);
            hi = std::min(pb.highHz, lower ? d : d + 2 * half);
        }
        if (hi < lo) continue;
        // Presence scales amplitude, hence 20·log10; an attGain of 6 adds nothing.
        double level = st->levelDbm + 20.0 * std::log10(presence) + (s.attGain - 6);
        if (st->emission == Emission::Cw && !morseKeyDown(st->seed, t)) continue;
        if (st->emission != Emission::Am && st->emission != Emission::Cw) {
            // A station only partly inside loses power in proportion: half its width inside gives
            // -3 dB, clamped at -30 dB.
            double share = (hi - lo) / (2 * half);
            level += 10.0 * std::log10(std::max(share, 1e-3));
        }
        best = std::max(best, level);
    }
    return best;
}

void AudioSynth::render(const DeviceState& s, const DabProgramme* dab, double t0, int16_t* out,
                        Measurements* measured) {
    const double f = s.frequency / 10.0;
    const Passband pb = passbandOf(s);
    const double bw = pb.highHz - pb.lowHz;
    const uint8_t mode = s.demod;
    double noiseDb = 0;
    const double level = passbandLevel(s, t0, &noiseDb);

    struct Heard {
        const Station* st;
        double amp;        // relative to the noise
        double shift;      // audio shift of the programme
        double carrierHz;  // beat tone of the carrier, 0 for none
    };
    Heard heard[16];
    int count = 0;
    double strongest = 1.0;
    double lowAudio = 0, highAudio = 20000;
    // Lower-sideband passband offsets are negative, so they are negated and swapped: -2700..-300
    // becomes 300..2700 Hz of audio.
    if (sidebandMode(mode)) {
        lowAudio = std::max(0.0, lowerSide(mode) ? -pb.highHz : pb.lowHz);
        highAudio = lowerSide(mode) ? -pb.lowHz : pb.highHz;
    } else if (cwMode(mode)) {
        lowAudio = kCwPitchHz + pb.lowHz;
        highAudio = kCwPitchHz + pb.highHz;
    } else {
        highAudio = std::min(bw / 2, 15000.0);
    }
    if (!dab) {
        bands_.near(int64_t(f + pb.lowHz), int64_t(f + pb.highHz), near_);
        for (const Station* st : near_) {
            if (count == 16) break;
            double presence = BandPlan::presence(*st, t0);
            if (presence <= 0) continue;
            double d = double(st->frequencyHz) - f;
            // The amplitude is relative to the noise floor: 20 dB above noise gives 10.
            double amp = dbToAmp(st->levelDbm - noiseDb) * presence;
            Heard h{st, amp, 0, 0};
            bool fmStation = st->emission == Emission::FmWide || st->emission == Emission::FmNarrow;
            if (fmMode(mode)) {
                if (!fmStation || std::abs(d) > bw / 2) continue;
                // FM pickup falls linearly to zero at the passband edge.
                h.amp *= 1.0 - std::abs(d) / (bw / 2);
            } else if (sidebandMode(mode) || cwMode(mode)) {
                if (fmStation) continue;
                // The sideband the receiver hears: a component at carrier + c (upper) or carrier - c
                // (lower) sounds at c + d or c - d; a carrier beats at d (upper) or -d (lower).
                bool hearLower = lowerSide(mode);
                double pitch = cwMode(mode) ? kCwPitchHz : 0.0;
                if (st->emission == Emission::Ssb || st->emission == Emission::Digital) {
                    bool stationLower = BandPlan::lowerSideband(*st);
                    h.shift = (stationLower ? -d : d) + pitch;
                    // The opposite sideband is kept at 5% (-26 dB), except in CW.
                    if (!cwMode(mode) && stationLower != hearLower) h.amp *= 0.05;  // the wrong sideband
                } else {
                    h.shift = (hearLower ? -d : d) + pitch;
                    if (st->emission == Emission::Am) h.carrierHz = h.shift;
                }
            } else {
                // Envelope and synchronous detectors: the programme while the carrier is inside.
                if (fmStation || st->emission == Emission::Ssb || std::abs(d) > bw / 2 + 500) continue;
                if (st->emission == Emission::Cw || st->emission == Emission::Digital)
                    h.carrierHz = std::abs(d);
            }
            strongest = std::max(strongest, h.amp);
            heard[count++] = h;
        }
    }
    // The notch, from offsets at the antenna to audio frequencies of the mode.
    AudioWindow window{lowAudio, highAudio};
    // Bit 28 selects the automatic notch, which replaces the manual one.
    const bool autoNotch = s.settingsWord & (1u << 28);
    if (s.notchWidth > 0 && !autoNotch) {
        double lo = s.notchPosition - s.notchWidth / 2.0, hi = s.notchPosition + s.notchWidth / 2.0;
        if (sidebandMode(mode) && lowerSide(mode)) {
            window.notchLowHz = -hi, window.notchHighHz = -lo;
        } else if (sidebandMode(mode)) {
            window.notchLowHz = lo, window.notchHighHz = hi;
        } else if (cwMode(mode)) {
            window.notchLowHz = lo + kCwPitchHz, window.notchHighHz = hi + kCwPitchHz;
        } else {
            // For envelope and FM detection an offset maps to its absolute audio frequency;
            // -200..300 becomes 0..300.
            window.notchLowHz = std::max(0.0, std::min(std::abs(lo), std::abs(hi)));
            window.notchHighHz = std::max(std::abs(lo), std::abs(hi));
            if (lo < 0 && hi > 0) window.notchLowHz = 0;
        }
    }
    // The automatic notch finds steady tones: the carriers' beat notes.
    const double carrierGain = autoNotch ? 0.03 : 1.0;
    AudioWindow wide{20, 15000};

    // The AGC keeps the strongest signal at a fixed loudness; the noise drops below it.
    double agc = 1.0 / strongest;
    double noiseAmp = 0.5 * agc / (1.0 + 0.15 * s.dnr);
    if (fmMode(mode) && strongest > 10.0) noiseAmp *= 0.05;  // FM quieting
    if (dab) noiseAmp = 0;
    double volume = s.headphoneVolume / 255.0;
    // Bit 0x20 of optionFlags enables stereo, only for wide FM or DAB.
    bool stereo = (s.optionFlags & 0x20) && (mode == kFmW || dab);
    // One-pole low-pass coefficient 2π·fc/fs; a top audio frequency of 2700 Hz gives about 0.41.
    double alpha = std::clamp(highAudio / kSampleRate * kTwoPi, 0.02, 1.0);
    bool shortwave = f < 30e6 && !fmMode(mode);

    Station dabStation;
    if (dab) {
        // Seeds with a remainder of 3 modulo 4 play speech, so a quarter of DAB programmes are
        // speech.
        dabStation.programme = dab->seed % 4 == 3 ? Programme::Speech : Programme::Music;
        dabStation.seed = dab->seed;
    }
    // The programmes first, a frame at a time; then the carriers' beats, noise and clicks per sample.
    double progL[kSamplesPerFrame] = {}, progR[kSamplesPerFrame] = {};
    constexpr double dt = 1.0 / kSampleRate;
    if (dab) addProgramme(dabStation, t0, dt, kSamplesPerFrame, 0, wide, 0.8, progL, progR);
    for (int k = 0; k < count; ++k) {
        const Heard& h = heard[k];
        double a = h.amp * agc * (h.st->emission == Emission::Cw ? carrierGain : 1.0);
        addProgramme(*h.st, t0, dt, kSamplesPerFrame, h.shift, window, a, progL, progR);
        if (h.carrierHz <= 0) continue;
        // The beat is weighted by the window's gain at its frequency, so a notch over it silences
        // it.
        const double beat = a * 0.4 * carrierGain * window.gain(h.carrierHz);
        if (beat == 0) continue;
        const bool keyed = h.st->emission == Emission::Cw;
        for (int i = 0; i < kSamplesPerFrame; ++i) {
            double t = t0 + i / kSampleRate;
            if (keyed && !morseKeyDown(h.st->seed, t)) continue;
            double v = beat * sinTurns(h.carrierHz * t);
            progL[i] += v;
            progR[i] += v;
        }
    }
    double envelopeSum = 0;
    for (int i = 0; i < kSamplesPerFrame; ++i) {
        double left = progL[i], right = progR[i];
        // Band-limited noise and, on the short waves, clicks that the noise blanker takes out.
        lowpass_ += alpha * (noise_.uniform() - lowpass_);
        lowpassR_ += alpha * (noise_.uniform() - lowpassR_);
        double n = noiseAmp * 2.0;
        if (shortwave && s.nbLevel == 0) {
            // A click starts on average once per 20000 samples and decays by 3% per sample; any
            // noise blanker level removes them.
            if (noise_.next() % 20000 == 0) crackle_ = 0.8;
            crackle_ *= 0.97;
        } else {
            crackle_ = 0;
        }
        left += n * lowpass_ + crackle_;
        right += n * (stereo ? lowpassR_ : lowpass_) + crackle_;
        if (!stereo) left = right = 0.5 * (left + right);
        // The envelope is measured before volume and clipping.
        envelopeSum += std::abs(left);
        auto clip = [&](double v) {
            // Clamped to ±1, then scaled to 32000, which stays inside the int16 range.
            double r = std::clamp(v * volume, -1.0, 1.0) * 32000.0;
            return int16_t(r < 0 ? r - 0.5 : r + 0.5);  // to the nearest, halves away from zero
        };
        out[2 * i] = clip(left);
        out[2 * i + 1] = clip(right);
    }
    if (measured) {
        measured->levelDbm = dab ? -55.0 : level;
        // The mean absolute sample times 90, capped at 63; a mean of 0.3 gives 27.
        measured->modulation = int(std::min(63.0, envelopeSum / kSamplesPerFrame * 90.0));
    }
}

}  // namespace kv::sim
