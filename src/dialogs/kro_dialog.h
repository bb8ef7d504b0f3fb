// F_KRO: the loop-antenna dialog, a compass dial with the antenna's direction, opened by the program
// itself. A touch on the dial selects the antenna for the knob, a drag or the wheel turns it, "On/Off"
// switches it; the datagrams go straight to the rotator. The pointer, the key's pressed state and the
// status texts follow the device's reports only.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>

#include "dialogs/antenna_dial.h"
#include "dialogs/dialog_link.h"

class QLabel;
class QPushButton;

namespace kv {

struct MainScreenModel;

// What the loop-antenna dialog reaches besides the send queue; the program implements it.
class LoopAntennaPort {
  public:
    virtual ~LoopAntennaPort() = default;
    // One datagram to the rotator; false when it could not be sent (nothing else happens then).
    virtual bool sendDatagram(const antenna::Datagram& datagram) = 0;
    // The dial was touched: the main form's B_KRO takes the focus, so no value field keeps it.
    virtual void focusAntennaKey() = 0;
};

// A filled circle (the dial and its two ends).
class Disc : public QWidget {
    Q_OBJECT
  public:
    Disc(QWidget* parent, QColor fill, QColor stroke);
    void setFill(QColor fill);
    QColor fill() const { return fill_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor fill_, stroke_;
};

class TF_KRO : public QWidget {
    Q_OBJECT
  public:
    // `model` holds the antenna's position and on state (the reports write them, the dial turns the
    // position); it and `port` outlive the form.
    TF_KRO(QWidget* mainForm, DialogLink link, MainScreenModel& model, LoopAntennaPort& port);

    static constexpr int kPositions = 232;               // steps of 180 degrees
    static constexpr uint32_t kPitchFill = 0xFFFFFF00;   // yellow
    static constexpr uint32_t kPitch1Fill = 0xFFFFFACD;  // lemon chiffon

    // Fills of the pointer end and the opposite end (ARGB), as the page and selection reports set them.
    void setDialFills(uint32_t pitch, uint32_t pitch1);
    // Moves the two ends and the direction line to `position` (0..232) and shows it in degrees.
    void showAntennaPosition(int position);
    // "Close": tells the device the dial is no longer selected and closes the dialog.
    void closeClicked();
    // "On/Off": asks the rotator to switch; the key's pressed state waits for the device's report.
    void onOffClicked();

    const AntennaDial& dial() const { return dial_; }

    Disc* S_Geber = nullptr;
    Disc* S_Pitch = nullptr;
    Disc* S_Pitch1 = nullptr;
    QWidget* LNull = nullptr;  // the direction line through the dial's centre
    QLabel* Label1 = nullptr;
    QLabel* L_Grad = nullptr;
    QLabel* LConnect = nullptr;
    QLabel* L_Current = nullptr;
    QLabel* L_Ver = nullptr;
    QPushButton* B_Off = nullptr;
    QPushButton* B_Close = nullptr;

    // The degrees text of a position: position x 200 div 257, then "°".
    static QString degreesText(int position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void send(const antenna::Datagram& datagram);
    void dialTouched(QPointF at);

    DialogLink link_;
    MainScreenModel& model_;
    LoopAntennaPort& port_;
    AntennaDial dial_;
};

}  // namespace kv
