// F_DAB, page 15: the DAB view. The device runs the DAB receiver: it fills the programme list, moves its
// visible window and reports channel, rates, services, signal quality and the programme's text.
#pragma once

#include <QLabel>

#include "dialogs/page_form.h"

class QFrame;
class QListWidget;
class QProgressBar;

namespace kv {

// The slideshow picture: a small placeholder until the first picture arrives; a double tap zooms it by
// 1.54 from its top left corner over its neighbours, the next one returns it to its own size.
class SlidePicture : public QLabel {
    Q_OBJECT
  public:
    explicit SlidePicture(QWidget* parent);
    static constexpr double kZoom = 1.54;
    double scale() const { return scale_; }
    void toggleZoom();
    // The design-time picture shown before the device sent one.
    static QPixmap placeholder(QSize size);

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    double scale_ = 1.0;
    QSize base_;
};

class TF_DAB : public PageForm {
    Q_OBJECT
  public:
    explicit TF_DAB(const FormContext& context);

    // The first value word is a count n, n words follow.
    void showReport(uint8_t type, WordView values) override;

    static constexpr int kProgrammes = 256;
    static constexpr int kVisibleRows = 9;
    static constexpr int kRowPitch = 76;
    static constexpr int kChannelLength = 13;  // Edit0's longest text

    int topIndex() const { return topIndex_; }
    int maxTopIndex() const { return maxTopIndex_; }

    QLabel* LText = nullptr;
    SlidePicture* RMOT = nullptr;
    QProgressBar* PBRSSI = nullptr;
    QProgressBar* PB_SL = nullptr;
    QListWidget* LV_Prog = nullptr;
    QFrame* RSelect = nullptr;  // the frame over the selected programme

  protected:
    void showEvent(QShowEvent* event) override;
    void rowPressed(int tag, QPoint pos) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void rebuildList();
    void scrollToTop();
    void placeSelectionFrame();
    // The visible window is the device's: a scroll that leaves it elsewhere is undone.
    void listScrolled(int top);
    void channelText(const QString& text);

    int topIndex_ = 0;
    int maxTopIndex_ = kProgrammes - kVisibleRows;
};

}  // namespace kv
