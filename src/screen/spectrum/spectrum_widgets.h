// The widgets the main form hosts: Panel2 (spectrum), Panel3 (waterfall), 1026 x 322 each, and the tick
// strips Rxgrid1 (above the spectrum), Rxgrid2 and Rxgrid3 (between the panels and below the waterfall),
// 1026 x 8 each. They only paint what the model computed and pass touches on.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QTransform>
#include <QWidget>
#include <array>
#include <functional>

#include "screen/spectrum/spectrum_device_copy.h"
#include "screen/spectrum/spectrum_painter.h"
#include "screen/spectrum/waterfall_device_copy.h"

namespace kv {

class SpectrumModel;

// p.drawImage(target, image, source), the same picture (not antialiased); under a scaling transform drawn
// in bands of a few device rows, which the raster engine copies in the painting thread. A valid
// deviceLimit leaves out the device pixels outside it.
void drawImageInBands(QPainter& p, const QRectF& target, const QImage& image, const QRectF& source,
                      const QRect& deviceLimit = QRect());

// What the spectrum and waterfall panels share: 1026 x 322, every pixel painted, and their repaint
// requests (panel coordinates) sent through a route when one is set, to update() otherwise. The scaled
// screen routes them to its view, which repaints exactly the device pixels they touch.
class PanelWidget : public QWidget {
  public:
    explicit PanelWidget(QWidget* parent = nullptr);
    void setRepaintRoute(std::function<void(const QRect&)> route) { route_ = std::move(route); }

  protected:
    void ask(const QRect& r);

  private:
    std::function<void(const QRect&)> route_;
};

class SpectrumPanel : public PanelWidget {
    Q_OBJECT
  public:
    explicit SpectrumPanel(SpectrumModel& model, QWidget* parent = nullptr);

  signals:
    // Panel coordinates; the form's touch handlers (Panel2MouseDown / Panel2MouseMove) take them.
    void pressed(QPointF pos, Qt::MouseButtons buttons);
    void moved(QPointF pos, Qt::MouseButtons buttons);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    // A new line or setting: asks for a repaint of the part of the picture it will change; the paint
    // brings the picture up to date and copies that part and nothing else.
    void refresh();
    // Notes what the painter's last paint changed, for the scaled copy.
    void noteChanged();
    // Scaled (the windowed screen draws the form through a scaling view): brings the copy of the panel at
    // device resolution up to date for this painter, working out again only the device pixels whose
    // panel pixels changed, and copies the asked part from it. False when the copy cannot stand in for
    // this painter's draw (SpectrumDeviceCopy::takes).
    bool paintScaled(QPainter& p, const QRect& asked);

    SpectrumModel& model_;
    SpectrumPanelPainter painter_;
    QImage image_;

    SpectrumDeviceCopy scaled_;  // the panel at device resolution, when it is drawn scaled
};

class WaterfallPanel : public PanelWidget {
    Q_OBJECT
  public:
    explicit WaterfallPanel(SpectrumModel& model, QWidget* parent = nullptr);

  signals:
    void pressed(QPointF pos, Qt::MouseButtons buttons);
    void moved(QPointF pos, Qt::MouseButtons buttons);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    SpectrumModel& model_;
    WaterfallDeviceCopy scaled_;  // used when the panel is drawn scaled
};

// The strip left of the waterfall's frame: a red mark beside every waterfall row that spans lost lines or
// a time the link was down, so that a hole is never taken for a quiet band. One pixel row per waterfall
// row, level with it; the waterfall's own pixels are not touched. Repaints only while a mark is shown.
class WaterfallHoleStrip : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 6;
    static constexpr uint32_t kMark = 0xFFFF0000;  // red
    // Where it stands on the 1920 x 1200 form: against the left edge of the waterfall (Panel3 at 80,366,
    // whose rows start one pixel below its top).
    static QRect place() { return QRect(80 - kWidth, 367, kWidth, 320); }

    explicit WaterfallHoleStrip(SpectrumModel& model, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    SpectrumModel& model_;
};

class TickStrip : public QWidget {
    Q_OBJECT
  public:
    enum class Kind { Top, Middle };  // Rxgrid1; Rxgrid2 and Rxgrid3
    TickStrip(SpectrumModel& model, Kind kind, QWidget* parent = nullptr);
    // The strips between and below the panels are laid out fully transparent (opacity 0).
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    SpectrumModel& model_;
    Kind kind_;
    double opacity_ = 1.0;
};

}  // namespace kv
