// The small widgets the main form is made of: the read-only value field that paints the text it is given,
// and a shape (rectangle, circle, line) drawn from its layout row.
#pragma once

#include <QColor>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <functional>

#include "link/style_names.h"
#include "screen/main_layout.h"

namespace kv {

// A value field: shows the text the display refresher last composed for it. It never edits a value; a
// touch and a double tap are reported so the form can send the selection record or open a choice panel.
class ValueField : public QWidget {
    Q_OBJECT
  public:
    ValueField(const layout::Place& place, QWidget* parent);

    int tag() const { return tag_; }
    int maxLength() const { return maxLength_; }

    // What the field shows: `text` in `colour`, on `background` (0: transparent), right-aligned unless
    // centred; `unit` (may be empty) at the right edge with the number `unitInset` pixels further left.
    void setText(const QString& text);
    void setUnit(const QString& unit, int unitInset);
    void setCentred(bool centred);
    void setColours(QColor text, QColor background);
    QString text() const { return text_; }
    QColor textColour() const { return colour_; }
    QColor background() const { return background_; }
    bool centred() const { return centred_; }
    // Named style: Edit1Style1, the value fields' own look, is the only one the device gives them.
    void setStyleName(const QString& style) { styleName_ = style; }
    QString styleName() const { return styleName_; }

    // The rectangle the text is drawn in (bounds shrunk by 2, right edge 4 further in).
    QRect textRect() const;

  signals:
    void touched();
    void doubleTapped();
    void painted(const QRegion& region);  // the part painted, in the widget's coordinates

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    int tag_;
    int maxLength_;
    QString text_, unit_;
    QString styleName_ = QString::fromLatin1(style::Edit1Style1);
    int unitInset_ = 0;
    bool centred_ = false;
    bool leftAligned_ = false;  // a plain display field (E_File) reads from the left
    QColor colour_;
    QColor background_ = Qt::transparent;
};

// A rectangle, circle, line or invisible surface drawn from its layout row. Placeholders for the drawing
// surfaces (spectrum, waterfall, scales, knob) use it until their own painters replace them.
class ShapeWidget : public QWidget {
    Q_OBJECT
  public:
    ShapeWidget(const layout::Place& place, QWidget* parent);
    int tag() const { return tag_; }
    void setFill(QColor fill);
    QColor fill() const { return fill_; }
    // Degrees, clockwise on the screen (arrows).
    void setRotation(double degrees);
    double rotation() const { return rotation_; }

  signals:
    void clicked();
    void painted(const QRegion& region);  // the part painted, in the widget's coordinates

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    layout::Kind kind_;
    int tag_;
    QColor fill_, fill2_, stroke_;
    int strokeWidth_;
    bool gradient_;
    double rotation_ = 0;
};

// A surface whose picture comes from a painter function that works in form coordinates (the scales
// around the spectrum, drawn from the receiver state).
class PainterWidget : public QWidget {
    Q_OBJECT
  public:
    // `paint` gets a painter already translated so that form coordinates hit this widget.
    using Paint = std::function<void(QPainter& painter, const QRect& formRect)>;
    PainterWidget(int tag, Paint paint, QWidget* parent = nullptr);
    int tag() const { return tag_; }

  signals:
    void painted(const QRegion& region);  // the part painted, in the widget's coordinates

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int tag_;
    Paint paint_;
};

QColor argb(uint32_t value);

// The level meter: x of its pointer inside the meter (tenths of a dB from the 0 mark; 80 pixels per 40 dB,
// so -120 dB is at 54 and 0 dB at 294).
inline int levelPointerX(int32_t levelMarker) { return levelMarker / 5 + 294; }
// Paints the meter frame in `r` (form coordinates) with its fill and the pointer.
void paintLevelMeter(QPainter& painter, const QRect& r, QColor fill, int32_t levelMarker);

}  // namespace kv
