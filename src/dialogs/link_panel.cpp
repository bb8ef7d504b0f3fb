/*
 * Shows the Wi-Fi link figures as a table of labelled read-only values, a list of reconnects and a
 * ten-minute plot. linkPanelRows turns a LinkFigures into label/value pairs. The constructor
 * builds one row per pair from an empty LinkFigures, and refresh writes new values into the rows
 * by position, so the order and count of the pairs tie the two together. Every widget is
 * registered through place with its design rectangle and font size, and applyScale resizes them
 * all at once. open scales, fills, centres and starts the refresh timer, and hideEvent stops it.
 */
#include "dialogs/link_panel.h"

#include <QDateTime>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "dialogs/page_form.h"

namespace kv {

namespace {

constexpr int kTitleFontPx = 38;
constexpr int kLabelFontPx = 24;
constexpr int kEditFontPx = 26;
constexpr int kRowTop = 86, kRowPitch = 44, kRowHeight = 38;
constexpr int kListLines = 10;

// The qulonglong cast selects QString::number's 64-bit unsigned overload.
QString number(uint64_t n) { return QString::number(qulonglong(n)); }

QString milliseconds(uint32_t us, uint32_t samples) {
    // With no samples the interval has no meaning and shows "-". Otherwise microseconds become
    // milliseconds with one decimal: 2500 us shows "2.5 ms".
    if (samples == 0) return QStringLiteral("-");
    return QString::number(us / 1000.0, 'f', 1) + QStringLiteral(" ms");
}

QFont pixelFont(int px) {
    QFont f;
    // The size never drops below 6 px, so a small form scale cannot produce a zero or negative
    // pixel size.
    f.setPixelSize(std::max(6, px));
    return f;
}

}  // namespace

std::vector<std::pair<QString, QString>> linkPanelRows(const LinkFigures& f) {
    return {
        {QStringLiteral("Frames per second"), number(f.framesPerSecond)},
        {QStringLiteral("Lost, last minute"), number(f.lostLastMinute)},
        {QStringLiteral("Lost since start"), number(f.lostTotal)},
        {QStringLiteral("Longest gap"),
         f.longestGap == 0 ? QStringLiteral("none")
                           : number(f.longestGap) +
                                 (f.longestGap == 1 ? QStringLiteral(" frame") : QStringLiteral(" frames"))},
        {QStringLiteral("Interval median"), milliseconds(f.intervalMedianUs, f.intervalSamples)},
        {QStringLiteral("Interval 99 %"), milliseconds(f.intervalP99Us, f.intervalSamples)},
        {QStringLiteral("Reconnects, last hour"), number(uint64_t(f.reconnectCount))},
        {QStringLiteral("Bytes skipped"), number(f.bytesSkipped)},
        {QStringLiteral("Frames dropped, busy"), number(f.framesDroppedBusy)},
        {QStringLiteral("Blocks acknowledged"), number(f.blocksAcknowledged)},
        {QStringLiteral("Blocks repeated"), number(f.blocksRepeated)},
        {QStringLiteral("Commands waiting"), number(f.commandsWaiting)},
        {QStringLiteral("Commands refused"), number(f.commandsRefused)},
        {QStringLiteral("Playback ring"), QString::number(f.ringFillPercent) + QStringLiteral(" %") +
                                              (f.ringPlaying ? QString() : QStringLiteral(", filling"))},
        {QStringLiteral("Ring underruns"), number(f.ringUnderruns)},
    };
}

std::vector<QString> reconnectLines(const LinkFigures& f) {
    std::vector<QString> lines;
    // Only the first reconnectCount entries are read, the last stored one first. A count of 0
    // gives no lines.
    for (int i = f.reconnectCount - 1; i >= 0; --i) {
        const LinkEvent& e = f.reconnects[size_t(i)];
        // Each line is the local time of day of the event, two spaces, and the cause's text.
        lines.push_back(QDateTime::fromMSecsSinceEpoch(e.wallMs).toString(QStringLiteral("HH:mm:ss")) +
                        QStringLiteral("  ") + QString::fromLatin1(linkLossText(e.cause)));
    }
    return lines;
}

LinkPlot::LinkPlot(QWidget* parent) : QWidget(parent) {
    // paintEvent fills every pixel, so Qt need not clear the background first. The plot also
    // passes touches through.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LinkPlot::setFigures(const LinkFigures& f) {
    // Keeps copies of the two histories; update() only schedules the repaint.
    fps_ = f.fpsHistory;
    lost_ = f.lostHistory;
    update();
}

void LinkPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.fillRect(rect(), Qt::black);
    p.setPen(QPen(QColor(0xFF, 0xFF, 0x00), 1));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));

    // Frames per second on a scale of at least 100; lost frames on their own scale of at least 10.
    const int n = LinkFigures::kHistorySeconds;
    // Each scale top is the history's maximum but never below its floor. Peaks of 60 fps and 3
    // lost give tops of 100 and 10; a 150 fps peak gives 150.
    const double fpsTop = std::max<double>(100, *std::max_element(fps_.begin(), fps_.end()));
    const double lostTop = std::max<double>(10, *std::max_element(lost_.begin(), lost_.end()));
    const double dx = area.width() / n;
    const auto x = [&](int i) { return area.left() + i * dx; };

    // Antialiasing is off for the bars, so their edges stay sharp; it is turned on again for the
    // line.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor red(0xFF, 0x00, 0x00);
    for (int i = 0; i < n; ++i) {
        // Seconds without losses draw no bar. Any loss is at least 2 px tall and 1 px wide, so a
        // single lost frame stays visible: 1 lost on a 10 scale in a 300 px area gives a 30 px
        // bar.
        if (lost_[size_t(i)] == 0) continue;
        const double h = std::max(2.0, lost_[size_t(i)] / lostTop * area.height());
        p.fillRect(QRectF(x(i), area.bottom() - h, std::max(1.0, dx), h), red);
    }
    QPolygonF line;
    line.reserve(n);
    for (int i = 0; i < n; ++i)
        line << QPointF(x(i) + dx / 2, area.bottom() - fps_[size_t(i)] / fpsTop * (area.height() - 2));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0x00, 0xFF, 0x00), 2));
    p.drawPolyline(line);

    // Scale texts: the tops of both scales and the time axis.
    QFont font = p.font();
    // Text is one sixteenth of the plot's height, but at least 8 px.
    font.setPixelSize(std::max(8, height() / 16));
    p.setFont(font);
    const QRectF text = area.adjusted(6, 4, -6, -4);
    p.setPen(QColor(0x00, 0xFF, 0x00));
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop, QString::number(int(fpsTop)) + QStringLiteral(" fps"));
    p.setPen(red);
    p.drawText(text, Qt::AlignRight | Qt::AlignTop, QString::number(int(lostTop)) + QStringLiteral(" lost"));
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    p.drawText(text, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("-10 min"));
    p.drawText(text, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("now"));
}

template <class W>
W* LinkPanel::place(W* widget, const char* name, QRect rect, int fontPx) {
    widget->setObjectName(name);
    scaled_.push_back({widget, rect, fontPx});
    return widget;
}

LinkPanel::LinkPanel(QWidget* mainForm, LinkPanelHooks hooks)
    : QWidget(mainForm,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      mainForm_(mainForm),
      hooks_(std::move(hooks)) {
    setObjectName("F_Link");
    setWindowTitle("WiFi Link");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xB2, 0x22, 0x22));  // the Wi-Fi dialog's colour
    setPalette(pal);

    Title =
        place(new QLabel(QStringLiteral("WiFi Link"), this), "Title", QRect(0, 4, kWidth, 64), kTitleFontPx);
    Title->setStyleSheet(QStringLiteral("color: #FFFF00;"));
    Title->setAlignment(Qt::AlignCenter);

    const auto panel = [this](const char* name, QRect rect) {
        auto* w = place(new QWidget(this), name, rect, 0);
        w->setAutoFillBackground(true);
        QPalette pp = w->palette();
        pp.setColor(QPalette::Window, QColor(0xE6, 0xE6, 0xFA));
        w->setPalette(pp);
        return w;
    };
    // Panel1's height follows the number of rows: 15 rows give 10 + 15 × 44 + 4 = 674 px.
    const int rowCount = int(linkPanelRows(LinkFigures{}).size());
    panel("Panel1", QRect(10, 76, 600, kRowTop - 76 + rowCount * kRowPitch + 4));
    panel("Panel2", QRect(620, 76, kWidth - 630, 686));

    int i = 0;
    for (const auto& [text, value] : linkPanelRows(LinkFigures{})) {
        // Row i lies at 86 + i × 44, so row 0 is at 86 and row 1 at 130.
        const int y = kRowTop + i * kRowPitch;
        auto* label = place(new QLabel(text, this), "RowLabel", QRect(22, y, 330, kRowHeight), kLabelFontPx);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setStyleSheet(QStringLiteral("color: #000000;"));
        auto* edit = place(new QLineEdit(this), "RowValue", QRect(360, y, 238, kRowHeight), kEditFontPx);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setStyleSheet(editStyleSheet(style::Edit1Style3));
        // rows_ keeps label and value in the order of linkPanelRows, which refresh and rowText
        // rely on.
        rows_.emplace_back(label, edit);
        ++i;
    }

    auto* caption = place(new QLabel(QStringLiteral("Reconnects in the last hour"), this), "CapReconnects",
                          QRect(632, 82, kWidth - 654, 34), kLabelFontPx);
    caption->setStyleSheet(QStringLiteral("color: #000000;"));
    LReconnects = place(new QLabel(this), "LReconnects", QRect(632, 118, kWidth - 654, 270), 22);
    LReconnects->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LReconnects->setStyleSheet(
        QStringLiteral("QLabel { background: #FFFFFF; color: #000000; border: 1px solid #808080; "
                       "padding: 4px; }"));
    auto* plotCaption =
        place(new QLabel(QStringLiteral("Last 10 minutes: frames per second, lost frames"), this), "CapPlot",
              QRect(632, 396, kWidth - 654, 34), kLabelFontPx);
    plotCaption->setStyleSheet(QStringLiteral("color: #000000;"));
    // A font size of 0 tells applyScale to leave the widget's font alone.
    Plot = place(new LinkPlot(this), "Plot", QRect(632, 432, kWidth - 654, 320), 0);

    B_Close = place(new QPushButton(QStringLiteral("Close"), this), "B_Close",
                    QRect(kWidth - 150, kHeight - 68, 140, 58), 28);
    B_Close->setFocusPolicy(Qt::NoFocus);
    // close() hides the panel, and hideEvent then stops the timer.
    connect(B_Close, &QPushButton::clicked, this, &QWidget::close);

    timer_ = new QTimer(this);
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, &LinkPanel::refresh);
    applyScale(1.0);
}

void LinkPanel::applyScale(double scale) {
    // A scale that is not positive or not finite falls back to 1.0. An unchanged scale returns
    // early, so nothing is laid out again.
    if (scale <= 0 || !std::isfinite(scale)) scale = 1.0;
    if (scale == scale_) return;
    scale_ = scale;
    // Each design value is rounded on its own: 44 becomes 66 at scale 1.5 and 57 at scale 1.3.
    const auto s = [scale](int v) { return int(std::lround(v * scale)); };
    setFixedSize(s(kWidth), s(kHeight));
    for (const Scaled& w : scaled_) {
        w.widget->setGeometry(QRect(s(w.rect.x()), s(w.rect.y()), s(w.rect.width()), s(w.rect.height())));
        if (w.fontPx > 0) w.widget->setFont(pixelFont(s(w.fontPx)));
    }
}

void LinkPanel::open() {
    // Without a formScale hook the panel opens at design size.
    applyScale(hooks_.formScale ? hooks_.formScale() : 1.0);
    refresh();
    QPoint at(0, 0);
    if (mainForm_) {
        // The panel is centred in the main form's coordinates, then mapped to the screen, because
        // the panel is a window of its own. Without a main form it opens at the screen's origin.
        at = QPoint((mainForm_->width() - width()) / 2, (mainForm_->height() - height()) / 2);
        at = mainForm_->mapToGlobal(at);
    }
    move(at);
    show();
    raise();
    // The timer starts after the first refresh, so the panel shows figures at once and then every
    // kRefreshMs.
    timer_->start();
}

void LinkPanel::refresh() {
    // Without a figures hook the panel keeps its current texts.
    if (!hooks_.figures) return;
    const LinkFigures f = hooks_.figures();
    const auto rows = linkPanelRows(f);
    // Bounded by both sizes, so a mismatch between rows and widgets cannot index past either.
    for (size_t i = 0; i < rows.size() && i < rows_.size(); ++i) rows_[i].second->setText(rows[i].second);
    const std::vector<QString> lines = reconnectLines(f);
    QStringList shown;
    // At most ten lines are shown, then a count of the rest: 13 reconnects give ten lines plus
    // "... and 3 earlier". No reconnects show "none".
    for (size_t i = 0; i < lines.size() && i < size_t(kListLines); ++i) shown << lines[i];
    if (lines.size() > size_t(kListLines))
        shown << QStringLiteral("... and %1 earlier").arg(lines.size() - size_t(kListLines));
    if (lines.empty()) shown << QStringLiteral("none");
    LReconnects->setText(shown.join(QLatin1Char('\n')));
    Plot->setFigures(f);
}

QString LinkPanel::rowText(const QString& label) const {
    // Finds a row by its shown label and returns the first match's value. An unknown label gives
    // an empty string.
    for (const auto& [l, edit] : rows_)
        if (l->text() == label) return edit->text();
    return {};
}

QString LinkPanel::reconnectText() const { return LReconnects->text(); }

void LinkPanel::hideEvent(QHideEvent* event) {
    // Stopped so that a hidden panel does not keep asking for figures.
    timer_->stop();
    QWidget::hideEvent(event);
}

}  // namespace kv
