// The drawn controls of the main screen that take fingers: the tuning knob S_Geber and the step-digit
// marker Panel9. Both accept touch events themselves and report them exactly like the mouse.
#pragma once

#include <QPointF>
#include <QWidget>
#include <functional>

namespace kv {

// Shared by the two widgets: mouse and touch events reduced to "down at" and "moved to (held)".
class GestureWidget : public QWidget {
    Q_OBJECT
  public:
    explicit GestureWidget(QWidget* parent = nullptr);

  signals:
    void pressed(QPointF pos);
    void moved(QPointF pos, bool held);

  protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};

// S_Geber: the knob's disc (the grip dot S_Pitch is a control of its own above it).
class KnobWidget : public GestureWidget {
    Q_OBJECT
  public:
    explicit KnobWidget(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* e) override;
};

// Panel9: the yellow triangle under the tuning-step field marking the step digit.
class StepMarkerWidget : public GestureWidget {
    Q_OBJECT
  public:
    // `offset` gives the triangle's offset from the right (stepMarkerOffset of the field's width and digit).
    explicit StepMarkerWidget(std::function<int()> offset, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    std::function<int()> offset_;
};

}  // namespace kv
