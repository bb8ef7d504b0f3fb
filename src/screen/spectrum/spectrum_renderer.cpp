#include "screen/spectrum/spectrum_renderer.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
// Far beyond any offset the grid computes; keeps the integer conversions below defined for any value.
constexpr float kShiftLimit = 4096.0f;
}  // namespace

float spectrumShift(const TReceiverState& s) {
    if (s.SpectrumPriorityHigh()) return 0.0f;
    const float offset = 1.5f - s.GridOrigin;
    if (!std::isfinite(offset)) return 0.0f;
    return std::clamp(offset, -kShiftLimit, kShiftLimit);
}

SpectrumRenderer::SpectrumRenderer(const TReceiverState& state, const WaterfallColours& colours)
    : state_(state), colours_(colours) {}

RenderResult SpectrumRenderer::RenderSpectrumLine(const uint8_t* packed) {
    SpectrumValues values;
    unpackSpectrumLine(packed, values);
    return renderValues(values);
}

RenderResult SpectrumRenderer::renderValues(const SpectrumValues& values) {
    RenderResult result;
    ++averageCount_;
    const int k = state_.SpectrumDisplayRate();
    if (averageCount_ <= k) {
        // Lines of a display-rate group only add up; the group's last line draws their average.
        for (int i = 0; i < kSpectrumColumns; ++i) accumulator_[size_t(i)] += values[size_t(i)];
        result.repaintSpectrum = averageCount_ == 1;
        return result;
    }
    result.repaintWaterfall = renderPass(values);
    result.repaintSpectrum = averageCount_ == 1;
    averageCount_ = 0;
    return result;
}

bool SpectrumRenderer::renderPass(const SpectrumValues& values) {
    ++rowCounter_;
    uint32_t* row = nullptr;
    if (rowCounter_ >= int(state_.WaterfallSpeed)) {
        rowCounter_ = 0;
        row = ring_.beginRow();  // cleared to black: under priority Low the columns left of the shift stay so
    }

    const bool high = state_.SpectrumPriorityHigh();
    const float offset = spectrumShift(state_);
    // Under priority Low the columns that would fall beyond the right edge are not drawn; a negative
    // shift still reads no more than the 1024 values of the line.
    int n = kSpectrumColumns;
    if (!high)
        n = int(std::clamp(std::trunc(float(kSpectrumColumns) - offset), 0.0f, float(kSpectrumColumns)));

    const unsigned count = unsigned(averageCount_);
    averaged_.fill(0);
    for (int i = 0; i < n; ++i) {
        const unsigned v = (values[size_t(i)] + accumulator_[size_t(i)]) / count;
        averaged_[size_t(i)] = uint16_t(v);
    }
    if (row) {
        if (high) {
            for (int i = 0; i < n; ++i) row[i] = colours_.lookup(averaged_[size_t(i)]);
        } else {
            for (int i = 0; i < n; ++i) {
                const int x = int(std::trunc(float(i) + offset));
                if (x >= 0 && x < WaterfallRing::kWidth) row[x] = colours_.lookup(averaged_[size_t(i)]);
            }
        }
        ring_.commitRow();
        if (gapPending_) ring_.markHole();
        gapPending_ = false;
    }
    accumulator_.fill(0);

    // A vertex at x lands on pixel column floor(x); vertex j of the outline sits at x = j + 0.5 + offset.
    buildOutline(n, int(std::floor(0.5f + offset)));
    hasOutline_ = true;
    return row != nullptr;
}

void SpectrumRenderer::buildOutline(int n, int shift) {
    // Column i of the line spans from vertex i to vertex i + 1 at the lower of its own and the previous
    // column's height; the path rises at the right edge of a column and falls at its left edge. So the
    // stroke at vertex j reaches from the lowest of the heights j-2, j-1, j up to height j-1, and the
    // fill lies below it. Where the outline enters or leaves the passband, and at its end, a vertical line
    // runs down to the base.
    outline_.fill(OutlineColumn{});
    const auto v = [this](int i) -> int { return i < 0 ? 0 : averaged_[size_t(i)]; };
    const auto put = [this, shift](int j, OutlineColumn::Path path, int top, int bottom) {
        const int px = j + shift;
        if (px < 0 || px >= kPanelWidth) return;
        outline_[size_t(px)] = OutlineColumn{path, int16_t(top), int16_t(bottom)};
    };
    const int left = state_.PassbandLeft;
    const int right = state_.PassbandRight;
    bool inside = false;
    bool entered = false;
    for (int j = 0; j <= n; ++j) {
        const int top = v(j - 1);
        if (j == n) {
            put(j, inside ? OutlineColumn::Inside : OutlineColumn::Outside, top, 0);
        } else if (!inside && j == left && left < right) {
            inside = entered = true;
            put(j, OutlineColumn::Inside, top, 0);
        } else if (inside && j == right) {
            inside = false;
            put(j, OutlineColumn::Inside, top, 0);
        } else {
            const int bottom = std::min({v(j - 2), top, v(j)});
            put(j, inside ? OutlineColumn::Inside : OutlineColumn::Outside, top, bottom);
        }
    }
    // A passband that starts beyond the drawn columns: the outside outline's base line reaches to it.
    if (!entered && left > n) {
        const int last = std::min(left, kPanelWidth - 1 - shift);
        for (int j = n + 1; j <= last; ++j) put(j, OutlineColumn::Outside, 0, 0);
    }
}

}  // namespace kv
