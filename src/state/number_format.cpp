#include "state/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv {

NumberFormat::NumberFormat(const QLocale& locale)
    : decimal_(locale.decimalPoint()), group_(locale.groupSeparator()) {}

QString NumberFormat::fixed(double v, int decimals, int precision) const {
    if (!std::isfinite(v)) return QString();
    decimals = std::clamp(decimals, 0, 18);
    precision = std::clamp(precision, 1, 18);
    const bool negative = v < 0;
    const double a = std::fabs(v);

    // Decimals that fit within the significant digits: round to `precision` digits first to learn how many
    // integer digits the rounded value has.
    int shown = decimals;
    if (a != 0) {
        char e[64];
        std::snprintf(e, sizeof e, "%.*e", precision - 1, a);
        const char* x = std::strchr(e, 'e');
        const int exponent = x ? std::atoi(x + 1) : 0;
        shown = std::clamp(precision - (exponent + 1), 0, decimals);
    }
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", shown, a);
    QString digits = QString::fromLatin1(buf);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    QString fracPart = digits.section(QLatin1Char('.'), 1, 1);
    fracPart = fracPart.leftJustified(decimals, QLatin1Char('0'));

    QString out;
    out.reserve(intPart.size() + intPart.size() / 3 * group_.size() + decimals + 2);
    for (int i = 0; i < intPart.size(); ++i) {
        if (i > 0 && (intPart.size() - i) % 3 == 0) out += group_;
        out += intPart[i];
    }
    if (decimals > 0) out += decimal_ + fracPart;
    // A value that rounds to zero carries no minus sign.
    const bool allZero =
        std::all_of(buf, buf + std::strlen(buf), [](char c) { return c == '0' || c == '.'; });
    if (negative && !allZero) out.prepend(QLatin1Char('-'));
    return out;
}

}  // namespace kv
