#include "state/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kv {
namespace {

// A locale that groups with "." and marks decimals with ",".
const NumberFormat kDe{QLocale(QLocale::German, QLocale::Germany)};

struct FixedCase {
    double v;
    int decimals;
    int precision;
    const char* expected;
};

TEST(NumberFormatTest, FixedPointWithGroupingAndSignificantDigits) {
    const FixedCase cases[] = {
        {0, 0, 7, "0"},
        {0, 1, 7, "0,0"},
        {7, 0, 7, "7"},
        {999, 0, 7, "999"},
        {1000, 0, 7, "1.000"},
        {9975, 0, 7, "9.975"},
        {1234567, 0, 7, "1.234.567"},
        {71000005, 0, 11, "71.000.005"},
        {7100000.5, 1, 11, "7.100.000,5"},
        {0.6405, 2, 7, "0,64"},
        {0.4, 1, 7, "0,4"},
        {12.5, 1, 7, "12,5"},
        // Only 7 significant digits: the rest is rounded away and shown as zeros.
        {1234567.89, 2, 7, "1.234.568,00"},
        {123456.78, 2, 7, "123.456,80"},
        {99999.99, 2, 7, "99.999,99"},
        {9999999.6, 0, 7, "10.000.000"},
        // More integer digits than the precision: shown in full, never in exponent form.
        {100000000, 0, 7, "100.000.000"},
        {10000000, 1, 7, "10.000.000,0"},
        {-2147483648.0, 0, 11, "-2.147.483.648"},
        {-1500, 0, 7, "-1.500"},
        {-0.04, 1, 7, "0,0"},  // rounds to zero: no minus sign
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kDe.fixed(c.v, c.decimals, c.precision).toStdString(), c.expected)
            << c.v << " d=" << c.decimals << " p=" << c.precision;
    }
}

TEST(NumberFormatTest, NonFiniteValuesGiveNoText) {
    EXPECT_TRUE(kDe.N(std::numeric_limits<double>::quiet_NaN(), 1).isEmpty());
    EXPECT_TRUE(kDe.N(std::numeric_limits<double>::infinity(), 0).isEmpty());
}

TEST(NumberFormatTest, MarksComeFromTheLocale) {
    const NumberFormat c{QLocale::c()};
    EXPECT_EQ(c.N(1234.5, 1), QStringLiteral("1,234.5"));
    EXPECT_EQ(kDe.N(1234.5, 1), QStringLiteral("1.234,5"));
    EXPECT_EQ(NumberFormat::I(-12345), QStringLiteral("-12345"));  // no grouping
}

TEST(NumberFormatTest, SignGoesInFrontOfTheMagnitude) {
    EXPECT_EQ(signedText(QStringLiteral("12"), -12), QStringLiteral("-12"));
    EXPECT_EQ(signedText(QStringLiteral("12"), 12), QStringLiteral("+12"));
    EXPECT_EQ(signedText(QStringLiteral("0"), 0), QStringLiteral("0"));
}

}  // namespace
}  // namespace kv
