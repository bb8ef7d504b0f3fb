// Helpers shared by the spectrum tests: packing a line the way the receiver does, and state set-up.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/spectrum/spectrum_line.h"
#include "state/receiver_state.h"

namespace kv::test {

// Packs 1024 nine-bit values least significant bit first into 1152 bytes (288 little-endian words).
inline std::vector<uint8_t> packLine(const SpectrumValues& v) {
    std::vector<uint8_t> out(kPackedLineBytes, 0);
    for (size_t i = 0; i < v.size(); ++i)
        for (unsigned b = 0; b < 9; ++b)
            if ((v[i] >> b) & 1u) {
                const size_t bit = 9 * i + b;
                out[bit / 8] |= uint8_t(1u << (bit % 8));
            }
    return out;
}

inline SpectrumValues flatLine(uint16_t h) {
    SpectrumValues v;
    v.fill(h);
    return v;
}

inline void setPriorityHigh(TReceiverState& s, bool high) {
    s.SettingsWord = (s.SettingsWord & ~(1u << 31)) | (high ? 1u << 31 : 0u);
}

inline void setDisplayRate(TReceiverState& s, unsigned rate) {
    s.SettingsWord = (s.SettingsWord & ~(3u << 29)) | ((rate & 3u) << 29);
}

}  // namespace kv::test
