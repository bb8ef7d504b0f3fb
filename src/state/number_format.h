// Number texts of the main screen's value fields: fixed point with digit grouping, limited to a number of
// significant digits, and plain integers. The decimal and grouping marks come from a locale (the system's
// by default).
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

namespace kv {

class NumberFormat {
  public:
    explicit NumberFormat(const QLocale& locale = QLocale::system());

    // v with grouping and `decimals` decimals, rounded to at most 7 significant digits.
    QString N(double v, int decimals) const { return fixed(v, decimals, 7); }
    // The same with at most 11 significant digits.
    QString N11(double v, int decimals) const { return fixed(v, decimals, 11); }
    // Plain decimal integer, no grouping.
    static QString I(int64_t v) { return QString::number(v); }

    // Fixed point with grouping, rounded to `precision` significant digits; digits beyond the precision are
    // shown as zeros. A value with more integer digits than the precision is shown in full (never in
    // exponent form). Non-finite values give an empty text.
    QString fixed(double v, int decimals, int precision) const;

    const QString& decimalMark() const { return decimal_; }
    const QString& groupMark() const { return group_; }

  private:
    QString decimal_;
    QString group_;
};

// The sign character of a signed value: "+" above zero, "-" below, nothing at zero.
inline QString signOf(int64_t v) {
    return v > 0 ? QStringLiteral("+") : v < 0 ? QStringLiteral("-") : QString();
}

// A magnitude followed by its sign, as the right-to-left field shows it: the sign in front of the digits.
inline QString signedText(const QString& magnitude, int64_t v) { return signOf(v) + magnitude; }

}  // namespace kv
