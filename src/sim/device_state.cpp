/*
 * Derives receiver quantities from a DeviceState: the step digit for a tuning step, bandwidths
 * from per-demodulator tables, the passband relative to the carrier, the spectrum's geometry and
 * the packed microphone word. Bandwidth lookups clamp the code into the demodulator's table.
 * passbandOf builds on bandwidthHz, and spanStartHz builds on resolutionHz.
 */
#include "sim/device_state.h"

namespace kv::sim {

// Maps a step in 0.1 Hz to its digit: 83333 gives 4. Any step not listed, such as 5,000,000, gives
// 6.
int32_t stepDigitFor(int32_t step) {
    switch (step) {
        case 10:
            return 0;
        case 100:
            return 1;
        case 1000:
            return 2;
        case 10000:
        case 45000:
        case 125000:
            return 3;
        case 50000:
        case 83333:
        case 90000:
        case 100000:
        case 250000:
            return 4;
        case 500000:
        case 1000000:
            return 5;
        default:
            return 6;
    }
}

namespace {
constexpr std::array<int32_t, 15> kBwNormal{3000, 3500,  4000,  4500,  5000,  6000,  7000, 8000,
                                            9000, 10000, 12000, 14000, 16000, 18000, 20000};
constexpr std::array<int32_t, 6> kBwDigi{125, 250, 500, 1000, 2000, 4000};
constexpr std::array<int32_t, 8> kBwFmW{38000, 50000, 60000, 60000, 120000, 140000, 240000, 300000};
}  // namespace

int bandwidthCodeCount(uint8_t demod) {
    if (demod == kDigi) return int(kBwDigi.size());
    if (demod == kFmW) return int(kBwFmW.size());
    return int(kBwNormal.size());
}

// An out-of-range code is clamped to the table's ends first. For USBQ, code 20 becomes 14, and the
// result is 20000 / 2 = 10000 Hz.
int32_t bandwidthHz(uint8_t demod, int code) {
    int n = bandwidthCodeCount(demod);
    if (code < 0) code = 0;
    if (code >= n) code = n - 1;
    if (demod == kDigi) return kBwDigi[size_t(code)];
    if (demod == kFmW) return kBwFmW[size_t(code)];
    if (demod == kUsbq || demod == kLsbq) return kBwNormal[size_t(code)] / 2;
    return kBwNormal[size_t(code)];
}

int32_t bandwidthReportValue(uint8_t demod, int code) {
    // FM-W reports its code clamped to 0..7 instead of Hz.
    if (demod == kFmW) return code < 0 ? 0 : (code > 7 ? 7 : code);
    return bandwidthHz(demod, code);
}

// Edges in Hz from the carrier. Default LSB (code 0, shift 0) gives -3000..0. CW at 3000 Hz gives
// -375..375.
Passband passbandOf(const DeviceState& s) {
    double bw = bandwidthHz(s.demod, s.bandwidthCode);
    double sh = s.shift;
    switch (s.demod) {
        case kLsb:
        case kLsbq:
            return {-bw + sh, sh};
        case kUsb:
        case kEusb:
        case kUsbq:
        case kDigi:
            return {sh, bw + sh};
        case kCw:
        case kSbcw: {
            double half = bw / 8.0;  // the CW filter is a quarter of the chosen width
            return {-half + sh, half + sh};
        }
        default:
            return {-bw / 2 + sh, bw / 2 + sh};
    }
}

// The default index 6 gives code 64, so 64 x 2.5 = 160 Hz per column.
double resolutionHz(const DeviceState& s) { return kResolutionCodes[size_t(s.resolutionIndex)] * 2.5; }

// frequency is in 0.1 Hz, so it is divided by 10. The span starts 512 columns below it, which puts
// the tuned frequency at column 512.
double spanStartHz(const DeviceState& s) { return s.frequency / 10.0 - 512.0 * resolutionHz(s); }

int microphoneBandwidthGroup(uint8_t demod) {
    if (demod == kCw) return -1;
    if (demod == kSync || demod == kDsb || demod == kDsbq || demod == kAmE) return 0;
    // The low-nibble test matches 9, 25 and 41, so USBQ, LSBQ and DIGI all fall in group 1.
    if ((demod >= kLsb && demod <= kSbcw) || (demod & 15) == 9) return 1;
    return 2;
}

uint32_t microphoneWord(const DeviceState& s) {
    const auto u = [](int32_t v) { return uint32_t(v); };
    // With the defaults this packs VOX hold 2 (0x10), high-pass 1 (0x40) and bandwidths 2, 3 and 3
    // into 0x6E000050.
    return (s.mike[1] ? 2u : 0u) | (u(s.mike[6]) & 7u) << 3 | (u(s.mike[9]) & 3u) << 6 |
           (u(s.mike[4]) & 0xFFu) << 16 | (u(s.mikeBandwidth[0]) & 3u) << 24 |
           (u(s.mikeBandwidth[1]) & 7u) << 26 | (u(s.mikeBandwidth[2]) & 7u) << 29;
}

}  // namespace kv::sim
