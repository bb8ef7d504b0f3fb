/*
 * Builds one slideshow picture as a complete 24-bit BMP file in memory: a 54-byte header (the
 * 14-byte file header and the 40-byte info header), then the pixel rows. The same seed and index
 * always give the same bytes.
 */
#include "sim/slide_picture.h"

#include <algorithm>
#include <cmath>

namespace kv::sim {

namespace {
void le16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void le32(std::vector<uint8_t>& b, uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}
}  // namespace

std::vector<uint8_t> makeSlidePicture(uint32_t seed, int index) {
    const int w = kSlideWidth, h = kSlideHeight;
    // Rows are padded to a multiple of 4 bytes. At 64 pixels a row is 192 bytes with no padding,
    // so 48 rows make 9216 pixel bytes and a 9270-byte file.
    const uint32_t rowBytes = uint32_t(w * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * uint32_t(h);
    std::vector<uint8_t> b;
    b.reserve(54 + pixelBytes);
    b.push_back('B');
    b.push_back('M');
    le32(b, 54 + pixelBytes);
    le32(b, 0);
    le32(b, 54);
    le32(b, 40);
    le32(b, uint32_t(w));
    le32(b, uint32_t(h));
    le16(b, 1);
    le16(b, 24);
    le32(b, 0);
    le32(b, pixelBytes);
    le32(b, 2835);
    le32(b, 2835);
    le32(b, 0);
    le32(b, 0);
    // A colour gradient with a few rings whose centre moves from picture to picture.
    double hue = double((seed + uint32_t(index) * 53u) % 360) * M_PI / 180.0;
    // (seed >> 3) % 7 picks one of seven positions from 0.3 to 0.7 of the width, and index % 5 one
    // of five over the same share of the height.
    double cx = w * (0.3 + 0.4 * ((seed >> 3) % 7) / 6.0), cy = h * (0.3 + 0.4 * (index % 5) / 4.0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double r = std::hypot(x - cx, y - cy);
            double ring = 0.5 + 0.5 * std::cos(r * 0.6);
            double t = double(x + y) / double(w + h);
            auto channel = [&](double phase) {
                return uint8_t(std::clamp(
                    127.5 + 127.5 * std::cos(hue + phase + t * 2.0) * (0.4 + 0.6 * ring), 0.0, 255.0));
            };
            b.push_back(channel(0.0));
            b.push_back(channel(2.094));
            b.push_back(channel(4.189));
        }
        for (uint32_t pad = uint32_t(w * 3); pad < rowBytes; ++pad) b.push_back(0);
    }
    return b;
}

}  // namespace kv::sim
