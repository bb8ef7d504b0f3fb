/*
 * Works out the display offset for the current demodulator, bandwidth and audio resolution, the
 * threshold line height, and, from the offset, the grid lines, tick lists and notch edges.
 * RebuildGrid stores GridOrigin and then calls RebuildNotch, which reads it; calling RebuildNotch
 * alone uses the GridOrigin of the last rebuild.
 */
#include "screen/spectrum/spectrum_grid.h"

#include <algorithm>

namespace kv {

namespace {

float lsbOffset(uint8_t audioResolution) {
    if (audioResolution == 4) return 96;
    if (audioResolution == 8) return 64;
    return 0;
}

int quadratureBase(int bandwidth) {
    if (bandwidth < 3000) return 8;
    if (bandwidth < 6000) return 16;
    return 32;
}

}  // namespace

float displayOffset(const TReceiverState& s) {
    // Any resolution other than exactly 160 Hz per column gives offset 0 for every demodulator.
    if (s.Resolution != 160.0f) return 0;
    const int bw = s.Bandwidth;
    switch (s.Demodulator) {
        case kDemodSync:
        case kDemodDsb:
            if (s.AudioResolution == 4) return 112;
            if (s.AudioResolution == 8) return 96;
            return 64;
        case kDemodLsb:
            return lsbOffset(s.AudioResolution);
        case kDemodUsb:
        case kDemodCw:
            return 128;
        case kDemodSbcw:
            return s.Frequency >= 100000000 ? 128 : lsbOffset(s.AudioResolution);
        case kDemodFmN:
        case kDemodDsbq:
        case kDemodAmE:
            if (bw < 6000) return 16;
            if (bw < 12000) return 32;
            return 64;
        case kDemodUsbq:
            // Bandwidth 4800: base 16 plus 4800 / 320 = 15 gives 31; LSBQ subtracts instead,
            // giving 1.
            return float(quadratureBase(bw) + bw / 320);
        case kDemodLsbq:
            return float(quadratureBase(bw) - bw / 320);
        case kDemodDigi:
            // Floating division, so bandwidth 3000 gives 48.
            return float(bw / 62.5);
        default:
            return 0;
    }
}

int thresholdLineHeight(const TReceiverState& s) {
    const int d = s.DbPerDivision;
    // Returns before 20 / d, so a division of 0 or 1 dB draws no line.
    if (d <= 1) return 0;
    const int step = 20 / d;
    // Example: d 10 gives step 2; RfThreshold 200, TopLevel 190 gives 400 - 640 + 320 = 80, less
    // 52 in dBuV.
    int h = step * (int(s.RfThreshold) + 2 * (190 - s.TopLevel)) - step * 320 + 320;
    if (s.RfThreshold != 0 && s.levelsInDbuV()) h -= 520 / d;
    return std::clamp(h, 0, 319);
}

void UpdateThresholdLine(TReceiverState& s) { s.ThresholdLine = thresholdLineHeight(s); }

void SpectrumGrid::RebuildGrid(TReceiverState& s) {
    vertical_.clear();
    topTicks_.clear();
    midTicks_.clear();
    s.GridOrigin = 1.5f - displayOffset(s);
    // GridOrigin always holds the offset, but the lines use it only under priority High; under Low
    // they stay at 1.5.
    const float o = s.SpectrumPriorityHigh() ? s.GridOrigin : 1.5f;
    // The origin is at most 1.5 + 172 (LSBQ) and at least 1.5 - 1049 (DIGI), so this loop is short.
    for (int a = 0;; ++a) {
        const float x = 64.0f * float(a) + o;
        if (!(x < 1026.0f)) break;
        // With o 1.5: a 0 gives 1.5, a top tick but no line; a 16 gives 1025.5, a top tick and no
        // line.
        if (x > 2.0f && x < 1023.0f) vertical_.push_back(x);
        if (a % 2 == 0) {
            if (x >= 0.0f) topTicks_.push_back(x);
        } else {
            midTicks_.push_back(x);
        }
    }
    RebuildNotch(s);
}

void SpectrumGrid::RebuildNotch(const TReceiverState& s) {
    // Under Low the shift equals the display offset, so the notch follows the spectrum.
    const float shift = s.SpectrumPriorityHigh() ? 0.0f : 1.5f - s.GridOrigin;
    notchLeft_ = float(s.NotchLeft) + 0.5f + shift;
    notchRight_ = float(s.NotchRight) + 0.5f + shift;
    hasNotch_ = true;
}

}  // namespace kv
