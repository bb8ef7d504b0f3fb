// Every setting the simulated receiver owns, with the value tables the receiver steps through.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/device_names.h"

namespace kv::sim {

// Demodulator numbers in the order the knob steps through them.
inline constexpr std::array<uint8_t, 14> kDemodulators{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 25, 41};
enum Demod : uint8_t {
    kSync = 0,
    kDsb = 1,
    kLsb = 2,
    kUsb = 3,
    kEusb = 4,
    kSbcw = 5,
    kCw = 6,
    kFmN = 7,
    kFmW = 8,
    kUsbq = 9,
    kDsbq = 10,
    kAmE = 11,
    kLsbq = 25,
    kDigi = 41
};
// Tuning steps (0.1 Hz) and the step digit that goes with each.
inline constexpr std::array<int32_t, 14> kTuningSteps{
    10, 100, 1000, 10000, 45000, 50000, 83333, 90000, 100000, 125000, 250000, 500000, 1000000, 5000000};
int32_t stepDigitFor(int32_t step);
// Resolution codes (report value; Hz per column = code x 2.5).
inline constexpr std::array<uint32_t, 11> kResolutionCodes{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};

// Bandwidth codes 0..14 in Hz for the demodulator; FM-W uses codes 0..7 and reports the code itself.
int bandwidthCodeCount(uint8_t demod);
int32_t bandwidthHz(uint8_t demod, int code);
int32_t bandwidthReportValue(uint8_t demod, int code);

inline constexpr int kMemoryChannels = 100;
inline constexpr int kMemoryRows = 10;
inline constexpr int kUndoLevels = 28;

struct MemoryChannel {
    bool used = false;
    int32_t frequency = 0;  // 0.1 Hz
    uint8_t demod = 0;
    int bandwidthCode = 0;
};

struct TuneSnapshot {
    int32_t frequency = 0;
    uint8_t demod = 0;
    int bandwidthCode = 0;
};

struct DabProgramme {
    std::string name;
    std::string channel;  // "5C", "11D", ...
    int bitrate = 128;
    uint32_t seed = 0;
};

struct DeviceState {
    // Main screen.
    int32_t frequency = 71'500'000;  // 0.1 Hz: 7.150 MHz
    int32_t txFrequency = 71'500'000;
    uint8_t demod = kLsb;
    int bandwidthCode = 0;
    int32_t shift = 0;          // Hz
    int32_t notchWidth = 0;     // Hz, 0 = off
    int32_t notchPosition = 0;  // Hz from the carrier
    int32_t agcLimit = 200;
    int32_t rfThreshold = 0;
    int32_t dnr = 0;
    int resolutionIndex = 6;  // 160 Hz per column
    int32_t topLevel = 130;   // raw; top of the spectrum at topLevel - 170 dBm
    int32_t dbPerDivision = 10;
    int32_t refreshCode = 4 | 3 << 9;  // 100 ms, averaging 8
    int32_t waterfallSpeed = 4;
    int32_t insideOpacity = 70;
    int32_t outsideOpacity = 40;
    int32_t gridOpacity = 35;
    int32_t nbLevel = 0;
    int32_t nbDuration = 10;
    int32_t agcHold = 20;
    int32_t agcAttack = 30;
    uint8_t headphoneVolume = 128;
    uint8_t loudspeakerVolume = 128;
    uint8_t attGain = 6;
    uint8_t brightness = 80;
    int32_t tuningStep = 1000;  // 100 Hz
    int32_t stepDigit = 2;
    uint8_t spectrumFilterMode = 2;  // Average
    uint32_t txControlWord = 2;      // RX delay 20 ms, transmit not locked
    uint8_t optionFlags = 0x03;      // AGC limit in dBm (bit 0), automatic gain (bit 1)
    uint8_t agcAutoBit = 1;
    uint8_t autoNotchIndex = 0;
    uint8_t waterfallHigh = 200;
    uint8_t waterfallLow = 40;
    int32_t levelMarker = -730;

    // Selection and pages.
    int selectedField = 0;  // main-screen field the knob changes
    bool tuneMode = false;
    int openPage = 0;  // settings page shown (0: none)
    bool dabOpen = false;
    std::array<int, kPageSlots> pageSelection{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    bool antennaSelected = false;
    bool dabKnob = false;  // the knob steps through the DAB ensembles
    int knobRemainder = 0;

    // Setup (page 1).
    int32_t wheelThreshold = 11;
    int32_t audioLowPass = 30;  // 0.1 kHz
    int32_t audioHighPass = 3;  // x 10 Hz
    int32_t impedance = 1;      // 0..3
    int32_t audioResolution = 8;
    int32_t rfFilterBand = 0;
    int32_t loudspeakerMode = 3;
    // One word that several pages show parts of (every report of it carries the whole word): bits 4-7
    // auto activation (s), 8-11 VOX level, 12 automatic VOX, 20-21 limiter (also the meter's warning),
    // 22-23 mike ring, 24-25 key tip, 26-27 key ring, 28 automatic notch, 29-30 display rate, 31 priority.
    // Default: auto activation 3 s, VOX level 4, limiter 50 % (warning at 32), mike ring PTT In, key tip
    // KEY In, key ring CAT Out.
    uint32_t settingsWord = 3u << 4 | 4u << 8 | 1u << 20 | 0u << 22 | 1u << 24 | 2u << 26;
    int32_t touchAction = 3;

    // System (page 2).
    int32_t oscCalibration = 2000;
    int32_t calibrationLevel = 0;
    int32_t afLevel = 50;
    int32_t fmNarrowDeviation = 25;
    int32_t fmWideDeviation = 75;
    int32_t frequencyLeft = 30;
    int32_t frequencyRight = 300;
    int32_t pep = 370;
    int32_t rfOutputDelay = 10;
    int32_t rfRiseTime = 5;
    int32_t ssbShift = 10;
    int32_t baudIndex = 3;  // the baud rate row's own bits 26-27 (its report replaces the key ring's)
    int32_t gpsStandby = 0;
    uint16_t vnq6Serial = 4711;

    // Microphone (page 4).
    // Rows 1-6 and 9 by row Tag (1 bias on/off, 2 volume, 3 ALC, 4 monitoring, 5 squelch, 6 VOX hold
    // 0..7, 9 high-pass 0..3); row 7 (VOX level) lives in the settings word, row 8 in the bandwidths.
    std::array<int32_t, 10> mike{0, 0, 60, 40, 0, -83, 2, 0, 0, 1};
    // Transmit bandwidth codes by mode group: AM and DSB (0..3), SSB and the quadrature modes (0..7), FM.
    std::array<int32_t, 3> mikeBandwidth{2, 3, 3};
    std::array<int32_t, 6> equaliser{31, 31, 31, 31, 31, 31};  // value sent: 63 - position

    // Wi-Fi (page 10).
    int32_t wifiChannel = 6;
    int32_t wifiPending = 6;
    int32_t wifiTxPower = 17;
    bool externalAntenna = false;

    // Memory and direct entry (page 5).
    std::array<MemoryChannel, kMemoryChannels> memory{};
    int memoryTop = 0;
    int memoryRow = 0;
    std::string entry;  // digits typed on the keypad
    bool entryNegative = false;

    // Undo (page 3).
    std::vector<TuneSnapshot> undo;  // oldest first
    int undoChoice = 0;

    // Recorder list position (page 13).
    int recorderTop = 0;

    // DAB (page 15).
    std::vector<DabProgramme> dab;  // every programme the last search found, ensemble by ensemble
    int dabEnsemble = 0;            // the ensemble tuned, index into the channels that carry one
    int dabSelected = -1;           // programme playing, row of the tuned ensemble's list (-1: none)
    int dabSearchStep = -1;         // band III channel the search is on (-1: no search)
    int dabRowsShown = 0;           // list rows the interface has been sent
    int dabTop = 0;                 // first list row the interface shows (it starts at 0 on every showing)
    bool dabListKnob = false;       // after a tap on the list the knob moves the list's window

    // Identification.
    uint16_t serialNumber = 42;
    uint8_t bridgeVersion = 0x21;
    uint32_t versions = 0x0105u << 16 | 0x2406u;
};

// The settings word's field of `count` bits at `from`, and the word with that field replaced.
inline uint32_t wordField(uint32_t word, int from, int count) { return word >> from & ((1u << count) - 1u); }
inline uint32_t withField(uint32_t word, int from, int count, uint32_t v) {
    const uint32_t mask = ((1u << count) - 1u) << from;
    return (word & ~mask) | (v << from & mask);
}
// The microphone bandwidth group of a demodulator: 0 AM/DSB (bits 24-25), 1 SSB and the quadrature modes
// (bits 26-28), 2 FM (bits 29-31); -1 for CW, whose bandwidth is fixed.
int microphoneBandwidthGroup(uint8_t demod);
// The microphone word: bits 1-2 bias, 3-5 VOX hold, 6-7 high-pass, 16-23 monitoring, 24-31 bandwidths.
struct DeviceState;
uint32_t microphoneWord(const DeviceState& s);

// Where the receiver's passband and notch lie relative to the carrier, in Hz.
struct Passband {
    double lowHz = 0;
    double highHz = 0;
};
Passband passbandOf(const DeviceState& s);

// Spectrum geometry: Hz per column and the frequency of column 0 (both in Hz).
double resolutionHz(const DeviceState& s);
double spanStartHz(const DeviceState& s);

}  // namespace kv::sim
