// F_Mike, page 4: the transmit audio settings and the six-band equaliser.
#pragma once

#include <array>

#include "dialogs/page_form.h"

class QSlider;

namespace kv {

class TF_Mike : public PageForm {
    Q_OBJECT
  public:
    explicit TF_Mike(const FormContext& context);

    // Reports of types 1-9 store the value and write the row's text; type 9 also enables the equaliser
    // unless its high-pass is off.
    void showReport(uint8_t type, WordView values) override;

    std::array<QSlider*, 6> TB{};   // TB1 ... TB6, Tags 10 ... 15
    QPushButton* B_Exit = nullptr;  // "Close", button code 1034
};

}  // namespace kv
