/*
 * Turns receiver state into positioned label texts for the four scales around the spectrum and
 * waterfall, then paints them. Each label builder returns a vector of ScaleLabel boxes in form
 * coordinates, and formatScaleNumber does all of their number formatting. drawScaleLabels writes
 * those boxes with the painter's current font and changes only its weight. drawScale picks the
 * builder from the panel's Tag.
 */
#include "screen/spectrum/scales.h"

#include <QPainter>
#include <cmath>

namespace kv {

namespace {

// Frequency slots step 128 px apart and 128 spectrum columns apart, one pixel per column.
constexpr double kSlotWidth = 128;
constexpr double kRowHeight = 20;
constexpr double kRowPitch = 40;
// Significant digits for plain frequencies; kKiloPrecision serves the k-suffixed labels and the
// level and time numbers.
constexpr int kFrequencyPrecision = 11;
constexpr int kKiloPrecision = 7;

// One 20 px box per 40 px row, right aligned; row 2 spans r.top + 80 to + 100, and bold stays
// empty, so the painter's weight is kept.
ScaleLabel rowLabel(const QRectF& r, int row, QString text) {
    return {QRectF(r.left(), r.top() + kRowPitch * row, r.width(), kRowHeight), std::move(text),
            Qt::AlignRight | Qt::AlignVCenter, std::nullopt};
}

std::vector<ScaleLabel> frequencyLabels(const TReceiverState& s, const QRectF& r, const QLocale& locale,
                                        bool top) {
    const bool high = s.SpectrumPriorityHigh();
    // Above: slots from column 0, shown with a left edge in (16, 1042). Below: from column 64, in (0, 1016).
    const double start =
        r.left() + (top ? (high ? s.GridOrigin + 14.0 : 15.5) : (high ? s.GridOrigin + 78.0 : 79.5));
    const double minLeft = top ? 16 : 0;
    const double maxLeft = top ? 1042 : 1016;
    const int count = top ? 10 : 9;
    const bool regular = top ? s.SpanEnd >= 1000000000 : (s.SpanEnd >= 1000000000 && s.Resolution == 2.5f);
    std::vector<ScaleLabel> labels;
    for (int k = 0; k < count; ++k) {
        const double left = start + kSlotWidth * k;
        // A slot is kept only if its left edge lies strictly inside the range: with the top start
        // 17.5, k = 8 lands at 1041.5 and stays, while k = 9 at 1169.5 is dropped.
        if (!(left > minLeft && left < maxLeft)) continue;
        const int column = 128 * k + (top ? 0 : 64);
        labels.push_back({QRectF(left, r.top(), kSlotWidth, r.height()),
                          frequencyLabelText(s, column, k, top, locale), Qt::AlignHCenter | Qt::AlignVCenter,
                          !regular});
    }
    return labels;
}

}  // namespace

QString formatScaleNumber(double v, int decimals, int precision, const QLocale& locale) {
    // NaN and infinities skip the digit count, whose log10 would not be finite.
    if (!std::isfinite(v)) return locale.toString(v);
    const double a = std::fabs(v);
    // Integer digits: 12345.6 gives 5, and values below 1 count 0.
    const int intDigits = a >= 1.0 ? int(std::floor(std::log10(a))) + 1 : 0;
    if (intDigits > precision) return locale.toString(v, 'E', precision - 1);
    // Rounding keeps only the digits precision leaves, but printing always shows decimals places:
    // with precision 11 and decimals 1, 12345678901.4 rounds to 12345678901 and prints with a
    // trailing .0.
    const int keep = std::min(decimals, precision - intDigits);
    const double scale = std::pow(10.0, keep);
    double rounded = std::round(v * scale) / scale;
    if (rounded == 0.0) rounded = 0.0;  // no "-0"
    return locale.toString(rounded, 'f', decimals);
}

QString frequencyLabelText(const TReceiverState& s, int column, int k, bool top, const QLocale& locale) {
    const double res = s.Resolution;
    if (s.Resolution == 160.0f) {
        // 20480 is 128 × 160 (one slot), 10240 is 64 × 160 and 81920 is 512 × 160, so top label k
        // = 4 reads exactly Frequency / 10.
        const double v = s.Frequency / 10.0 + 20480.0 * k + (top ? 0.0 : 10240.0) - 81920.0;
        return formatScaleNumber(v, 0, kFrequencyPrecision, locale);
    }
    const double hz = s.SpanStart / 10.0 + column * res;
    if (s.Resolution == 2.5f) return formatScaleNumber(hz, 1, kFrequencyPrecision, locale);
    if (s.Resolution < 160.0f) return formatScaleNumber(hz, 0, kFrequencyPrecision, locale);
    // Resolutions above 160 are shown in thousands with a k suffix, at 7 significant digits.
    return formatScaleNumber(hz / 1000.0, 0, kKiloPrecision, locale) + QLatin1Char('k');
}

std::vector<ScaleLabel> topFrequencyLabels(const TReceiverState& s, const QRectF& r, const QLocale& locale) {
    return frequencyLabels(s, r, locale, true);
}

std::vector<ScaleLabel> bottomFrequencyLabels(const TReceiverState& s, const QRectF& r,
                                              const QLocale& locale) {
    return frequencyLabels(s, r, locale, false);
}

std::vector<ScaleLabel> levelLabels(const TReceiverState& s, const QRectF& r, const QLocale& locale) {
    std::vector<ScaleLabel> labels;
    // Nine labels, each int(DbPerDivision) lower: with the 170 offset, TopLevel 100 and 10 per
    // division read -70, -80 … -150.
    const int top = s.TopLevel - (s.levelsInDbuV() ? 50 : 170);
    for (int k = 0; k <= 8; ++k) {
        const int v = top - k * int(s.DbPerDivision);
        // Positive levels get an explicit +, zero gets no sign, and the digits come from the
        // absolute value, so no sign is doubled.
        const QString sign = v < 0 ? QStringLiteral("-") : v > 0 ? QStringLiteral("+") : QString();
        labels.push_back(rowLabel(r, k, sign + formatScaleNumber(std::abs(v), 0, kKiloPrecision, locale)));
    }
    return labels;
}

std::vector<ScaleLabel> timeLabels(const TReceiverState& s, const QRectF& r, const QLocale& locale) {
    std::vector<ScaleLabel> labels;
    // Labels 1..8 sit in rows 0..7 at multiples of this step, e.g. speed 2 at display rate 1 gives
    // 2.0, 4.0 … 16.0.
    const double perRow = s.WaterfallSpeed * 0.5 * (s.SpectrumDisplayRate() + 1);
    for (int i = 1; i <= 8; ++i)
        labels.push_back(rowLabel(r, i - 1, formatScaleNumber(i * perRow, 1, kKiloPrecision, locale)));
    return labels;
}

void drawScaleLabels(QPainter& p, const std::vector<ScaleLabel>& labels) {
    const QFont base = p.font();
    for (const ScaleLabel& l : labels) {
        // Every label starts from the caller's font and sets bold only when it asks to; the base
        // font is restored after the loop.
        QFont f = base;
        if (l.bold) f.setBold(*l.bold);
        p.setFont(f);
        p.drawText(l.box, int(l.alignment) | Qt::TextSingleLine, l.text);
    }
    p.setFont(base);
}

void drawBottomFrequencyScale(QPainter& p, const QRectF& r, const TReceiverState& s, const QLocale& l) {
    drawScaleLabels(p, bottomFrequencyLabels(s, r, l));
}
void drawLevelScale(QPainter& p, const QRectF& r, const TReceiverState& s, const QLocale& l) {
    drawScaleLabels(p, levelLabels(s, r, l));
}
void drawTopFrequencyScale(QPainter& p, const QRectF& r, const TReceiverState& s, const QLocale& l) {
    drawScaleLabels(p, topFrequencyLabels(s, r, l));
}
void drawTimeScale(QPainter& p, const QRectF& r, const TReceiverState& s, const QLocale& l) {
    drawScaleLabels(p, timeLabels(s, r, l));
}

bool drawScale(int tag, QPainter& p, const QRectF& r, const TReceiverState& s, const QLocale& l) {
    switch (tag) {
        case kTagPanel4:
            drawBottomFrequencyScale(p, r, s, l);
            return true;
        case kTagPanel5:
            drawLevelScale(p, r, s, l);
            return true;
        case kTagPanel6:
            drawTopFrequencyScale(p, r, s, l);
            return true;
        case kTagPanel7:
            drawTimeScale(p, r, s, l);
            return true;
        default:
            return false;
    }
}

}  // namespace kv
