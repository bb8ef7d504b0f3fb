// Display offset, grid lines and ticks, the notch region and the RF threshold line.
#include <gtest/gtest.h>

#include "screen/spectrum/spectrum_grid.h"
#include "spectrum_test_support.h"

namespace kv {
namespace {

std::vector<float> steps(float first, float last, float step) {
    std::vector<float> v;
    for (float x = first; x <= last; x += step) v.push_back(x);
    return v;
}

TEST(GridOffset, DependsOnTheDemodulatorAtFullSpanOnly) {
    struct Case {
        int demod;
        int bandwidth;
        int audioResolution;
        int frequency;
        float offset;
    };
    const Case cases[] = {
        {kDemodSync, 0, 4, 0, 112},
        {kDemodDsb, 0, 8, 0, 96},
        {kDemodDsb, 0, 0, 0, 64},
        {kDemodLsb, 0, 4, 0, 96},
        {kDemodLsb, 0, 8, 0, 64},
        {kDemodLsb, 0, 2, 0, 0},
        {kDemodUsb, 0, 0, 0, 128},
        {kDemodCw, 0, 0, 0, 128},
        {kDemodSbcw, 0, 4, 100000000, 128},
        {kDemodSbcw, 0, 4, 99999999, 96},
        {kDemodFmN, 5999, 0, 0, 16},
        {kDemodDsbq, 6000, 0, 0, 32},
        {kDemodAmE, 11999, 0, 0, 32},
        {kDemodFmN, 12000, 0, 0, 64},
        {kDemodUsbq, 2999, 0, 0, 8 + 9},
        {kDemodUsbq, 3000, 0, 0, 16 + 9},
        {kDemodUsbq, 9600, 0, 0, 32 + 30},
        {kDemodLsbq, 65000, 0, 0, 32 - 203},
        {kDemodDigi, 3000, 0, 0, 48},
        {kDemodDigi, 100, 0, 0, 1.6f},
        {kDemodEusb, 0, 0, 0, 0},
        {kDemodFmW, 0, 0, 0, 0},
        {12, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TReceiverState s;
        s.Resolution = 160.0f;
        s.Demodulator = uint8_t(c.demod);
        s.Bandwidth = uint16_t(c.bandwidth);
        s.AudioResolution = uint8_t(c.audioResolution);
        s.Frequency = c.frequency;
        EXPECT_FLOAT_EQ(displayOffset(s), c.offset)
            << "demodulator " << c.demod << " bandwidth " << c.bandwidth;
        s.Resolution = 20.0f;
        EXPECT_EQ(displayOffset(s), 0.0f);
    }
}

TEST(GridLines, ResolutionTwentyPutsLinesEverySixtyFourPixels) {
    for (bool high : {true, false}) {
        TReceiverState s;
        s.Resolution = 20.0f;
        s.Demodulator = kDemodUsb;
        test::setPriorityHigh(s, high);
        SpectrumGrid g;
        g.RebuildGrid(s);
        EXPECT_FLOAT_EQ(s.GridOrigin, 1.5f);
        EXPECT_EQ(g.verticalLines(), steps(65.5f, 961.5f, 64));  // 1.5 and 1025.5 are left out
        EXPECT_EQ(g.topTicks(), steps(1.5f, 1025.5f, 128));
        EXPECT_EQ(g.midTicks(), steps(65.5f, 961.5f, 128));
    }
}

TEST(GridLines, FullSpanUsbMovesTheGridUnderPriorityHighOnly) {
    TReceiverState s;
    s.Resolution = 160.0f;
    s.Demodulator = kDemodUsb;
    test::setPriorityHigh(s, true);
    SpectrumGrid g;
    g.RebuildGrid(s);
    EXPECT_FLOAT_EQ(s.GridOrigin, -126.5f);
    // x = 64 a - 126.5: the same columns as at offset 0 (128 is two divisions), with one more mid tick
    // off the strip's left edge.
    EXPECT_EQ(g.verticalLines(), steps(65.5f, 961.5f, 64));
    EXPECT_EQ(g.topTicks(), steps(1.5f, 1025.5f, 128));
    std::vector<float> mid{-62.5f};
    for (float x : steps(65.5f, 961.5f, 128)) mid.push_back(x);
    EXPECT_EQ(g.midTicks(), mid);

    // A shift that is not a multiple of 64 shows the move: DIGI at 3000 Hz, offset 48.
    s.Demodulator = kDemodDigi;
    s.Bandwidth = 3000;
    g.RebuildGrid(s);
    EXPECT_FLOAT_EQ(s.GridOrigin, -46.5f);
    EXPECT_EQ(g.verticalLines().front(), 17.5f);
    EXPECT_EQ(g.verticalLines().back(), 977.5f);
    test::setPriorityHigh(s, false);  // the spectrum moves instead; the grid stays
    g.RebuildGrid(s);
    EXPECT_FLOAT_EQ(s.GridOrigin, -46.5f);
    EXPECT_EQ(g.verticalLines().front(), 65.5f);
}

TEST(GridNotch, RegionFollowsTheNotchColumnsAndTheShift) {
    TReceiverState s;
    s.NotchLeft = 300;
    s.NotchRight = 340;
    s.Resolution = 160.0f;
    s.Demodulator = kDemodUsb;
    SpectrumGrid g;
    EXPECT_FALSE(g.hasNotch());
    test::setPriorityHigh(s, true);
    g.RebuildGrid(s);
    EXPECT_TRUE(g.hasNotch());
    EXPECT_FLOAT_EQ(g.notchLeft(), 300.5f);
    EXPECT_FLOAT_EQ(g.notchRight(), 340.5f);
    test::setPriorityHigh(s, false);
    g.RebuildNotch(s);
    EXPECT_FLOAT_EQ(g.notchLeft(), 428.5f);
    EXPECT_FLOAT_EQ(g.notchRight(), 468.5f);
}

TEST(GridThreshold, LineHeightFromThresholdTopLevelAndScale) {
    struct Case {
        int dbPerDivision, topLevel, threshold;
        bool dbuv;
        int height;
    };
    const Case cases[] = {
        {10, 150, 160, false, 160},  // -60 dBm under -20 dBm at the top: the middle of the panel
        {10, 150, 160, true, 160 - 52},
        {10, 150, 0, true, 0},       // threshold off: no unit correction, clamped to 0
        {10, 150, 400, false, 319},  // clamped below the top edge
        {10, 255, 20, false, 0},     // below the bottom edge
        {5, 150, 160, false, 0},     // 4 x 240 - 1280 + 320 = 0
        {1, 150, 160, false, 0},     // 1 or 0 dB per division: no line
        {0, 150, 160, false, 0},
        {40, 150, 160, false, 319},  // 20 div 40 = 0: the formula gives 320
    };
    for (const Case& c : cases) {
        TReceiverState s;
        s.DbPerDivision = uint8_t(c.dbPerDivision);
        s.TopLevel = c.topLevel;
        s.RfThreshold = uint16_t(c.threshold);
        s.OptionFlags = c.dbuv ? 0x10 : 0;
        s.ThresholdLine = 77;
        UpdateThresholdLine(s);
        EXPECT_EQ(s.ThresholdLine, c.height) << c.dbPerDivision << " " << c.topLevel << " " << c.threshold;
    }
}

}  // namespace
}  // namespace kv
