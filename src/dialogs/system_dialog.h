// F_System, page 2: calibration, audio, transmitter and port settings the knob changes in the device.
#pragma once

#include "dialogs/page_form.h"

namespace kv {

class TF_System : public PageForm {
    Q_OBJECT
  public:
    explicit TF_System(const FormContext& context);

    // Reports of types 0-17 store the value and write the row's text.
    void showReport(uint8_t type, WordView values) override;
    // Closing sends the VNQ6 serial number when it differs from the one last agreed with the device.
    void close() override;

    uint16_t vnq6Reference() const { return vnq6Reference_; }

    QPushButton* B_OK = nullptr;  // "Close", button code 523

  private:
    uint16_t vnq6Reference_ = 0;
};

}  // namespace kv
