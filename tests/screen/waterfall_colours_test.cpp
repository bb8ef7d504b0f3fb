// Colours of the waterfall rows.
#include "screen/spectrum/waterfall_colours.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Each 80-height band ramps one component while the others hold: 40 gives 127 (255 × 40 / 80,
// truncated), and from 320 up the colour stays red.
TEST(WaterfallColours, FullContrastRunsFromBlueToRed) {
    const struct {
        int v;
        Rgb rgb;
    } cases[] = {
        {0, {0, 0, 255}},   {40, {0, 127, 255}}, {80, {0, 255, 255}},  {81, {0, 255, 251}},
        {160, {0, 255, 0}}, {161, {0, 255, 0}},  {240, {251, 255, 0}}, {241, {255, 251, 0}},
        {320, {255, 0, 0}}, {321, {255, 0, 0}},  {511, {255, 0, 0}},  // beyond the panel: red
    };
    for (const auto& c : cases) EXPECT_EQ(WaterfallColours::fullColour(c.v), c.rgb) << "height " << c.v;
}

// The cases fit a factor of (v / 2 − low) / (high − low) with the half truncated: 75 gives (37 −
// 5) / 65 = 32/65, 12 gives 1/65, and 140 reaches 65/65.
TEST(WaterfallColours, ContrastScalesTheColourBetweenLowAndHigh) {
    // TBWFL 5, TBWFH 70: up to 2 x 5 + 1 black, from 2 x 70 full colour, between a linear factor.
    const struct {
        int v;
        Rgb rgb;
    } cases[] = {
        {10, {0, 0, 0}},     {11, {0, 0, 0}},     {12, {0, 0, 3}},  // factor 1/65 of (0, 38, 255)
        {75, {0, 117, 125}},                                        // factor 32/65 of (0, 239, 255)
        {139, {0, 251, 64}},                                        // factor 64/65 of (0, 255, 66)
        {140, {0, 255, 63}}, {300, {255, 63, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(WaterfallColours::colour(c.v, 5, 70), c.rgb) << "height " << c.v;
}

// With high at or below low there is no ramp: 2 × low + 1 halves to low and is black, while 2 ×
// low + 2 halves to low + 1 and takes full colour; pixel() still sets the alpha byte to 0xFF.
TEST(WaterfallColours, HighAtOrBelowLowGivesAHardStepInsteadOfNegativeColours) {
    for (const auto& [lo, hi] : {std::pair{40, 40}, std::pair{100, 20}, std::pair{159, 1}}) {
        EXPECT_EQ(WaterfallColours::colour(2 * lo + 1, lo, hi), Rgb{}) << lo << "/" << hi;
        EXPECT_EQ(WaterfallColours::colour(2 * lo + 2, lo, hi), WaterfallColours::fullColour(2 * lo + 2))
            << lo;
        EXPECT_EQ(WaterfallColours::pixel(320, lo, hi) >> 24, 0xFFu);
    }
}

// A fresh table matches pixel() at 5 / 70, setContrast rebuilds it for new bar values, and at 0 /
// 160 height 320 is opaque red.
TEST(WaterfallColours, LookupTableFollowsTheTrackBars) {
    WaterfallColours table;
    for (int v : {0, 11, 12, 75, 140, 320, 511})
        EXPECT_EQ(table.lookup(unsigned(v)), WaterfallColours::pixel(v, 5, 70));
    table.setContrast(0, 160);
    EXPECT_EQ(table.low(), 0);
    EXPECT_EQ(table.high(), 160);
    for (int v : {0, 2, 75, 319, 320, 511})
        EXPECT_EQ(table.lookup(unsigned(v)), WaterfallColours::pixel(v, 0, 160));
    EXPECT_EQ(table.lookup(320), 0xFFFF0000u);
    EXPECT_EQ(table.lookup(100000), table.lookup(511));  // anything out of range reads the last entry
}

}  // namespace
}  // namespace kv
