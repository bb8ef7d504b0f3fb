// The 44-byte header of the recordings: RIFF/WAVE, PCM, 2 channels, 40960 Hz, 16 bit, little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv::wav {

inline constexpr size_t kHeaderSize = 44;
inline constexpr size_t kRiffSizeOffset = 4;
inline constexpr size_t kDataSizeOffset = 40;
inline constexpr uint32_t kRate = 40960;
inline constexpr uint16_t kChannels = 2;
inline constexpr uint16_t kBits = 16;
inline constexpr uint16_t kBlockAlign = kChannels * kBits / 8;  // 4
inline constexpr uint32_t kByteRate = kRate * kBlockAlign;      // 163840

inline void putLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void putLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Header of a file holding `dataBytes` bytes of audio after it (RIFF size = dataBytes + 36).
inline std::array<uint8_t, kHeaderSize> header(uint32_t dataBytes) {
    std::array<uint8_t, kHeaderSize> h{'R', 'I', 'F', 'F', 0,   0,   0,   0,
                                       'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    putLe32(&h[kRiffSizeOffset], dataBytes + 36);
    putLe32(&h[16], 16);  // fmt chunk size
    putLe16(&h[20], 1);   // PCM
    putLe16(&h[22], kChannels);
    putLe32(&h[24], kRate);
    putLe32(&h[28], kByteRate);
    putLe16(&h[32], kBlockAlign);
    putLe16(&h[34], kBits);
    h[36] = 'd';
    h[37] = 'a';
    h[38] = 't';
    h[39] = 'a';
    putLe32(&h[kDataSizeOffset], dataBytes);
    return h;
}

}  // namespace kv::wav
