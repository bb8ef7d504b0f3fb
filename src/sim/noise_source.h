// Pseudo-random values for the simulated noise (xorshift64*): a few shifts per draw and the multiply
// outside the chain from one draw to the next, so thousands of draws a frame stay cheap. Not for
// anything that needs good randomness.
#pragma once

#include <cstdint>

namespace kv::sim {

class NoiseSource {
  public:
    explicit NoiseSource(uint64_t seed) : x_(seed * 0x9E3779B97F4A7C15ull | 1u) {}
    uint64_t next() {
        x_ ^= x_ >> 12;
        x_ ^= x_ << 25;
        x_ ^= x_ >> 27;
        return x_ * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in -1..1.
    double uniform() { return double(int64_t(next())) * 0x1p-63; }

  private:
    uint64_t x_;
};

}  // namespace kv::sim
