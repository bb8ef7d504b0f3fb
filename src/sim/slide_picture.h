// Small slideshow pictures the DAB programmes carry: uncompressed 24-bit BMP images.
#pragma once

#include <cstdint>
#include <vector>

namespace kv::sim {

inline constexpr int kSlideWidth = 64;
inline constexpr int kSlideHeight = 48;

std::vector<uint8_t> makeSlidePicture(uint32_t seed, int index);

}  // namespace kv::sim
