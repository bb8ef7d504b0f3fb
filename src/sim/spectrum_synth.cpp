/*
 * Turns the band plan and the device state into one spectrum line. render gathers the stations
 * near the span, and light works out once per line what each station on air contributes. columnDbm
 * then keeps the strongest contribution in each column, a breathing noise floor with per-column
 * scatter fills the rest, and HeightScale maps dBm to heights. render reuses candidates_ and lit_
 * and draws from the noise source, so each call changes the object.
 */
#include "sim/spectrum_synth.h"

#include <algorithm>
#include <cmath>

#include "link/protocol.h"
#include "sim/programme.h"

namespace kv::sim {

SpectrumSynth::SpectrumSynth(const BandPlan& bands, uint32_t seed) : bands_(bands), noise_(seed * 7u + 3u) {}

// The sum of four uniform values (16 bits each of one draw) is close to normal: mean 2, variance 1/3.
// Worked out rather than looked up: a table of normal values drawn from at random missed the cache on
// almost every column once the other programs had run between two lines.
double SpectrumSynth::scatter() {
    const uint64_t r = noise_.next();
    const int sum = int(r & 0xFFFF) + int(r >> 16 & 0xFFFF) + int(r >> 32 & 0xFFFF) + int(r >> 48);
    // Each 16-bit part over 65536 lies in 0 up to 1, so the sum lies in 0 up to 4. Taking off 2
    // and multiplying by the square root of 3 turns variance 1/3 into 1.
    return (double(sum) * (1.0 / 65536.0) - 2.0) * 1.7320508075688772;
}

namespace {
struct HeightScale {
    double bottom, perDb;
    explicit HeightScale(const DeviceState& s) {
        // The display spans eight divisions below its top, at least 1 dB each. Top level 100 with
        // 10 dB per division gives top -70 dBm, bottom -150 dBm and 4 height units per dB, so -110
        // dBm shows at 160.
        double top = s.topLevel - 170.0;
        double range = 8.0 * std::max(1, s.dbPerDivision);
        bottom = top - range;
        perDb = kSpectrumHeight / range;
    }
    int operator()(double dbm) const {
        double h = (dbm - bottom) * perDb;
        return int(std::clamp(h, 0.0, double(kSpectrumHeight)));
    }
};
}  // namespace

int SpectrumSynth::heightOf(const DeviceState& s, double dbm) { return HeightScale(s)(dbm); }

double SpectrumSynth::signalDbm(const DeviceState& s, double t, double lowHz, double highHz) const {
    double res = std::max(highHz - lowHz, 1.0);
    std::vector<Lit> lit;
    light(s, t, res, bands_.near(int64_t(lowHz), int64_t(highHz)), lit);
    return columnDbm(lit, lowHz, res);
}

void SpectrumSynth::light(const DeviceState& s, double t, double res,
                          const std::vector<const Station*>& candidates, std::vector<Lit>& lit) {
    lit.clear();
    for (const Station* st : candidates) {
        double presence = BandPlan::presence(*st, t);
        // Stations not on air at t are skipped. Presence scales the level, so 0.5 takes off about
        // 6 dB.
        if (presence <= 0) continue;
        Lit l{};
        l.st = st;
        l.fc = double(st->frequencyHz);
        l.half = BandPlan::halfWidthHz(st->emission);
        l.reach = l.half * 2.0 + 3.0 * res;
        l.level = st->levelDbm + 20.0 * std::log10(presence) + (s.attGain - 6);
        switch (st->emission) {
            case Emission::Am:
                l.carrier = true;
                // Am sidebands sit 30 dB below the carrier plus up to 12 dB of programme envelope.
                // Columns narrower than 1 kHz lose up to 20 dB more: 100 Hz columns take off 10
                // dB.
                l.sideDb = l.level - 22.0 + 12.0 * programmeEnvelope(*st, t) - 8.0 +
                           10.0 * std::log10(std::clamp(res / 1000.0, 0.01, 1.0));
                break;
            case Emission::Cw:
                l.carrier = morseKeyDown(st->seed, t);
                break;
            case Emission::Ssb:
                l.lower = BandPlan::lowerSideband(*st);
                l.bodyDb = l.level - 6.0 + 20.0 * std::log10(std::max(programmeEnvelope(*st, t), 0.02));
                break;
            case Emission::Digital:
                l.bodyDb = l.level + 10.0 * std::log10(std::clamp(res / 50.0, 0.05, 1.0));
                break;
            case Emission::FmWide:
            case Emission::FmNarrow:
                // An FM signal's power spreads over its whole width, so a column shows only its
                // share: a 1 kHz column over a 10 kHz width shows 10 dB less.
                l.bodyDb = l.level + 10.0 * std::log10(std::clamp(res / (2 * l.half), 1e-4, 1.0));
                break;
        }
        lit.push_back(l);
    }
}

double SpectrumSynth::columnDbm(const std::vector<Lit>& lit, double lowHz, double res) {
    const double highHz = lowHz + res;
    const double mid = lowHz + 0.5 * res;
    double best = -200.0;
    for (const Lit& l : lit) {
        // Stations whose reach does not overlap this column add nothing. When none does, -200
        // stays.
        if (l.fc + l.reach < lowHz || l.fc - l.reach > highHz) continue;
        const double fc = l.fc;
        double v = -200.0;
        switch (l.st->emission) {
            case Emission::Am:
            case Emission::Cw: {
                // The carrier, with a little spill into the next columns.
                double off = std::abs(fc - mid);
                double dist = off / res;
                // Within half a column of the carrier the full level shows. Beyond that it falls
                // by 12 dB plus 50 log10(dist + 0.5), about 21 dB one column away.
                if (l.carrier) v = l.level - (dist < 0.5 ? 0.0 : 12.0 + 25.0 * std::log10(dist + 0.5) * 2.0);
                if (l.st->emission == Emission::Am && off <= l.half && off > res / 2)
                    v = std::max(v, l.sideDb - 4.0 * off / 1000.0);
                break;
            }
            case Emission::Ssb:
                if (l.lower ? (mid <= fc - 200 && mid >= fc - 2 * l.half)
                            : (mid >= fc + 200 && mid <= fc + 2 * l.half))
                    v = l.bodyDb;
                break;
            case Emission::Digital:
                if (mid >= fc + 400 && mid <= fc + 2400) v = l.bodyDb;
                break;
            case Emission::FmWide:
            case Emission::FmNarrow:
                if (std::abs(mid - fc) <= l.half) v = l.bodyDb + 3.0 * (1.0 - std::abs(mid - fc) / l.half);
                break;
        }
        best = std::max(best, v);
    }
    return best;
}

uint32_t SpectrumSynth::render(const DeviceState& s, double t, uint16_t* heights) {
    const double res = resolutionHz(s);
    const double start = spanStartHz(s);
    const HeightScale heightOf(s);
    // The noise floor of one column breathes slowly; each column scatters around it.
    double floorDb = -141.0 + 10.0 * std::log10(res) + 1.5 * std::sin(t * 0.31) + 0.8 * std::sin(t * 1.7);
    constexpr double kScatterDb = 2.2;
    // The candidates are the stations from four columns below the span to four above its 1024
    // columns.
    bands_.near(int64_t(start - 4 * res), int64_t(start + 1028 * res), candidates_);
    light(s, t, res, candidates_, lit_);
    for (int c = 0; c < int(proto::kSpectrumColumns); ++c) {
        double lo = start + c * res;
        double db = floorDb + kScatterDb * scatter();
        double sig = columnDbm(lit_, lo, res);
        // In a column whose signal beats the noise, the signal replaces the noise and carries a
        // smaller scatter.
        if (sig > db) db = sig + 0.4 * kScatterDb * scatter();
        heights[c] = uint16_t(heightOf(db));
    }
    uint32_t status = 0;
    if (s.agcLimit > 0) {
        // The AGC limit maps to a level: 100 gives -(1400 - 500) / 10 = -90 dBm, and its height
        // fills the low bits. The word stays 0 without a limit or an external antenna.
        double agcDbm = -(1400.0 - 5.0 * s.agcLimit) / 10.0;
        status |= uint32_t(std::clamp(heightOf(agcDbm), 0, 511));
    }
    if (s.externalAntenna) status |= 1u << 31;
    return status;
}

}  // namespace kv::sim
