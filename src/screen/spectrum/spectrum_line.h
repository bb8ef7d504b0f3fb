// One spectrum line as the receiver sends it: 1024 nine-bit pixel heights packed without gaps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv {

inline constexpr int kSpectrumColumns = 1024;  // columns of a line, of the spectrum and of the waterfall
inline constexpr int kSpectrumHeight = 320;    // pixel heights 0 (bottom) .. 320 (top)
inline constexpr size_t kPackedLineBytes = 1152;

using SpectrumValues = std::array<uint16_t, kSpectrumColumns>;

// Value i occupies bits 9i .. 9i+8 of the bit string formed by the packed little-endian 32-bit words,
// least significant bit first. `packed` must hold kPackedLineBytes bytes.
void unpackSpectrumLine(const uint8_t* packed, SpectrumValues& out);

}  // namespace kv
