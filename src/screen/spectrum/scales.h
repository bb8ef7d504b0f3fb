// The four scales around the spectrum and waterfall panels, drawn by the display refresher:
//   Tag 33  Panel4  frequency labels below the waterfall
//   Tag 34  Panel5  level labels left of the spectrum
//   Tag 35  Panel6  frequency labels above the spectrum
//   Tag 36  Panel7  time labels left of the waterfall
// `r` is the refresher's rectangle of the panel in form coordinates: the panel's bounds shrunk by 2 on
// every side, with the right edge moved a further 4 to the left. The refresher has set the painter's
// font (the frequency field's family, size 20) and its yellow pen before calling.
#pragma once

#include <QLocale>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "state/receiver_state.h"

class QPainter;

namespace kv {

inline constexpr int kTagPanel4 = 33;
inline constexpr int kTagPanel5 = 34;
inline constexpr int kTagPanel6 = 35;
inline constexpr int kTagPanel7 = 36;

struct ScaleLabel {
    QRectF box;
    QString text;
    Qt::Alignment alignment;
    std::optional<bool> bold;  // empty: keep the painter's font weight
};

// v with thousands separators and `decimals` decimals after rounding to `precision` significant digits;
// a number with more integer digits than that is written in scientific form.
QString formatScaleNumber(double v, int decimals, int precision, const QLocale& locale);

// Text of a frequency label at spectrum column `column`; `k` is the label's index and `top` tells the scale
// above the spectrum from the one below the waterfall (they differ at 160 Hz per column only).
QString frequencyLabelText(const TReceiverState& s, int column, int k, bool top, const QLocale& locale);

std::vector<ScaleLabel> topFrequencyLabels(const TReceiverState& s, const QRectF& r, const QLocale& locale);
std::vector<ScaleLabel> bottomFrequencyLabels(const TReceiverState& s, const QRectF& r,
                                              const QLocale& locale);
std::vector<ScaleLabel> levelLabels(const TReceiverState& s, const QRectF& r, const QLocale& locale);
std::vector<ScaleLabel> timeLabels(const TReceiverState& s, const QRectF& r, const QLocale& locale);

void drawScaleLabels(QPainter& p, const std::vector<ScaleLabel>& labels);

// One function per refresher entry.
void drawBottomFrequencyScale(QPainter& p, const QRectF& r, const TReceiverState& s,
                              const QLocale& l = QLocale());
void drawLevelScale(QPainter& p, const QRectF& r, const TReceiverState& s, const QLocale& l = QLocale());
void drawTopFrequencyScale(QPainter& p, const QRectF& r, const TReceiverState& s,
                           const QLocale& l = QLocale());
void drawTimeScale(QPainter& p, const QRectF& r, const TReceiverState& s, const QLocale& l = QLocale());
// Dispatches on the Tag (33 .. 36); returns false for any other Tag.
bool drawScale(int tag, QPainter& p, const QRectF& r, const TReceiverState& s, const QLocale& l = QLocale());

}  // namespace kv
