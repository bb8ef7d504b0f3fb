// F_System, page 2: calibration, audio, transmitter and port settings the knob changes in the device.
#pragma once

#include "dialogs/page_form.h"
#include "state/main_screen_model.h"

namespace kv {

class TF_System : public PageForm {
    Q_OBJECT
  public:
    // `model` is the main screen's: the GPS report changes it too.
    TF_System(const FormContext& context, MainScreenModel& model);

    // Reports of types 0-17 store the value and write the row's text; GPS standby (type 16) also sets the
    // main screen's GPS labels to "Off".
    void showReport(uint8_t type, WordView values) override;

    uint16_t vnq6Reference() const { return vnq6Reference_; }

    QPushButton* B_OK = nullptr;  // "Close", button code 523

  protected:
    // However the form closes (its key and the device's close report, the identification, the touch
    // lock), it sends the VNQ6 serial number when that differs from the one last agreed with the device.
    void closeEvent(QCloseEvent* event) override;

  private:
    MainScreenModel& model_;
    uint16_t vnq6Reference_ = 0;
};

}  // namespace kv
