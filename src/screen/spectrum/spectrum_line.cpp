#include "screen/spectrum/spectrum_line.h"

namespace kv {

void unpackSpectrumLine(const uint8_t* packed, SpectrumValues& out) {
    // Little-endian words laid end to end make the bit string byte order: value i starts at bit 9i,
    // so it lies in the two bytes from 9i / 8 on (its bit offset within the first is at most 7).
    for (int i = 0; i < kSpectrumColumns; ++i) {
        const unsigned bit = 9u * unsigned(i);
        const unsigned byte = bit >> 3;
        const unsigned pair = unsigned(packed[byte]) | unsigned(packed[byte + 1]) << 8;
        out[size_t(i)] = uint16_t((pair >> (bit & 7u)) & 0x1FFu);
    }
}

}  // namespace kv
