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

void setupPanel(QWidget* w) {
    w->setFixedSize(kPanelWidth, kPanelHeight);
    w->setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted
}
}  // namespace

void drawImageInBands(QPainter& p, const QRectF& target, const QImage& image, const QRectF& source) {
    // The scale may come from the painter's own transform or from the surface that redirects the paint
    // (the scaled screen renders the form through a graphics view): the device transform holds both.
    const QTransform device = p.deviceTransform();
    bool invertible = false;
    const QTransform back = device.inverted(&invertible);
    if (device.type() <= QTransform::TxTranslate || !invertible) {
        p.drawImage(target, image, source);
        return;
    }
    // Each band is the same draw clipped to a few whole device rows, so the picture is the one a single
    // draw gives. Not antialiased: an antialiased image draw goes to the thread pool however few rows it
    // covers (the image's edges then fall on whole device pixels).
    const QRect rows = device.mapRect(target).toAlignedRect();
    for (int y = rows.top(); y <= rows.bottom(); y += kBandRows) {
        const int n = std::min(kBandRows, rows.bottom() + 1 - y);
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setClipRect(back.mapRect(QRectF(rows.left(), y, rows.width(), n)), Qt::IntersectClip);
        p.drawImage(target, image, source);
        p.restore();
    }
}

SpectrumPanel::SpectrumPanel(SpectrumModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setupPanel(this);
    connect(&model_, &SpectrumModel::spectrumRepaintWanted, this, &SpectrumPanel::refresh);
}

void SpectrumPanel::refresh() {
    painter_.paint(image_, model_.renderer(), model_.grid(), model_.state());
    fresh_ = true;
    const int first = painter_.lastFirstRow();
    update(QRect(0, first, kPanelWidth, painter_.lastEndRow() - first));
}

void SpectrumPanel::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (fresh_) {
        // Two rows more on either side: scaled, the smooth filter reads the neighbours of the rows it
        // draws; the paint is clipped to the asked region all the same.
        const QRect r = event->rect().adjusted(0, -2, 0, 2) & rect();
        drawImageInBands(p, r, image_, r);
    } else {
        // Exposed, or the state moved without a new line: paint from the state and copy it all.
        painter_.paint(image_, model_.renderer(), model_.grid(), model_.state());
        drawImageInBands(p, image_.rect(), image_, image_.rect());
    }
    fresh_ = false;
}

void SpectrumPanel::mousePressEvent(QMouseEvent* e) { emit pressed(e->position(), e->buttons()); }
void SpectrumPanel::mouseMoveEvent(QMouseEvent* e) { emit moved(e->position(), e->buttons()); }

WaterfallPanel::WaterfallPanel(SpectrumModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setupPanel(this);
    connect(&model_, &SpectrumModel::waterfallRepaintWanted, this, qOverload<>(&QWidget::update));
}

void WaterfallPanel::paintEvent(QPaintEvent*) {
    // The ring image already holds the picture: one copy of its visible block, framed in yellow.
    const WaterfallRing& ring = model_.renderer().waterfall();
    QPainter p(this);
    drawImageInBands(p, QRect(1, 1, WaterfallRing::kWidth, WaterfallRing::kRows), ring.image(),
                     ring.visibleRect());
    const QColor frame = QColor::fromRgb(panel_colour::kFrame);
    p.fillRect(0, 0, kPanelWidth, 1, frame);
    p.fillRect(0, kPanelHeight - 1, kPanelWidth, 1, frame);
    p.fillRect(0, 1, 1, kPanelHeight - 2, frame);
    p.fillRect(kPanelWidth - 1, 1, 1, kPanelHeight - 2, frame);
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
