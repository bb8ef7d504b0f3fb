/*
 * Qt widgets for the tuning knob and the step marker that report a finger just like the left mouse
 * button: coming down emits pressed, and moving emits moved with a held flag. KnobWidget paints
 * only a shaded disc. StepMarkerWidget paints a triangle whose place it asks a callback for at
 * each paint.
 */
#include "screen/controls/control_widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTouchEvent>

namespace kv {

namespace {

// The marker triangle: 70 wide, 50 high, its left corner 77.5 in from the right edge.
constexpr double kTriangleInset = 77.5, kTriangleWidth = 70, kTriangleHeight = 50;

}  // namespace

// Without this attribute Qt delivers no touch events to the widget.
GestureWidget::GestureWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_AcceptTouchEvents); }

bool GestureWidget::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate: {
            // Only the first touch point counts. Accepting the touch events keeps Qt from also
            // synthesizing mouse events for them, so one finger is not reported twice.
            auto* t = static_cast<QTouchEvent*>(e);
            if (!t->points().isEmpty()) {
                const QPointF pos = t->points().first().position();
                if (e->type() == QEvent::TouchBegin) {
                    emit pressed(pos);
                } else {
                    emit moved(pos, true);
                }
            }
            e->accept();
            return true;
        }
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            e->accept();
            return true;
        default:
            return QWidget::event(e);
    }
}

void GestureWidget::mousePressEvent(QMouseEvent* e) {
    // Only the left button counts as a finger coming down.
    if (e->button() == Qt::LeftButton) emit pressed(e->position());
}

void GestureWidget::mouseMoveEvent(QMouseEvent* e) {
    // Moves are forwarded whether or not the left button is down; held tells the receiver which.
    emit moved(e->position(), e->buttons().testFlag(Qt::LeftButton));
}

KnobWidget::KnobWidget(QWidget* parent) : GestureWidget(parent) {}

void KnobWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one so the one-pixel outline is not cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QRadialGradient g(r.center(), r.width() / 2);
    g.setColorAt(0, QColor(0x8E, 0x8E, 0x8E));
    g.setColorAt(1, QColor(0xCF, 0xCF, 0xCF));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(g);
    p.drawEllipse(r);
}

StepMarkerWidget::StepMarkerWidget(std::function<int()> offset, QWidget* parent)
    : GestureWidget(parent), offset_(std::move(offset)) {}

void StepMarkerWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const double b = offset_ ? offset_() : 0;
    // The left corner sits kTriangleInset plus the offset in from the right, half a pixel above
    // the bottom, so a larger offset moves the triangle left. The apex lies half the width to the
    // right and 50 up.
    QPainterPath path(QPointF(r.right() + 1 - kTriangleInset - b, r.bottom() + 1 - 0.5));
    path.lineTo(path.currentPosition() + QPointF(kTriangleWidth, 0));
    path.lineTo(path.currentPosition() + QPointF(-kTriangleWidth / 2, -kTriangleHeight));
    path.closeSubpath();
    p.fillPath(path, QColor(0xFF, 0xFF, 0x00));
}

}  // namespace kv
