// Colours of the waterfall: a height runs from blue through cyan, green and yellow to red, scaled by the
// contrast that the two track bars TBWFL (low) and TBWFH (high) set.
#pragma once

#include <array>
#include <cstdint>

namespace kv {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

class WaterfallColours {
  public:
    static constexpr int kDefaultLow = 5;    // TBWFL start value
    static constexpr int kDefaultHigh = 70;  // TBWFH start value
    static constexpr int kTableSize = 512;   // every 9-bit height

    WaterfallColours();

    // Colour of height v at full contrast. Heights above 320 take the colour of 320, negative ones of 0.
    static Rgb fullColour(int v);
    // Colour of height v under the contrast lo/hi: each component of fullColour(v) times the factor
    // f = 0 when v / 2 <= lo, else min(1, (v / 2 - lo) / (hi - lo)), truncated. A high value at or below
    // the low one gives a hard step (f = 1 above lo).
    static Rgb colour(int v, int lo, int hi);
    // The same as a pixel value of an RGB32 image (0xFFrrggbb).
    static uint32_t pixel(int v, int lo, int hi);

    // Rebuilds the lookup table when the track bars moved.
    void setContrast(int lo, int hi);
    int low() const { return lo_; }
    int high() const { return hi_; }
    uint32_t lookup(unsigned v) const { return table_[v < unsigned(kTableSize) ? v : kTableSize - 1]; }

  private:
    void rebuild();
    int lo_ = kDefaultLow;
    int hi_ = kDefaultHigh;
    std::array<uint32_t, kTableSize> table_{};
};

}  // namespace kv
