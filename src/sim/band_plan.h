// The stations the simulated receiver can hear: fixed carriers with a programme, some of which come
// and go. Audio and spectrum both draw from this list, so what is seen is what is heard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::sim {

enum class Emission { Am, Ssb, Cw, FmWide, FmNarrow, Digital };
enum class Programme { Tone, Music, Speech, Morse, TimeTicks, DataTones };

struct Station {
    int64_t frequencyHz = 0;  // carrier (Am, Cw, Fm) or suppressed carrier (Ssb: upper side)
    Emission emission = Emission::Am;
    Programme programme = Programme::Music;
    double levelDbm = -70.0;  // carrier level when on air
    int periodS = 0;          // 0: always on air; otherwise on for onS out of every periodS seconds
    int onS = 0;
    uint32_t seed = 0;  // varies the melody, the voice, the keying
    std::string name;   // for FM broadcast: programme service and radio text
    std::string radioText;
};

class BandPlan {
  public:
    // The default band plan, shaped by `seed` (levels and schedules vary a little).
    explicit BandPlan(uint32_t seed = 1);
    const std::vector<Station>& stations() const { return stations_; }
    // 0..1 how far the station is on air at time t (it fades in and out over a second).
    static double presence(const Station& s, double tSeconds);
    // Stations whose signal reaches into [lowHz, highHz].
    std::vector<const Station*> near(int64_t lowHz, int64_t highHz) const;
    // The same into `out` (cleared first), which keeps its storage from call to call.
    void near(int64_t lowHz, int64_t highHz, std::vector<const Station*>& out) const;
    // Single sideband below 10 MHz is sent on the lower side, above on the upper side.
    static bool lowerSideband(const Station& s) {
        return s.emission == Emission::Ssb && s.frequencyHz < 10'000'000;
    }
    // Half of the occupied bandwidth of an emission, in Hz.
    static double halfWidthHz(Emission e);

  private:
    std::vector<Station> stations_;
};

}  // namespace kv::sim
