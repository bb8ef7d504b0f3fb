// Line unpacking, averaging, waterfall rows, outline split and the shift under priority Low.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "screen/spectrum/spectrum_frame.h"
#include "screen/spectrum/spectrum_grid.h"
#include "screen/spectrum/spectrum_renderer.h"
#include "spectrum_test_support.h"

namespace kv {
namespace {

using test::flatLine;
using test::packLine;

TEST(SpectrumLine, UnpacksNineBitValuesAcrossWordBoundaries) {
    SpectrumValues in;
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint16_t((i * 37 + 11) % 512);
    // Values that straddle a word (3: bits 27..35) or end exactly on one (31: bits 279..287), and the last.
    in[3] = 0x1FF;
    in[31] = 0x155;
    in[1023] = 0x100;
    const auto packed = packLine(in);
    SpectrumValues out;
    unpackSpectrumLine(packed.data(), out);
    EXPECT_EQ(out, in);

    // The first word holds value 0 in bits 0-8, value 1 in 9-17, value 2 in 18-26 and the low 5 bits of 3.
    std::vector<uint8_t> raw(kPackedLineBytes, 0);
    const uint32_t w0 = 320u | 1u << 9 | 160u << 18 | 0x1Fu << 27;
    for (int b = 0; b < 4; ++b) raw[size_t(b)] = uint8_t(w0 >> (8 * b));
    raw[4] = 0x0A;  // high 4 bits of value 3: 0b1010
    unpackSpectrumLine(raw.data(), out);
    EXPECT_EQ(out[0], 320);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 160);
    EXPECT_EQ(out[3], 0x1F | 0xA << 5);
}

struct SpectrumRendererTest : ::testing::Test {
    TReceiverState state;
    WaterfallColours colours;
    SpectrumRenderer renderer{state, colours};
    RenderResult feed(const SpectrumValues& v) { return renderer.RenderSpectrumLine(packLine(v).data()); }
};

TEST_F(SpectrumRendererTest, DisplayRateThreeAveragesFourLinesAndRepaintsOnTheNext) {
    test::setDisplayRate(state, 3);
    test::setPriorityHigh(state, true);
    const uint16_t heights[] = {10, 20, 31, 40};  // sum 101: the average truncates to 25
    std::vector<RenderResult> results;
    for (int line = 0; line < 3; ++line) {
        results.push_back(feed(flatLine(heights[line])));
        EXPECT_FALSE(renderer.hasOutline()) << "line " << line;
        EXPECT_EQ(renderer.averageCount(), line + 1);
    }
    EXPECT_EQ(renderer.accumulator()[500], 10u + 20 + 31);
    results.push_back(feed(flatLine(heights[3])));
    results.push_back(feed(flatLine(7)));

    EXPECT_TRUE(results[0].repaintSpectrum);
    EXPECT_FALSE(results[1].repaintSpectrum);
    EXPECT_FALSE(results[2].repaintSpectrum);
    EXPECT_FALSE(results[3].repaintSpectrum);  // the pass itself does not repaint at a reduced rate
    EXPECT_TRUE(results[4].repaintSpectrum);   // the first line of the next group does
    ASSERT_TRUE(renderer.hasOutline());
    EXPECT_EQ(renderer.lastLine()[0], 25);
    EXPECT_EQ(renderer.lastLine()[1023], 25);
    EXPECT_EQ(renderer.accumulator()[500], 7u);  // the pass cleared the sums; line 5 started a new group
    EXPECT_EQ(renderer.averageCount(), 1);
}

TEST_F(SpectrumRendererTest, FullRateRendersAndRepaintsEveryLine) {
    test::setPriorityHigh(state, true);
    for (int line = 0; line < 3; ++line) {
        const RenderResult r = feed(flatLine(uint16_t(50 + line)));
        EXPECT_TRUE(r.repaintSpectrum);
        EXPECT_EQ(renderer.lastLine()[10], 50 + line);
        EXPECT_EQ(renderer.averageCount(), 0);
    }
}

TEST_F(SpectrumRendererTest, WaterfallSpeedSetsPassesPerRow) {
    test::setPriorityHigh(state, true);
    struct Case {
        uint8_t speed;
        std::vector<bool> rows;  // a row is written in pass i
    };
    const Case cases[] = {
        {0, {true, true, true, true}},
        {1, {true, true, true, true}},
        {3, {false, false, true, false, false, true}},
    };
    for (const Case& c : cases) {
        TReceiverState s;
        test::setPriorityHigh(s, true);
        s.WaterfallSpeed = c.speed;
        SpectrumRenderer r(s, colours);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const uint16_t h = uint16_t(100 + 40 * i);
            EXPECT_EQ(r.RenderSpectrumLine(packLine(flatLine(h)).data()).repaintWaterfall, c.rows[i])
                << "speed " << int(c.speed) << " pass " << i;
            if (c.rows[i]) {
                EXPECT_EQ(r.waterfall().pixel(512, 0), colours.lookup(h));
            }
        }
    }
    // Rows move down one per new row: after speed-1 passes of 100, 140, 180 the oldest is third from the top.
    state.WaterfallSpeed = 1;
    for (uint16_t h : {100, 140, 180}) feed(flatLine(h));
    EXPECT_EQ(renderer.waterfall().pixel(7, 0), colours.lookup(180));
    EXPECT_EQ(renderer.waterfall().pixel(7, 1), colours.lookup(140));
    EXPECT_EQ(renderer.waterfall().pixel(7, 2), colours.lookup(100));
    EXPECT_EQ(renderer.waterfall().pixel(7, 3), 0xFF000000u);
}

TEST_F(SpectrumRendererTest, WaterfallKeepsThreeHundredTwentyRowsAsItWrapsAround) {
    test::setPriorityHigh(state, true);
    state.WaterfallSpeed = 1;
    for (int i = 0; i < 700; ++i) feed(flatLine(uint16_t(i % 321)));
    for (int r = 0; r < WaterfallRing::kRows; ++r)
        ASSERT_EQ(renderer.waterfall().pixel(1023, r), colours.lookup(unsigned((699 - r) % 321)))
            << "row " << r;
}

// Columns of the outline: which path each pixel column belongs to.
std::vector<OutlineColumn::Path> paths(const SpectrumRenderer& r) {
    std::vector<OutlineColumn::Path> p;
    for (const auto& c : r.outline()) p.push_back(c.path);
    return p;
}

TEST_F(SpectrumRendererTest, PassbandSplitsTheOutline) {
    test::setPriorityHigh(state, true);
    struct Case {
        uint16_t left, right;
        int firstInside, lastInside;  // pixel columns of the inside outline, -1 for none
    };
    const Case cases[] = {
        {101, 201, 101, 201},  // vertices 101 .. 201 belong to the inside outline (both edges drawn yellow)
        {500, 500, -1, -1},    // left = right: no passband
        {600, 100, -1, -1},    // left > right (nothing reported yet looks like this too)
        {0, 0, -1, -1},       {1000, 3000, 1000, 1024},  // passband running past the right edge
    };
    for (const Case& c : cases) {
        state.PassbandLeft = c.left;
        state.PassbandRight = c.right;
        feed(flatLine(90));
        const auto p = paths(renderer);
        for (int px = 0; px <= 1024; ++px) {
            const bool inside = c.firstInside >= 0 && px >= c.firstInside && px <= c.lastInside;
            ASSERT_EQ(p[size_t(px)], inside ? OutlineColumn::Inside : OutlineColumn::Outside)
                << "passband " << c.left << ".." << c.right << " column " << px;
        }
        EXPECT_EQ(p[1025], OutlineColumn::None);
    }
}

TEST_F(SpectrumRendererTest, OutlineStepsRiseAtTheRightEdgeAndFallAtTheLeft) {
    test::setPriorityHigh(state, true);
    state.PassbandLeft = 900;
    state.PassbandRight = 950;
    SpectrumValues v = flatLine(20);
    v[100] = 200;  // a one-column peak
    v[300] = 5;    // a one-column dip
    feed(v);
    const auto& o = renderer.outline();
    struct Expect {
        int px, top, bottom;
    };
    const Expect expected[] = {
        {0, 0, 0},       // start: the base line only
        {1, 20, 0},      // the first column sits at the lower of 0 (before the line) and its height
        {2, 20, 20},     // flat from here on: a one-pixel top
        {100, 20, 20},   // left edge of the peak column: still at 20
        {101, 200, 20},  // the peak rises and falls at vertex 101: a spike from 20 to 200
        {102, 20, 20},  {300, 20, 5},  // the dip falls at its left edge
        {301, 5, 5},    {302, 20, 5},  // and rises at its right edge
        {900, 20, 0},                  // entering the passband: a line down to the base
        {950, 20, 0},                  // leaving it
        {1024, 20, 0},                 // the end of the outline
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(o[size_t(e.px)].top, e.top) << "column " << e.px;
        EXPECT_EQ(o[size_t(e.px)].strokeBottom, e.bottom) << "column " << e.px;
    }
}

TEST_F(SpectrumRendererTest, PriorityLowShiftsTheSpectrumByTheDisplayOffset) {
    // USB at 160 Hz per column: display offset 128.
    state.Resolution = 160.0f;
    state.Demodulator = kDemodUsb;
    state.WaterfallSpeed = 1;
    SpectrumGrid grid;
    grid.RebuildGrid(state);
    ASSERT_FLOAT_EQ(state.GridOrigin, -126.5f);
    SpectrumValues v = flatLine(200);
    for (size_t i = 896; i < 1024; ++i) v[i] = 300;  // columns that fall off the right edge

    test::setPriorityHigh(state, false);
    feed(v);
    const auto& o = renderer.outline();
    for (int px = 0; px < 128; ++px) ASSERT_EQ(o[size_t(px)].path, OutlineColumn::None) << px;
    EXPECT_EQ(o[128].path, OutlineColumn::Outside);  // vertex 0 of the line
    for (int px = 128; px <= 1024; ++px) ASSERT_LE(o[size_t(px)].top, 200) << px;
    EXPECT_EQ(o[1024].top, 200);  // vertex 896, the end of the outline
    const uint32_t black = 0xFF000000u;
    for (int x = 0; x < 128; ++x) ASSERT_EQ(renderer.waterfall().pixel(x, 0), black) << x;
    for (int x = 128; x < 1024; ++x) ASSERT_EQ(renderer.waterfall().pixel(x, 0), colours.lookup(200)) << x;

    // Priority High: the spectrum stays where it is (the grid moves instead).
    test::setPriorityHigh(state, true);
    feed(v);
    EXPECT_EQ(renderer.outline()[0].path, OutlineColumn::Outside);
    EXPECT_EQ(renderer.outline()[1000].top, 300);
    EXPECT_EQ(renderer.waterfall().pixel(0, 0), colours.lookup(200));
    EXPECT_EQ(renderer.waterfall().pixel(1000, 0), colours.lookup(300));
}

TEST_F(SpectrumRendererTest, OddOffsetsStayInsideThePanel) {
    test::setPriorityHigh(state, false);
    state.WaterfallSpeed = 1;
    state.PassbandLeft = 2000;
    state.PassbandRight = 60000;
    struct Case {
        float gridOrigin;
        int firstColoured;  // first waterfall pixel that shows the line, -1 for none
        int lastColoured;
    };
    const Case cases[] = {
        {1.5f + 172.0f, 0, 851},   // negative offset (LSBQ, wide): columns 172 .. 1023 land at 0 .. 851
        {1.5f - 1049.0f, -1, -1},  // beyond the right edge (DIGI, very wide): nothing shown
        {1.5f - 1024.0f, -1, -1},
        {1.5f - 1023.0f, 1023, 1023},
        {std::numeric_limits<float>::quiet_NaN(), 0, 1023},
        {std::numeric_limits<float>::infinity(), 0, 1023},
        {-1e30f, -1, -1},
    };
    for (const Case& c : cases) {
        state.GridOrigin = c.gridOrigin;
        SpectrumValues v = flatLine(250);
        feed(v);
        for (int x = 0; x < 1024; ++x) {
            const bool coloured = c.firstColoured >= 0 && x >= c.firstColoured && x <= c.lastColoured;
            ASSERT_EQ(renderer.waterfall().pixel(x, 0), coloured ? colours.lookup(250) : 0xFF000000u)
                << "origin " << c.gridOrigin << " x " << x;
        }
        for (const auto& col : renderer.outline()) ASSERT_LE(col.top, 250);
    }
}

TEST(SpectrumFrame, StatusWordSetsAgcLineAndTogglesTheAntennaIndicator) {
    TReceiverState state;
    WaterfallColours colours;
    SpectrumRenderer renderer(state, colours);
    std::vector<uint8_t> body(3700, 0);
    struct Case {
        uint32_t status;
        bool checked;  // RBAnt before the frame
        int agcLine;
        std::optional<AntennaChange> change;
    };
    const Case cases[] = {
        {0x80000000u | 123, false, 123, AntennaChange{true, kWifiColourExternalAntenna}},
        {0x80000000u | 123, true, 123, std::nullopt},
        {0x7FFFFE00u | 511, true, 511, AntennaChange{false, kWifiColourInternalAntenna}},  // 320+ stored
        {0x00000140u, false, 320, std::nullopt},
    };
    for (const Case& c : cases) {
        for (int b = 0; b < 4; ++b) body[3696 + size_t(b)] = uint8_t(c.status >> (8 * b));
        const SpectrumFrameOutcome out = handleSpectrumFrame(body, c.checked, state, renderer);
        EXPECT_TRUE(out.handled);
        EXPECT_EQ(state.AgcLine, c.agcLine);
        EXPECT_EQ(out.antenna, c.change) << std::hex << c.status;
    }
    // A body too short for the spectrum block is left alone.
    state.AgcLine = 7;
    const SpectrumFrameOutcome out = handleSpectrumFrame(std::span(body).first(3699), false, state, renderer);
    EXPECT_FALSE(out.handled);
    EXPECT_EQ(state.AgcLine, 7);
}

TEST(SpectrumFrame, LineFromTheBodyReachesTheRenderer) {
    TReceiverState state;
    test::setPriorityHigh(state, true);
    WaterfallColours colours;
    SpectrumRenderer renderer(state, colours);
    std::vector<uint8_t> body(3700, 0);
    SpectrumValues v = flatLine(0);
    v[0] = 17;
    v[1023] = 301;
    const auto packed = packLine(v);
    std::copy(packed.begin(), packed.end(), body.begin() + 2544);
    handleSpectrumFrame(body, false, state, renderer);
    EXPECT_EQ(renderer.lastLine()[0], 17);
    EXPECT_EQ(renderer.lastLine()[1023], 301);
}

}  // namespace
}  // namespace kv
