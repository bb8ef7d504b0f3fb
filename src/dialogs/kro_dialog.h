// F_KRO: the loop-antenna dialog, a compass dial with the antenna's direction, opened by the program
// itself. Here: the form, the dial ends the selection reports colour, the pointer placement and "Close".
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>

#include "dialogs/dialog_link.h"

class QLabel;
class QPushButton;

namespace kv {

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
    TF_KRO(QWidget* mainForm, DialogLink link);

    static constexpr int kPositions = 232;               // steps of 180 degrees
    static constexpr uint32_t kPitchFill = 0xFFFFFF00;   // yellow
    static constexpr uint32_t kPitch1Fill = 0xFFFFFACD;  // lemon chiffon

    // Fills of the pointer end and the opposite end (ARGB), as the page and selection reports set them.
    void setDialFills(uint32_t pitch, uint32_t pitch1);
    // Moves the two ends and the direction line to `position` (0..232) and shows it in degrees.
    void showAntennaPosition(int position);
    // "Close": tells the device the dial is no longer selected and closes the dialog.
    void closeClicked();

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

  private:
    DialogLink link_;
};

}  // namespace kv
