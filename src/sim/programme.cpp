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

namespace {

// The programme between two changes (a note, a keying element, a symbol): steady tones, some of them
// fading with the note's envelope.
struct Segment {
    struct Tone {
        double hz, left, right;
        bool fades;
    };
    std::array<Tone, 8> tones{};
    int count = 0;
    double env = 1.0;    // the envelope at the segment's first sample
    double decay = 1.0;  // and its factor from one sample to the next
    void add(double hz, double left, double right, bool fades = false) {
        tones[size_t(count++)] = {hz, left, right, fades};
    }
};

// What the programme's tones depend on at time t: while it stays the same, so do the tones.
uint64_t segmentKey(const Station& s, double t) {
    switch (s.programme) {
        case Programme::Tone:
            return std::fmod(t, 4.0) < 2.0;
        case Programme::Music:
            return uint32_t(t / kNoteS);
        case Programme::Morse:
            return morseKeyDown(s.seed, t);
        case Programme::TimeTicks:
            return uint64_t(std::fmod(t, 1.0) < 0.005) | uint64_t(std::fmod(t, 60.0) < 0.8) << 1;
        case Programme::DataTones:
            return uint64_t(uint32_t(t / 15.0)) << 32 | uint32_t(t / 0.16);
        case Programme::Speech:
            break;
    }
    return 0;
}

void segmentAt(const Station& s, double t, double dt, Segment& seg) {
    seg.count = 0;
    seg.env = 1.0;
    seg.decay = 1.0;
    switch (s.programme) {
        case Programme::Tone:
            seg.add(std::fmod(t, 4.0) < 2.0 ? 1000.0 : 1500.0, 0.6, 0.6);
            break;
        case Programme::Music: {
            auto note = uint32_t(t / kNoteS);
            int bar = int(note / 8);
            int root = int(hash(s.seed, uint32_t(bar)) % 4) * 2 + int(s.seed % 5);
            int degree = kPentatonic[hash(s.seed + 1, note) % 8];
            double melody = 330.0 * semitones(degree + root);
            double bass = 82.5 * semitones(root);
            double pad = 165.0 * semitones(root + 4);
            seg.env = std::exp(-4.0 * std::fmod(t, kNoteS));
            seg.decay = std::exp(-4.0 * dt);
            seg.add(melody, 0.35, 0.15, true);
            seg.add(melody * 2, 0.10, 0, true);
            seg.add(bass, 0.25, 0.25);
            seg.add(pad, 0.08, 0);
            seg.add(melody * 1.5, 0, 0.20, true);  // the right channel plays a fifth above
            seg.add(pad * 1.25, 0, 0.08);
            break;
        }
        case Programme::Morse:
            // A keyed carrier: the tone comes from the receiver's offset alone.
            if (morseKeyDown(s.seed, t)) seg.add(0.0, 0.7, 0.7);
            break;
        case Programme::TimeTicks:
            if (std::fmod(t, 1.0) < 0.005) seg.add(1000.0, 0.8, 0.8);
            if (std::fmod(t, 60.0) < 0.8) seg.add(1000.0, 0.5, 0.5);
            seg.add(440.0, 0.15, 0.15);
            break;
        case Programme::DataTones: {
            // Several 8-tone signals, one symbol every 0.16 s.
            auto symbol = uint32_t(t / 0.16);
            for (uint32_t k = 0; k < 4; ++k) {
                if (hash(s.seed + k, uint32_t(t / 15.0)) % 3 == 0) continue;
                double base = 600.0 + 450.0 * k;
                seg.add(base + 6.25 * (hash(s.seed + k, symbol) % 8), 0.2, 0.2);
            }
            break;
        }
        case Programme::Speech:
            break;
    }
}

// Samples [i, end) of one segment starting at sample i (time t); each tone turns a phasor by a fixed
// angle per sample. Returns the sample the segment ends before.
int addSegment(const Station& s, double t0, double dt, int i, int n, double shiftHz,
               const AudioWindow& window, double scale, double* left, double* right) {
    const double t = t0 + i * dt;
    const uint64_t key = segmentKey(s, t);
    int end = i + 1;
    while (end < n && segmentKey(s, t0 + end * dt) == key) ++end;
    Segment seg;
    segmentAt(s, t, dt, seg);
    struct Phasor {
        double c, s, dc, ds, left, right;
    };
    std::array<Phasor, 8> steady{}, fading{};
    int nSteady = 0, nFading = 0;
    for (int k = 0; k < seg.count; ++k) {
        const auto& tone = seg.tones[size_t(k)];
        double audio = tone.hz + shiftHz;
        if (audio < 0) continue;  // on the other side of the receiver's carrier: outside the sideband
        double g = window.gain(audio) * scale;
        if (g <= 0) continue;
        double turns = audio * t;
        double angle = kTwoPi * (turns - std::floor(turns));
        double step = kTwoPi * audio * dt;
        Phasor p{std::cos(angle), std::sin(angle), std::cos(step),
                 std::sin(step),  g * tone.left,   g * tone.right};
        (tone.fades ? fading[size_t(nFading++)] : steady[size_t(nSteady++)]) = p;
    }
    // Adds each phasor's sample to l and r, then turns it on by one sample.
    auto turn = [](std::array<Phasor, 8>& phasors, int count, double& l, double& r) {
        for (int k = 0; k < count; ++k) {
            Phasor& p = phasors[size_t(k)];
            l += p.left * p.s;
            r += p.right * p.s;
            double c = p.c * p.dc - p.s * p.ds;
            p.s = p.s * p.dc + p.c * p.ds;
            p.c = c;
        }
    };
    double env = seg.env;
    for (int j = i; j < end; ++j) {
        double l = 0, r = 0, fl = 0, fr = 0;
        turn(steady, nSteady, l, r);
        turn(fading, nFading, fl, fr);
        left[j] += l + env * fl;
        right[j] += r + env * fr;
        env *= seg.decay;
    }
    return end;
}

// A voice: twelve harmonics of a wandering pitch, shaped by a formant that moves with each syllable.
void addSpeech(const Station& s, double t0, double dt, int n, double shiftHz, const AudioWindow& window,
               double scale, double* left, double* right) {
    constexpr double kSyllableS = 0.22;
    constexpr int kHarmonics = 12;
    // The pitch wanders by at most 35 Hz a second: the formant's shaping of the harmonics is worked
    // out every 16 samples (0.4 ms), the harmonics' phases and the passband for every sample.
    constexpr int kShapeEvery = 16;
    uint32_t syllable = 0;
    bool known = false, pause = false;
    double formant = 0;
    int shapedAt = 0;
    std::array<double, kHarmonics> shape{}, c{}, sn{};
    const double pitch = 105.0 + double(s.seed % 90);
    for (int i = 0; i < n; ++i) {
        double t = t0 + i * dt;
        auto now = uint32_t(t / kSyllableS);
        bool reshape = !known || now != syllable || i - shapedAt >= kShapeEvery;
        if (!known || now != syllable) {
            syllable = now;
            known = true;
            pause = hash(s.seed, syllable / 6) % 4 == 0 || hash(s.seed, syllable) % 5 == 0;
            formant = 500.0 + double(hash(s.seed, syllable) % 1400);
        }
        if (pause) continue;
        double env = 0.9 * sinTurns(0.5 * (std::fmod(t, kSyllableS) / kSyllableS));  // half a turn
        if (env < 0.06) continue;
        double f0 = pitch + 15.0 * sinTurns(t * (2.3 / kTwoPi));
        if (reshape) {
            for (int h = 0; h < kHarmonics; ++h) {
                double x = (f0 * (h + 1) - formant) / 300.0;
                shape[size_t(h)] = 0.3 / (1.0 + x * x) + 0.05 / (h + 1);
            }
            shapedAt = i;
        }
        // Harmonic h sits at h * f0 + shift. The first four from a phasor turned by the fundamental's
        // phase, each of the others four harmonics on from one of them.
        double base = f0 * t, offset = shiftHz * t;
        base -= std::floor(base);
        offset -= std::floor(offset);
        c[0] = sinTurns(base + offset + 0.25);
        sn[0] = sinTurns(base + offset);
        const double c1 = sinTurns(base + 0.25), s1 = sinTurns(base);
        for (size_t h = 1; h < 4; ++h) {
            c[h] = c[h - 1] * c1 - sn[h - 1] * s1;
            sn[h] = sn[h - 1] * c1 + c[h - 1] * s1;
        }
        const double c2 = c1 * c1 - s1 * s1, s2 = 2.0 * s1 * c1;
        const double c4 = c2 * c2 - s2 * s2, s4 = 2.0 * s2 * c2;
        for (size_t h = 4; h < kHarmonics; ++h) {
            c[h] = c[h - 4] * c4 - sn[h - 4] * s4;
            sn[h] = sn[h - 4] * c4 + c[h - 4] * s4;
        }
        double sum = 0;
        for (size_t h = 0; h < kHarmonics; ++h) {
            double audio = f0 * double(h + 1) + shiftHz;
            if (audio >= 0) sum += window.gain(audio) * shape[h] * sn[h];
        }
        sum *= env * scale;
        left[i] += sum;
        right[i] += sum;
    }
}

}  // namespace

void addProgramme(const Station& s, double t0, double dt, int n, double shiftHz, const AudioWindow& window,
                  double scale, double* left, double* right) {
    if (s.programme == Programme::Speech) {
        addSpeech(s, t0, dt, n, shiftHz, window, scale, left, right);
        return;
    }
    for (int i = 0; i < n;) i = addSegment(s, t0, dt, i, n, shiftHz, window, scale, left, right);
}

StereoSample programmeSample(const Station& s, double t, double shiftHz, const AudioWindow& window) {
    StereoSample out;
    addProgramme(s, t, 0.0, 1, shiftHz, window, 1.0, &out.left, &out.right);
    return out;
}

}  // namespace kv::sim
