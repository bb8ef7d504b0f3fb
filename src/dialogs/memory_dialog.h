// F_Memory, page 5: ten memory lines the device fills, and a keypad for direct frequency entry. Every key
// only sends its code; the device assembles the entry.
#pragma once

#include <QColor>
#include <functional>
#include <vector>

#include "dialogs/page_form.h"
#include "platform/hooks.h"

namespace kv {

class TF_Memory : public PageForm {
    Q_OBJECT
  public:
    explicit TF_Memory(const FormContext& context);

    // Type = the row; the five value words are the line's 20 bytes.
    void showReport(uint8_t type, WordView values) override;

    // The tap zones of a row: the button code a tap at `x` (row coordinates) on row `tag` sends.
    static uint16_t touchButton(int x, int tag);

    std::vector<QPushButton*> keys;   // keypad and finishing buttons, each sending its Tag
    QPushButton* B_OK = nullptr;      // button code 1290
    QPushButton* B_Esc = nullptr;     // button code 5387
    QPushButton* Button14 = nullptr;  // "Discover DAB", button code 17674
    // Closes the DAB page after "Discover DAB" was queued.
    Required<void()> closeDab;

    static inline const QColor kTouchedColour = QColor(0xFF, 0x69, 0xB4);  // hot pink
    static inline const QColor kRowColour = QColor(0xFF, 0xFF, 0xFF);
    QColor rowColour(int tag) const;

  protected:
    void showEvent(QShowEvent* event) override;
    void rowPressed(int tag, QPoint pos) override;

  private:
    void keyClicked(uint16_t code);
    void setRowColour(int tag, const QColor& colour);
};

}  // namespace kv
