#include "sim/programme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "sim/fast_sine.h"

namespace kv::sim {

namespace {

uint32_t hash(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// One component: amplitude a at audio frequency f (before the shift).
struct Adder {
    double t, shift;
    const AudioWindow& window;
    double sum = 0;
    void add(double f, double a) {
        double audio = f + shift;
        if (audio < 0) return;  // on the other side of the receiver's carrier: outside the sideband
        double g = window.gain(audio);
        if (g > 0) sum += g * a * sinTurns(audio * t);
    }
};

constexpr int kPentatonic[] = {0, 2, 4, 7, 9, 12, 14, 16};

// 2^(n/12) for the semitones the music uses.
double semitones(int n) {
    static const auto table = [] {
        std::array<double, 48> t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = std::pow(2.0, double(i) / 12.0);
        return t;
    }();
    return table[size_t(std::clamp(n, 0, 47))];
}
constexpr double kNoteS = 0.24;

// Morse keying of "CQ CQ DE KV" at 20 words per minute, repeated with a pause.
constexpr std::string_view kMorse = "-.-. --.- / -.-. --.- / -.. . / -.- ...- /// ";
}  // namespace

bool morseKeyDown(uint32_t seed, double t) {
    static const auto pattern = [] {
        std::string bits;
        for (char c : kMorse) {
            if (c == '.')
                bits += "10";
            else if (c == '-')
                bits += "1110";
            else if (c == ' ')
                bits += "00";
            else
                bits += "0000";
        }
        return bits;
    }();
    double dot = 0.06 + 0.01 * double(seed % 3);
    auto i = size_t(t / dot) % pattern.size();
    return pattern[i] == '1';
}

double programmeEnvelope(const Station& s, double t) {
    switch (s.programme) {
        case Programme::Tone:
            return 0.8;
        case Programme::Music: {
            double in = std::fmod(t, kNoteS) / kNoteS;
            return 0.45 + 0.45 * std::exp(-3.0 * in);
        }
        case Programme::Speech: {
            auto syllable = uint32_t(t / 0.22);
            bool pause = hash(s.seed, syllable / 6) % 4 == 0 || hash(s.seed, syllable) % 5 == 0;
            if (pause) return 0.05;
            double x = std::fmod(t, 0.22) / 0.22;
            return 0.9 * sinTurns(0.5 * x);  // half a turn over the syllable
        }
        case Programme::Morse:
            return morseKeyDown(s.seed, t) ? 1.0 : 0.0;
        case Programme::TimeTicks:
            return std::fmod(t, 1.0) < 0.005 ? 1.0 : 0.1;
        case Programme::DataTones:
            return 0.6;
    }
    return 0.0;
}

StereoSample programmeSample(const Station& s, double t, double shiftHz, const AudioWindow& window) {
    Adder l{t, shiftHz, window};
    Adder r = l;
    switch (s.programme) {
        case Programme::Tone: {
            double f = std::fmod(t, 4.0) < 2.0 ? 1000.0 : 1500.0;
            l.add(f, 0.6);
            return {l.sum, l.sum};
        }
        case Programme::Music: {
            auto note = uint32_t(t / kNoteS);
            double in = std::fmod(t, kNoteS);
            int bar = int(note / 8);
            int root = int(hash(s.seed, uint32_t(bar)) % 4) * 2 + int(s.seed % 5);
            int degree = kPentatonic[hash(s.seed + 1, note) % 8];
            double melody = 330.0 * semitones(degree + root);
            double env = std::exp(-4.0 * in);
            double bass = 82.5 * semitones(root);
            double pad = 165.0 * semitones(root + 4);
            l.add(melody, 0.35 * env);
            l.add(melody * 2, 0.10 * env);
            l.add(bass, 0.25);
            l.add(pad, 0.08);
            r.add(melody * 1.5, 0.20 * env);  // the right channel plays a fifth above
            r.add(melody, 0.15 * env);
            r.add(bass, 0.25);
            r.add(pad * 1.25, 0.08);
            return {l.sum, r.sum};
        }
        case Programme::Speech: {
            double env = programmeEnvelope(s, t);
            if (env < 0.06) return {};
            auto syllable = uint32_t(t / 0.22);
            double f0 = 105.0 + double(s.seed % 90) + 15.0 * sinTurns(t * (2.3 / kTwoPi));
            double formant = 500.0 + double(hash(s.seed, syllable) % 1400);
            for (int h = 1; h <= 12; ++h) {
                double f = f0 * h;
                double x = (f - formant) / 300.0;
                double a = 0.3 / (1.0 + x * x) + 0.05 / h;
                l.add(f, a * env);
            }
            return {l.sum, l.sum};
        }
        case Programme::Morse:
            // A keyed carrier: the tone comes from the receiver's offset alone.
            if (morseKeyDown(s.seed, t)) l.add(0.0, 0.7);
            return {l.sum, l.sum};
        case Programme::TimeTicks: {
            double sec = std::fmod(t, 1.0);
            if (sec < 0.005) l.add(1000.0, 0.8);
            if (std::fmod(t, 60.0) < 0.8) l.add(1000.0, 0.5);
            l.add(440.0, 0.15);
            return {l.sum, l.sum};
        }
        case Programme::DataTones: {
            // Several 8-tone signals, one symbol every 0.16 s.
            auto symbol = uint32_t(t / 0.16);
            for (uint32_t k = 0; k < 4; ++k) {
                if (hash(s.seed + k, uint32_t(t / 15.0)) % 3 == 0) continue;
                double base = 600.0 + 450.0 * k;
                l.add(base + 6.25 * (hash(s.seed + k, symbol) % 8), 0.2);
            }
            return {l.sum, l.sum};
        }
    }
    return {};
}

}  // namespace kv::sim
