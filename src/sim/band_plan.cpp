/*
 * Builds a fixed list of simulated stations and answers questions about them: how wide each
 * emission is, whether a station is on air at a given time, and which stations reach into a
 * frequency range. The constructor fills the list once, and the seed shifts each level and each
 * schedule phase. After that the list never changes, so the pointers that near hands out stay
 * valid as long as the BandPlan lives.
 */
#include "sim/band_plan.h"

#include <algorithm>
#include <cmath>

namespace kv::sim {

BandPlan::BandPlan(uint32_t seed) {
    // Gives an integer offset in dB from -4 to +4 (a remainder of 9, minus 4), so a different seed
    // moves each station's level by at most 4 dB either way.
    auto vary = [seed](int i) { return double((seed * 2654435761u + uint32_t(i) * 40503u) % 9) - 4.0; };
    int i = 0;
    // The counter i is captured by reference and advanced after each station, so both the level
    // variation and the station seed depend on the station's position in this list. Reordering the
    // calls below changes every station's level and schedule.
    auto add = [&](int64_t hz, Emission e, Programme p, double dbm, int period, int on, std::string name = {},
                   std::string rt = {}) {
        Station s;
        s.frequencyHz = hz;
        s.emission = e;
        s.programme = p;
        s.levelDbm = dbm + vary(i);
        s.periodS = period;
        s.onS = on;
        // This per-station seed also sets where the station is in its on/off cycle (see presence),
        // so two stations with the same period do not switch together.
        s.seed = seed * 7919u + uint32_t(i) * 104729u;
        s.name = std::move(name);
        s.radioText = std::move(rt);
        stations_.push_back(s);
        ++i;
    };
    add(153'000, Emission::Am, Programme::Speech, -62, 0, 0);
    add(198'000, Emission::Am, Programme::Music, -55, 0, 0);
    add(693'000, Emission::Am, Programme::Speech, -58, 0, 0);
    add(909'000, Emission::Am, Programme::Music, -64, 90, 60);
    add(1'215'000, Emission::Am, Programme::Music, -71, 0, 0);
    add(3'579'000, Emission::Cw, Programme::Morse, -88, 0, 0);
    add(3'700'000, Emission::Ssb, Programme::Speech, -82, 60, 35);
    add(5'000'000, Emission::Am, Programme::TimeTicks, -76, 0, 0);
    add(6'070'000, Emission::Am, Programme::Music, -60, 0, 0);
    add(7'030'000, Emission::Cw, Programme::Morse, -84, 40, 25);
    add(7'074'000, Emission::Digital, Programme::DataTones, -90, 15, 13);
    add(7'150'000, Emission::Ssb, Programme::Speech, -78, 0, 0);
    add(7'205'000, Emission::Am, Programme::Music, -66, 0, 0);
    add(9'420'000, Emission::Am, Programme::Speech, -69, 120, 80);
    add(10'000'000, Emission::Am, Programme::TimeTicks, -80, 0, 0);
    add(14'060'000, Emission::Cw, Programme::Morse, -92, 0, 0);
    add(14'200'000, Emission::Ssb, Programme::Speech, -86, 50, 30);
    add(15'000'000, Emission::Am, Programme::Tone, -77, 0, 0);
    add(27'065'000, Emission::Am, Programme::Speech, -95, 30, 12);
    add(89'300'000, Emission::FmWide, Programme::Music, -50, 0, 0, "KVRADIO1",
        "Classic hits all day on KV Radio 1");
    add(94'800'000, Emission::FmWide, Programme::Speech, -58, 0, 0, "KV NEWS",
        "News and traffic every half hour");
    add(100'100'000, Emission::FmWide, Programme::Music, -47, 0, 0, "KV POP",
        "Now playing: the simulated top 40");
    add(104'600'000, Emission::FmWide, Programme::Music, -63, 0, 0, "KV JAZZ",
        "Late night jazz with a test tone");
    add(145'500'000, Emission::FmNarrow, Programme::Speech, -75, 45, 20);
}

double BandPlan::halfWidthHz(Emission e) {
    switch (e) {
        case Emission::Am:
            return 4'500.0;
        case Emission::Ssb:
            return 1'400.0;
        case Emission::Cw:
            return 60.0;
        case Emission::FmWide:
            return 90'000.0;
        case Emission::FmNarrow:
            return 6'000.0;
        case Emission::Digital:
            return 1'500.0;
    }
    // Reached only for an Emission value that the switch does not list.
    return 0.0;
}

double BandPlan::presence(const Station& s, double t) {
    // A period of zero or less means the station is always on air.
    if (s.periodS <= 0) return 1.0;
    // The seed modulo 97 shifts the cycle by up to 96 seconds. fmod keeps the sign of its first
    // argument, so the next line brings a negative phase back into [0, periodS).
    double phase = std::fmod(t + double(s.seed % 97), double(s.periodS));
    if (phase < 0) phase += s.periodS;
    // Fade in over the first second, out over the last second of the on time.
    if (phase >= s.onS) return 0.0;
    // Worked example with onS 60: at phase 0.5 the result is 0.5 (fading in), at phase 30 it is 1,
    // and at phase 59.5 it is 0.5 (fading out). Any phase from 60 up to the period end gives 0 in
    // the line above.
    double in = std::min(1.0, phase);
    double out = std::min(1.0, double(s.onS) - phase);
    return std::clamp(std::min(in, out), 0.0, 1.0);
}

std::vector<const Station*> BandPlan::near(int64_t lowHz, int64_t highHz) const {
    std::vector<const Station*> out;
    near(lowHz, highHz, out);
    return out;
}

void BandPlan::near(int64_t lowHz, int64_t highHz, std::vector<const Station*>& out) const {
    out.clear();
    for (const auto& s : stations_) {
        // The test uses twice the half width (the full occupied width) on each side of the
        // carrier. A station therefore counts as near a little before its signal actually enters
        // the range.
        double w = halfWidthHz(s.emission) * 2.0;
        // Overlap test with inclusive ends, done in double. A station exactly 2·halfWidth from
        // lowHz or highHz is still included.
        if (double(s.frequencyHz) + w >= double(lowHz) && double(s.frequencyHz) - w <= double(highHz))
            out.push_back(&s);
    }
}

}  // namespace kv::sim
