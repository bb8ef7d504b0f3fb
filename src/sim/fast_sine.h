// Sine of a phase counted in whole turns, from a table with linear interpolation: the synthesised
// programmes add many sines per sample, and the table keeps the simulator light. The error stays below
// 1e-6, far under the 16-bit output's resolution.
#pragma once

#include <array>
#include <cmath>

namespace kv::sim {

constexpr double kTwoPi = 6.283185307179586;

inline double sinTurns(double turns) {
    constexpr int kSize = 4096;
    static const std::array<float, kSize + 1> table = [] {
        std::array<float, kSize + 1> t{};
        for (int i = 0; i <= kSize; ++i) t[size_t(i)] = float(std::sin(kTwoPi * i / kSize));
        return t;
    }();
    const double x = (turns - std::floor(turns)) * kSize;
    const int i = int(x);
    const double r = x - i;
    return table[size_t(i)] + (table[size_t(i) + 1] - table[size_t(i)]) * r;
}

}  // namespace kv::sim
