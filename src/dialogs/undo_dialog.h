// F_Undo, page 3: the undo level the knob points at, with "OK" and "Cancel".
#pragma once

#include "dialogs/page_form.h"

namespace kv {

class TF_Undo : public PageForm {
    Q_OBJECT
  public:
    explicit TF_Undo(const FormContext& context);

    // Every type stores the level; type 0 also shows it with its status.
    void showReport(uint8_t type, WordView values) override;

    QPushButton* B_OK = nullptr;     // button code 778
    QPushButton* Button1 = nullptr;  // "Cancel", button code 779

  private:
    void keyClicked(uint16_t code);
};

}  // namespace kv
