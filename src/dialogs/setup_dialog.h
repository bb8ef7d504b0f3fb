// F_Setup, page 1: the receiver and display settings the knob changes in the device.
#pragma once

#include "dialogs/page_form.h"
#include "platform/hooks.h"

namespace kv {

class TF_Setup : public PageForm {
    Q_OBJECT
  public:
    explicit TF_Setup(const FormContext& context);

    // Reports of types 0-13 store the value and write the row's text.
    void showReport(uint8_t type, WordView values) override;

    QPushButton* B_Update = nullptr;
    QPushButton* B_Exit = nullptr;  // "Close", button code 266
    // Shows the software update dialog (nothing sent to the device).
    Required<void()> onUpdate;
};

}  // namespace kv
