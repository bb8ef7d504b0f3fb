#include "screen/spectrum/spectrum_widgets.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "screen/spectrum/spectrum_model.h"
#include "screen/spectrum/spectrum_painter.h"
#include "screen/spectrum/waterfall_ring.h"

namespace kv {

namespace {
constexpr int kStripHeight = 8;
// Scaled, the raster engine hands a transformed image copy of more than about a hundred pixel rows to its
// thread pool; at 80 lines a second the hand-over costs more than the copy. Bands of this many rows of
// the painter's device stay in the painting thread.
constexpr int kBandRows = 64;

}  // namespace

PanelWidget::PanelWidget(QWidget* parent) : QWidget(parent) {
    setFixedSize(kPanelWidth, kPanelHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted
}

void PanelWidget::ask(const QRect& r) {
    if (route_)
        route_(r);
    else
        update(r);
}

void drawImageInBands(QPainter& p, const QRectF& target, const QImage& image, const QRectF& source,
                      const QRect& deviceLimit) {
    // The scale may come from the painter's own transform or from the surface that redirects the paint
    // (the scaled screen renders the form through a graphics view): the device transform holds both.
    const QTransform device = p.deviceTransform();
    bool invertible = false;
    const QTransform back = device.inverted(&invertible);
    QRect rows = device.mapRect(target).toAlignedRect();
    if (deviceLimit.isValid()) rows &= deviceLimit;
    if (!invertible || (device.type() <= QTransform::TxTranslate && rows.height() <= kBandRows)) {
        p.drawImage(target, image, source);
        return;
    }
    // Each band is the same draw clipped to a few whole device rows, so the picture is the one a single
    // draw gives (a plain copy too goes to the thread pool when it is tall). Not antialiased: an
    // antialiased image draw goes to the thread pool however few rows it covers (the image's edges then
    // fall on whole device pixels).
    for (int y = rows.top(); y <= rows.bottom(); y += kBandRows) {
        const int n = std::min(kBandRows, rows.bottom() + 1 - y);
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setClipRect(back.mapRect(QRectF(rows.left(), y, rows.width(), n)), Qt::IntersectClip);
        p.drawImage(target, image, source);
        p.restore();
    }
}

SpectrumPanel::SpectrumPanel(SpectrumModel& model, QWidget* parent) : PanelWidget(parent), model_(model) {
    connect(&model_, &SpectrumModel::spectrumRepaintWanted, this, &SpectrumPanel::refresh);
}

void SpectrumPanel::refresh() {
    // Only the rows the new line or setting changes are asked for; the picture itself is brought up to
    // date when the panel is painted, so lines that come faster than the screen shows them cost no
    // drawing of their own.
    const QRect area = painter_.areaToChange(image_, model_.renderer(), model_.grid(), model_.state());
    if (!area.isEmpty()) ask(area);
}

void SpectrumPanel::noteChanged() {
    if (!scaled_.valid() || painter_.lastFirstRow() >= painter_.lastEndRow()) return;
    if (painter_.lastWhole()) {
        scaled_.markAll();
        return;
    }
    const auto& lo = painter_.lastLo();
    const auto& hi = painter_.lastHi();
    for (size_t x = 0; x < lo.size() && x < hi.size(); ++x)
        if (hi[x] >= lo[x]) scaled_.markColumn(int(x), lo[x], hi[x] + 1);
    for (int row : painter_.lastLevelRows())
        if (row >= 0) scaled_.markRow(row);
}

bool SpectrumPanel::paintScaled(QPainter& p, const QRect& asked) {
    const QTransform device = p.deviceTransform();
    if (!SpectrumDeviceCopy::takes(device, p.testRenderHint(QPainter::SmoothPixmapTransform), image_.size()))
        return false;
    scaled_.setTransform(device, image_.size());
    scaled_.update(image_);
    // A plain copy in device pixels: the world transform that makes the device transform the identity.
    const QImage& copy = scaled_.image();
    const QPoint origin = scaled_.origin();
    const QRect pixels =
        device.mapRect(QRectF(asked)).toAlignedRect().adjusted(-1, -1, 1, 1).translated(-origin) &
        copy.rect();
    p.save();
    p.setWorldTransform(device.inverted() * p.worldTransform());
    drawImageInBands(p, QRectF(pixels.translated(origin)), copy, QRectF(pixels));
    p.restore();
    return true;
}

void SpectrumPanel::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    painter_.paint(image_, model_.renderer(), model_.grid(), model_.state());
    noteChanged();
    // Rows that changed outside what was asked for (a change that asked for no repaint) come in the
    // next paint.
    const QRect changed = painter_.lastArea();
    if (!changed.isEmpty() && !event->rect().contains(changed)) ask(changed);
    if (paintScaled(p, event->rect())) return;
    // Two rows more on either side: scaled, the smooth filter reads the neighbours of the rows it draws;
    // the paint is clipped to the asked region all the same.
    const QRect r = event->rect().adjusted(0, -2, 0, 2) & rect();
    drawImageInBands(p, r, image_, r);
}

void SpectrumPanel::mousePressEvent(QMouseEvent* e) { emit pressed(e->position(), e->buttons()); }
void SpectrumPanel::mouseMoveEvent(QMouseEvent* e) { emit moved(e->position(), e->buttons()); }

WaterfallPanel::WaterfallPanel(SpectrumModel& model, QWidget* parent) : PanelWidget(parent), model_(model) {
    // A new row moves the block inside the frame; the frame stays.
    connect(&model_, &SpectrumModel::waterfallRepaintWanted, this, [this] { ask(waterfallBlock()); });
}

void WaterfallPanel::paintEvent(QPaintEvent*) {
    // The ring image already holds the picture: one copy of its visible block, framed in yellow; scaled,
    // through the copy at device resolution.
    const WaterfallRing& ring = model_.renderer().waterfall();
    QPainter p(this);
    if (!scaled_.paint(p, ring)) drawWaterfallPanel(p, ring);
}

WaterfallHoleStrip::WaterfallHoleStrip(SpectrumModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("WaterfallHoles");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(kWidth, WaterfallRing::kRows);
    connect(&model_, &SpectrumModel::waterfallRepaintWanted, this, [this] {
        if (model_.renderer().waterfall().holeMarksShown()) update();
    });
}

void WaterfallHoleStrip::paintEvent(QPaintEvent*) {
    const WaterfallRing& ring = model_.renderer().waterfall();
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!ring.holeMarksShown()) return;
    if (WaterfallDeviceCopy::scales(p)) {
        // Scaled, the waterfall shows its rows moved up by a fraction of a device row
        // (WaterfallDeviceCopy::lag); the marks move with them. Row 0 here is the panel's row 1.
        const QTransform toDevice = p.deviceTransform();
        const double up =
            WaterfallDeviceCopy::lag(QTransform::fromTranslate(0, -1) * toDevice, ring.rowsWritten());
        p.setWorldTransform(toDevice * QTransform::fromTranslate(0, -up) * toDevice.inverted() *
                            p.worldTransform());
    }
    const QColor mark = QColor::fromRgb(kMark);
    for (int r = 0; r < WaterfallRing::kRows; ++r) {
        if (!ring.hole(r)) continue;
        int end = r + 1;
        while (end < WaterfallRing::kRows && ring.hole(end)) ++end;
        p.fillRect(0, r, width(), end - r, mark);
        r = end;
    }
}

void WaterfallPanel::mousePressEvent(QMouseEvent* e) { emit pressed(e->position(), e->buttons()); }
void WaterfallPanel::mouseMoveEvent(QMouseEvent* e) { emit moved(e->position(), e->buttons()); }

TickStrip::TickStrip(SpectrumModel& model, Kind kind, QWidget* parent)
    : QWidget(parent), model_(model), kind_(kind) {
    setFixedSize(kPanelWidth, kStripHeight);
    connect(&model_, &SpectrumModel::gridRebuilt, this, qOverload<>(&QWidget::update));
}

void TickStrip::setOpacity(double opacity) {
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    update();
}

void TickStrip::paintEvent(QPaintEvent*) {
    // Ticks from y 0.5 to 7.5 at each x: the pixel column floor(x), all eight rows. No background.
    if (opacity_ <= 0.0) return;
    QPainter p(this);
    p.setOpacity(opacity_);
    const auto& ticks = kind_ == Kind::Top ? model_.grid().topTicks() : model_.grid().midTicks();
    for (float x : ticks) {
        const float px = std::floor(x);
        if (px >= 0.0f && px < float(kPanelWidth))
            p.fillRect(QRect(int(px), 0, 1, kStripHeight), QColor(0xFFFF00));
    }
}

}  // namespace kv
