/*
 * Implements the main form's building blocks. ValueField paints a rounded box with its text and an
 * optional unit, and turns presses into touched and double-tap signals. ShapeWidget draws a line,
 * rectangle, circle or rotatable arrow from its layout row and reports clicks. PainterWidget hands
 * its painting to a function that works in the parent's coordinates and ignores the mouse. Each
 * paintEvent ends by emitting painted with the region just repainted.
 */
#include "screen/main_form_widgets.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace kv {

// The value is read as 0xAARRGGBB, alpha in the top byte, so a value whose top byte is zero gives
// a fully transparent colour.
QColor argb(uint32_t value) { return QColor::fromRgba(value); }

// Alignment comes from the layout row: Centre sets centred_, Left sets leftAligned_, and any other
// value leaves the field right-aligned.
ValueField::ValueField(const layout::Place& place, QWidget* parent)
    : QWidget(parent),
      tag_(place.tag),
      maxLength_(place.maxLength),
      centred_(place.align == layout::Align::Centre),
      leftAligned_(place.align == layout::Align::Left),
      colour_(argb(place.colour)) {
    // The object name is what TFMain's lookup finds the field by.
    setObjectName(place.name);
    setProperty("Tag", place.tag);
    QFont f = font();
    // The list of families is a fallback: the first one installed is used, and the Monospace style
    // hint covers systems that have none of them.
    if (place.flags & layout::kMonospace) {
        f.setFamilies({"Courier New", "Liberation Mono", "DejaVu Sans Mono", "monospace"});
        f.setStyleHint(QFont::Monospace);
    }
    // Pixel size, not point size, so text keeps its size in layout pixels whatever the screen's
    // DPI.
    f.setPixelSize(place.fontPx);
    setFont(f);
    setCursor(Qt::ArrowCursor);
    setContextMenuPolicy(Qt::PreventContextMenu);  // a long tap opens nothing
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

// An unchanged value returns early, so no repaint is scheduled and no painted signal follows; the
// other setters do the same.
void ValueField::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void ValueField::setUnit(const QString& unit, int unitInset) {
    if (unit == unit_ && unitInset == unitInset_) return;
    unit_ = unit;
    unitInset_ = unitInset;
    update();
}

void ValueField::setCentred(bool centred) {
    if (centred == centred_) return;
    centred_ = centred;
    update();
}

void ValueField::setColours(QColor text, QColor background) {
    if (text == colour_ && background == background_) return;
    colour_ = text;
    background_ = background;
    update();
}

// The corners are inclusive: for a 100 x 30 field the rect runs from x 2 to 93 and y 2 to 27,
// which is 92 x 26 pixels.
QRect ValueField::textRect() const { return QRect(QPoint(2, 2), QPoint(width() - 7, height() - 3)); }

void ValueField::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The field's own look: a dark box with a grey rim.
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    p.setBrush(QColor(0x10, 0x10, 0x10));
    // The half-pixel inset puts the 1-pixel rim on pixel centres, so antialiasing does not blur it
    // across two pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const QRect inner(QPoint(2, 2), QPoint(width() - 3, height() - 3));
    if (background_.alpha() != 0) p.fillRect(inner, background_);
    p.setPen(colour_);
    QRect r = textRect();
    // The unit is right-aligned first, then the text's right edge moves left by unitInset. With
    // right edge 93 and inset 20, the number ends at 73.
    if (!unit_.isEmpty()) {
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, unit_);
        r.setRight(r.right() - unitInset_);
    }
    // centred_ wins over leftAligned_ when both are set.
    const Qt::Alignment h = centred_ ? Qt::AlignHCenter : leftAligned_ ? Qt::AlignLeft : Qt::AlignRight;
    p.drawText(r, h | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    emit painted(event->region());
}

// The event is accepted for every button, so no press reaches the widgets beneath; only the left
// button emits touched.
void ValueField::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit touched();
    event->accept();
}

// The first press of a double tap has already emitted touched; the second arrives here instead of
// as a press.
void ValueField::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit doubleTapped();
    event->accept();
}

// A colour value of zero means no fill or no stroke. fill2_ falls back to fill_, so a gradient
// without a second colour paints flat.
ShapeWidget::ShapeWidget(const layout::Place& place, QWidget* parent)
    : QWidget(parent),
      kind_(place.kind),
      tag_(place.tag),
      fill_(place.fill ? argb(place.fill) : QColor(Qt::transparent)),
      fill2_(place.fill2 ? argb(place.fill2) : fill_),
      stroke_(place.colour ? argb(place.colour) : QColor(Qt::transparent)),
      strokeWidth_(place.strokeWidth),
      gradient_(place.flags & layout::kGradient) {
    setObjectName(place.name);
    setProperty("Tag", place.tag);
    setAttribute(Qt::WA_TranslucentBackground);
}

// Without a gradient both colours follow the new fill. With one, only the start colour changes and
// the second keeps its layout value.
void ShapeWidget::setFill(QColor fill) {
    fill_ = fill;
    if (!gradient_) fill2_ = fill;
    update();
}

void ShapeWidget::setRotation(double degrees) {
    rotation_ = degrees;
    update();
}

void ShapeWidget::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box is inset by half the stroke width, so the stroke stays inside the widget's bounds.
    const qreal half = strokeWidth_ / 2.0;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    QPen pen = strokeWidth_ > 0 && stroke_.alpha() ? QPen(stroke_, strokeWidth_) : QPen(Qt::NoPen);
    pen.setJoinStyle(Qt::RoundJoin);
    switch (kind_) {
        case layout::Kind::Line:
            // A line is a band across the full width at the top, strokeWidth high and at least 1
            // pixel. It is always filled with the stroke colour, whatever the fill.
            p.fillRect(QRect(0, 0, width(), std::max(1, strokeWidth_)), stroke_);
            break;
        case layout::Kind::Circle: {
            QRadialGradient g(box.center(), box.width() / 2);
            g.setColorAt(0, fill_);
            g.setColorAt(1, fill2_);
            // A circle always gets a faint dark 1-pixel rim; its stroke settings are not used.
            p.setPen(QPen(QColor(0, 0, 0, 90), 1));
            p.setBrush(gradient_ ? QBrush(g) : QBrush(fill_));
            p.drawEllipse(box);
            break;
        }
        case layout::Kind::Rect: {
            QLinearGradient g(0, height(), 0, 0);  // from the bottom edge up
            g.setColorAt(0, fill_);
            g.setColorAt(1, fill2_);
            p.setPen(pen);
            p.setBrush(gradient_ ? QBrush(g) : QBrush(fill_));
            p.drawRect(box);
            break;
        }
        case layout::Kind::Arrow: {
            // The radius is half the shorter side minus 1: a 40 x 30 widget gives r = 14. At
            // rotation 0 the tip points right, and because screen y runs down a positive angle
            // turns it clockwise.
            const qreal r = std::min(width(), height()) / 2.0 - 1;
            p.translate(rect().center());
            p.rotate(rotation_);
            QPainterPath arrow;
            arrow.moveTo(r, 0);
            arrow.lineTo(0, -r);
            arrow.lineTo(0, -r / 2);
            arrow.lineTo(-r, -r / 2);
            arrow.lineTo(-r, r / 2);
            arrow.lineTo(0, r / 2);
            arrow.lineTo(0, r);
            arrow.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(fill_);
            p.drawPath(arrow);
            break;
        }
        // Other kinds draw nothing but still emit painted and still emit clicked on a left press.
        default:
            break;  // invisible surfaces
    }
    emit painted(event->region());
}

void ShapeWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit clicked();
    event->accept();
}

// The painter state is saved and restored, so the caller's pen, brush and opacity are left
// unchanged. The pointer always runs from 2.5 to 86.5 below the top, whatever the height of r. A
// marker of -1200 (-120 dB) gives x = -240 + 294 = 54 from the left edge.
void paintLevelMeter(QPainter& painter, const QRect& r, QColor fill, int32_t levelMarker) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(r, fill);
    painter.setPen(QPen(QColor(0x00, 0xFF, 0xFF), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
    const qreal x = r.left() + levelPointerX(levelMarker);
    painter.setOpacity(0.7);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(QPointF(x, r.top() + 2.5), QPointF(x, r.top() + 86.5));
    painter.restore();
}

PainterWidget::PainterWidget(int tag, Paint paint, QWidget* parent)
    : QWidget(parent), tag_(tag), paint_(std::move(paint)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Mouse events pass through to the widgets beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PainterWidget::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Shifting by -pos() makes the parent's coordinates land on this widget, and geometry() is
    // given in the parent's coordinates. The mapping matches form coordinates only when the parent
    // is the form's canvas.
    p.translate(-pos());
    // An empty function draws nothing, but painted is still emitted.
    if (paint_) paint_(p, geometry());
    emit painted(event->region());
}

}  // namespace kv
