#include "sim/spectrum_synth.h"

#include <algorithm>
#include <cmath>

#include "link/protocol.h"
#include "sim/programme.h"

namespace kv::sim {

SpectrumSynth::SpectrumSynth(const BandPlan& bands, uint32_t seed) : bands_(bands), rng_(seed * 7u + 3u) {
    std::normal_distribution<double> normal(0.0, 1.0);
    gauss_.resize(4096);
    for (auto& g : gauss_) g = float(normal(rng_));
}

double SpectrumSynth::scatter() { return gauss_[rng_() & 4095]; }

int SpectrumSynth::heightOf(const DeviceState& s, double dbm) {
    double top = s.topLevel - 170.0;
    double range = 8.0 * std::max(1, s.dbPerDivision);
    double h = (dbm - (top - range)) / range * kSpectrumHeight;
    return int(std::clamp(h, 0.0, double(kSpectrumHeight)));
}

double SpectrumSynth::signalDbm(const DeviceState& s, double t, double lowHz, double highHz) const {
    return signalDbm(s, t, lowHz, highHz, bands_.near(int64_t(lowHz), int64_t(highHz)));
}

double SpectrumSynth::signalDbm(const DeviceState& s, double t, double lowHz, double highHz,
                                const std::vector<const Station*>& candidates) const {
    double res = std::max(highHz - lowHz, 1.0);
    double best = -200.0;
    for (const Station* st : candidates) {
        double w = BandPlan::halfWidthHz(st->emission) * 2.0 + 3.0 * res;
        if (double(st->frequencyHz) + w < lowHz || double(st->frequencyHz) - w > highHz) continue;
        double presence = BandPlan::presence(*st, t);
        if (presence <= 0) continue;
        double level = st->levelDbm + 20.0 * std::log10(presence) + (s.attGain - 6);
        double fc = double(st->frequencyHz);
        double half = BandPlan::halfWidthHz(st->emission);
        double env = programmeEnvelope(*st, t);
        double mid = 0.5 * (lowHz + highHz);
        double v = -200.0;
        switch (st->emission) {
            case Emission::Am:
            case Emission::Cw: {
                bool keyed = st->emission == Emission::Cw && !morseKeyDown(st->seed, t);
                // The carrier, with a little spill into the next columns.
                double dist = std::abs(fc - mid) / res;
                if (!keyed) v = level - (dist < 0.5 ? 0.0 : 12.0 + 25.0 * std::log10(dist + 0.5) * 2.0);
                if (st->emission == Emission::Am && std::abs(fc - mid) <= half &&
                    std::abs(fc - mid) > res / 2) {
                    double side = level - 22.0 - 4.0 * std::abs(fc - mid) / 1000.0 + 12.0 * env - 8.0;
                    side += 10.0 * std::log10(std::clamp(res / 1000.0, 0.01, 1.0));
                    v = std::max(v, side);
                }
                break;
            }
            case Emission::Ssb:
                if (BandPlan::lowerSideband(*st) ? (mid <= fc - 200 && mid >= fc - 2 * half)
                                                 : (mid >= fc + 200 && mid <= fc + 2 * half))
                    v = level - 6.0 + 20.0 * std::log10(std::max(env, 0.02));
                break;
            case Emission::Digital:
                if (mid >= fc + 400 && mid <= fc + 2400)
                    v = level + 10.0 * std::log10(std::clamp(res / 50.0, 0.05, 1.0));
                break;
            case Emission::FmWide:
            case Emission::FmNarrow:
                if (std::abs(mid - fc) <= half) {
                    double share = std::clamp(res / (2 * half), 1e-4, 1.0);
                    v = level + 10.0 * std::log10(share) + 3.0 * (1.0 - std::abs(mid - fc) / half);
                }
                break;
        }
        best = std::max(best, v);
    }
    return best;
}

uint32_t SpectrumSynth::render(const DeviceState& s, double t, uint16_t* heights) {
    const double res = resolutionHz(s);
    const double start = spanStartHz(s);
    // The noise floor of one column breathes slowly; each column scatters around it.
    double floorDb = -141.0 + 10.0 * std::log10(res) + 1.5 * std::sin(t * 0.31) + 0.8 * std::sin(t * 1.7);
    constexpr double kScatterDb = 2.2;
    const auto candidates = bands_.near(int64_t(start - 4 * res), int64_t(start + 1028 * res));
    for (int c = 0; c < int(proto::kSpectrumColumns); ++c) {
        double lo = start + c * res;
        double db = floorDb + kScatterDb * scatter();
        double sig = signalDbm(s, t, lo, lo + res, candidates);
        if (sig > db) db = sig + 0.4 * kScatterDb * scatter();
        heights[c] = uint16_t(heightOf(s, db));
    }
    uint32_t status = 0;
    if (s.agcLimit > 0) {
        double agcDbm = -(1400.0 - 5.0 * s.agcLimit) / 10.0;
        status |= uint32_t(std::clamp(heightOf(s, agcDbm), 0, 511));
    }
    if (s.externalAntenna) status |= 1u << 31;
    return status;
}

}  // namespace kv::sim
