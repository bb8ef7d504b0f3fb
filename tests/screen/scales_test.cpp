// Label texts and places of the four scales around the spectrum and the waterfall.
#include "screen/spectrum/scales.h"

#include <gtest/gtest.h>

#include "screen/spectrum/spectrum_grid.h"
#include "spectrum_test_support.h"

namespace kv {
namespace {

// The two locales swap the separators: German groups with '.' and marks decimals with ',', English
// the other way round, as the expected texts below show.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// The refresher's rectangles: the panel shrunk by 2, its right edge a further 4 in.
QRectF refresherRect(double x, double y, double w, double h) { return QRectF(x + 2, y + 2, w - 8, h - 4); }
// Worked out, the panels are kPanel6 (2, 8, 1202, 18), kPanel4 (2, 700, 1126, 18), kPanel5 (6, 28,
// 58, 337) and kPanel7 (6, 396, 58, 305); the label boxes checked below take their left edge,
// width and top from these.
const QRectF kPanel6 = refresherRect(0, 6, 1210, 22);
const QRectF kPanel4 = refresherRect(0, 698, 1134, 22);
const QRectF kPanel5 = refresherRect(4, 26, 66, 341);
const QRectF kPanel7 = refresherRect(4, 394, 66, 309);

// Keeps the label order, so comparing the result with a QStringList checks the count, the order
// and each text at once.
QStringList texts(const std::vector<ScaleLabel>& labels) {
    QStringList t;
    for (const auto& l : labels) t << l.text;
    return t;
}

// Decimals round half up (7,100,000.5 becomes 7,100,001 with none). Precision caps the significant
// digits: 1,234,567.89 keeps seven and becomes 1,234,568, then is padded to one decimal. A value
// that rounds to zero loses its minus sign.
TEST(ScalesFormat, GroupsRoundsAndLimitsSignificantDigits) {
    const struct {
        double v;
        int decimals, precision;
        const QLocale& locale;
        QString text;
    } cases[] = {
        {7100000.5, 1, 11, kGerman, "7.100.000,5"},
        {7100000.5, 0, 11, kEnglish, "7,100,001"},
        {1234567.89, 1, 7, kEnglish, "1,234,568.0"},
        {-0.4, 0, 7, kEnglish, "0"},
        {8.0, 1, 7, kGerman, "8,0"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatScaleNumber(c.v, c.decimals, c.precision, c.locale), c.text);
    EXPECT_TRUE(formatScaleNumber(123456789.0, 0, 7, kEnglish).contains('E'));  // more digits than allowed
}

// Each row's value is DbPerDivision lower than the one above. Values above zero get a '+' sign,
// and zero has none.
TEST(ScalesLevel, NineLabelsBesideTheHorizontalGridLines) {
    const struct {
        int topLevel, dbPerDivision;
        bool dbuv;
        QStringList texts;
    } cases[] = {
        {150, 10, false, {"-20", "-30", "-40", "-50", "-60", "-70", "-80", "-90", "-100"}},
        {150, 10, true, {"+100", "+90", "+80", "+70", "+60", "+50", "+40", "+30", "+20"}},
        {180, 5, false, {"+10", "+5", "0", "-5", "-10", "-15", "-20", "-25", "-30"}},
    };
    for (const auto& c : cases) {
        TReceiverState s;
        s.TopLevel = c.topLevel;
        s.DbPerDivision = uint8_t(c.dbPerDivision);
        // The bit 0x10 is set only for the dbuv cases, which turns the same TopLevel 150 from -20
        // into +100.
        s.OptionFlags = c.dbuv ? 0x10 : 0;
        const auto labels = levelLabels(s, kPanel5, kEnglish);
        EXPECT_EQ(texts(labels), c.texts);
        ASSERT_EQ(labels.size(), 9u);
        // Label 3 lies 120 below the panel top of 28 and spans the panel's full inner width of 58.
        EXPECT_EQ(labels[3].box, QRectF(6, 28 + 120, 58, 20));
        EXPECT_EQ(labels[3].alignment, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// A default state steps by 8 seconds per label, and the German locale gives one decimal with a
// comma.
TEST(ScalesTime, EightLabelsInSecondsFromTheNewestRow) {
    TReceiverState s;
    EXPECT_EQ(texts(timeLabels(s, kPanel7, kGerman)),
              QStringList({"8,0", "16,0", "24,0", "32,0", "40,0", "48,0", "56,0", "64,0"}));
    // With this speed and display rate each step is 510 seconds, so the eighth label reads 8 × 510
    // = 4,080.0 and sits 280 below the top of 396.
    s.WaterfallSpeed = 255;
    test::setDisplayRate(s, 3);
    const auto labels = timeLabels(s, kPanel7, kEnglish);
    EXPECT_EQ(labels.front().text, "510.0");
    EXPECT_EQ(labels.back().text, "4,080.0");
    EXPECT_EQ(labels.back().box, QRectF(6, 396 + 280, 58, 20));
}

TEST(ScalesFrequency, TopLabelsFollowTheSpanStartAndResolution) {
    TReceiverState s;
    // SpanStart counts tenths of a hertz, so 70,000,000 is shown as 7,000,000.
    s.SpanStart = 70000000;  // 7 MHz
    s.Resolution = 20.0f;
    const auto labels = topFrequencyLabels(s, kPanel6, kEnglish);
    ASSERT_EQ(labels.size(), 9u);  // the tenth slot starts right of 1042
    for (int k = 0; k < 9; ++k) {
        // Slots are 128 columns wide, starting at 17.5. At 20 Hz per column that is 2,560 Hz per
        // label.
        EXPECT_EQ(labels[size_t(k)].box, QRectF(17.5 + 128 * k, 8, 128, 18)) << k;
        EXPECT_EQ(labels[size_t(k)].text, kEnglish.toString(7000000 + 2560 * k)) << k;
        EXPECT_EQ(labels[size_t(k)].bold, std::optional<bool>(true));
        EXPECT_EQ(labels[size_t(k)].alignment, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    // A SpanEnd this large turns bold off for the top labels.
    s.SpanEnd = 1000000000;
    EXPECT_EQ(topFrequencyLabels(s, kPanel6, kEnglish)[0].bold, std::optional<bool>(false));

    // The second label's value is the start plus 128 × resolution. At 640 Hz that is 81,920 Hz,
    // which is shown in kHz. At resolution 0 only the start is shown: 1,230 tenths gives 123.
    const struct {
        float resolution;
        int spanStart;
        QString secondLabel;  // column 128
    } cases[] = {
        {2.5f, 71000005, "7,100,320.5"},
        {10.0f, 71000005, "7,101,281"},  // 7,100,000.5 + 1280, no decimals
        {640.0f, 0, "82k"},              // 81,920 Hz in kHz
        {0.0f, 1230, "123"},             // before the first resolution report
    };
    for (const auto& c : cases) {
        s.Resolution = c.resolution;
        s.SpanStart = c.spanStart;
        EXPECT_EQ(topFrequencyLabels(s, kPanel6, kEnglish)[1].text, c.secondLabel) << c.resolution;
    }
}

TEST(ScalesFrequency, FullSpanUsbMovesTheTopLabelsLeftUnderPriorityHigh) {
    TReceiverState s;
    s.Resolution = 160.0f;
    s.Demodulator = kDemodUsb;
    s.Frequency = 71000005;
    test::setPriorityHigh(s, true);
    SpectrumGrid g;
    g.RebuildGrid(s);
    const auto labels = topFrequencyLabels(s, kPanel6, kEnglish);
    ASSERT_EQ(labels.size(), 9u);  // k = 0 starts at -110.5 and is left out
    EXPECT_EQ(labels[0].box.left(), 17.5);
    // The start 7,038,560.5 rounds up to 7,038,561. Slot k = 9 adds 8 × 20,480 to that start,
    // which gives 7,202,401.
    EXPECT_EQ(labels[0].text, "7,038,561");  // 7,100,000.5 + 20480 - 81920
    EXPECT_EQ(labels[8].text, "7,202,401");  // k = 9

    test::setPriorityHigh(s, false);  // the spectrum moves instead: slots from 17.5 again, k = 0 first
    const auto low = topFrequencyLabels(s, kPanel6, kEnglish);
    // This is the high-priority k = 0 value one slot lower: 7,038,561 − 20,480.
    EXPECT_EQ(low[0].text, "7,018,081");
    EXPECT_EQ(low[0].box.left(), 17.5);
}

TEST(ScalesFrequency, BottomLabelsSitBetweenTheTopOnes) {
    TReceiverState s;
    s.SpanStart = 70000000;
    s.Resolution = 20.0f;
    auto labels = bottomFrequencyLabels(s, kPanel4, kEnglish);
    ASSERT_EQ(labels.size(), 8u);  // slot 8 starts at 1105.5, past 1016
    // Bottom slots are shifted half a slot (64 columns) to the right of the top ones, so the first
    // is at column 64: 7,000,000 + 64 × 20.
    EXPECT_EQ(labels[0].box, QRectF(81.5, 700, 128, 18));
    EXPECT_EQ(labels[0].text, "7,001,280");  // column 64
    EXPECT_EQ(labels[7].text, "7,019,200");  // column 960
    s.SpanEnd = 1000000000;
    // labels was computed before SpanEnd changed, so this checks the earlier result.
    EXPECT_EQ(labels[0].bold, std::optional<bool>(true));
    EXPECT_EQ(bottomFrequencyLabels(s, kPanel4, kEnglish)[0].bold, std::optional<bool>(true));  // not 2.5 Hz
    s.Resolution = 2.5f;
    // With the large SpanEnd, bottom labels lose bold only at the 2.5 Hz resolution.
    EXPECT_EQ(bottomFrequencyLabels(s, kPanel4, kEnglish)[0].bold, std::optional<bool>(false));

    s.Resolution = 160.0f;
    s.Demodulator = kDemodUsb;
    s.Frequency = 71000000;
    test::setPriorityHigh(s, true);
    SpectrumGrid g;
    g.RebuildGrid(s);
    labels = bottomFrequencyLabels(s, kPanel4, kEnglish);
    ASSERT_EQ(labels.size(), 8u);  // k = 0 at -46.5 is left out
    EXPECT_EQ(labels[0].box.left(), 81.5);
    EXPECT_EQ(labels[0].text, "7,048,800");  // k = 1: 7,100,000 + 20480 + 10240 - 81920
}

}  // namespace
}  // namespace kv
