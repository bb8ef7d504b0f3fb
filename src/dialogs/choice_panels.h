// The choice panels: a grid of large touch cells for the demodulator (F_Demods), the bandwidth (F_BWs) and
// the tuning step (F_Steps). A double tap on the main screen's field opens one modally; a tapped cell
// queues its record and closes the panel. When the send queue is full the panel shows "No WiFi
// Connection!" and stays open. The panels keep no state: the device reports the new setting.
#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "dialogs/dialog_link.h"
#include "state/receiver_state.h"

class QLabel;

namespace kv {

// What the panels offer and send, without a window.
namespace choice {

struct Cell {
    const char* label;
    int32_t tag;  // the value the cell sends
};

// Demodulator cells, left to right (Tag = demodulator number).
inline constexpr std::array<Cell, 7> kDemodUpper = {
    {{"SYNC", 0}, {"DSB", 1}, {"LSB", 2}, {"USB", 3}, {"EUSB", 4}, {"SBCW", 5}, {"CW", 6}}};
inline constexpr std::array<Cell, 7> kDemodLower = {
    {{"AM-E", 11}, {"DSBQ", 10}, {"LSBQ", 25}, {"USBQ", 9}, {"DIGI", 41}, {"FM-N", 7}, {"FM-W", 8}}};

// Step cells column by column, upper row before lower (Tag = tuning step in 0.1 Hz).
inline constexpr std::array<Cell, 14> kSteps = {{{"1", 10},
                                                 {"10", 100},
                                                 {"100", 1000},
                                                 {"1 k", 10000},
                                                 {"4,5 k", 45000},
                                                 {"5 k", 50000},
                                                 {"8,333 k", 83333},
                                                 {"9 k", 90000},
                                                 {"10 k", 100000},
                                                 {"12,5 k", 125000},
                                                 {"25 k", 250000},
                                                 {"50 k", 500000},
                                                 {"100 k", 1000000},
                                                 {"500 k", 5000000}}};

inline constexpr int kBandwidthCells = 15;  // Tags 0..14; a sixteenth cell shows the unit
// The labels of the bandwidth cells 0..14 for the reported demodulator and, in FM-W, whether the device
// reports the broadcast bandwidth set. An empty label still sends its Tag.
std::array<QString, kBandwidthCells> bandwidthLabels(uint8_t demodulator, bool fmBandwidthSet);

// The queue items of the three panels.
std::vector<uint8_t> demodulatorItem(int32_t tag);  // F5 01 00 t 00 00 00
std::vector<uint8_t> bandwidthItem(int32_t tag);    // F5 02 00 k 00 00 00
std::vector<uint8_t> stepItem(int32_t tag);         // F5 20 00 step(3 bytes) 00, F5 1B 00 digit 00 00 00

}  // namespace choice

// One touch cell: a rectangle with a centred label; a tap inside it reports the cell's Tag.
class ChoiceCell : public QFrame {
    Q_OBJECT
  public:
    ChoiceCell(QWidget* parent, const QString& name, int32_t tag, QRect rect, QColor fill, QColor outline,
               QColor text, int fontPx);
    int32_t tag() const { return tag_; }
    QLabel* label() const { return label_; }

  signals:
    void tapped(int32_t tag);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int32_t tag_;
    QLabel* label_;
    bool pressed_ = false;
};

// What the three panels share: a modal top-level form centred on the main form, cells that send.
class ChoicePanel : public QWidget {
    Q_OBJECT
  public:
    // Shows the panel modally (the main form and the dialogs take no touch while it is open). The call
    // returns at once; the panel closes itself after a choice that the queue took.
    void open();
    const std::vector<ChoiceCell*>& cells() const { return cells_; }
    // The cell that sends `tag`, nullptr when there is none.
    ChoiceCell* cell(int32_t tag) const;

  protected:
    ChoicePanel(QWidget* mainForm, DialogLink link, const char* name, const QString& caption, QSize size,
                QColor fill);
    ChoiceCell* addCell(const QString& name, int32_t tag, QRect rect, QColor fill, QColor outline,
                        QColor text, const QString& label);
    // The item a cell with this Tag sends.
    virtual std::vector<uint8_t> item(int32_t tag) const = 0;
    void choose(int32_t tag);

  private:
    QWidget* mainForm_;
    DialogLink link_;
    std::vector<ChoiceCell*> cells_;
};

class TF_Demods : public ChoicePanel {
    Q_OBJECT
  public:
    TF_Demods(QWidget* mainForm, DialogLink link);

  protected:
    std::vector<uint8_t> item(int32_t tag) const override { return choice::demodulatorItem(tag); }
};

class TF_BWs : public ChoicePanel {
    Q_OBJECT
  public:
    TF_BWs(QWidget* mainForm, DialogLink link, const TReceiverState& state);

    // Sets the fifteen labels from the demodulator and the FM-W bandwidth flag (each showing does this).
    void setLabels();
    QLabel* labelOf(int tag) const;  // LBW1 ... LBW15 for Tags 0 ... 14
    QLabel* Label16 = nullptr;       // the unit "Hz"

  protected:
    std::vector<uint8_t> item(int32_t tag) const override { return choice::bandwidthItem(tag); }
    void showEvent(QShowEvent* event) override;

  private:
    const TReceiverState& state_;
};

class TF_Steps : public ChoicePanel {
    Q_OBJECT
  public:
    TF_Steps(QWidget* mainForm, DialogLink link);

  protected:
    std::vector<uint8_t> item(int32_t tag) const override { return choice::stepItem(tag); }
};

}  // namespace kv
