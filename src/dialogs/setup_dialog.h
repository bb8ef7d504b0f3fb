// F_Setup, page 1: the receiver and display settings the knob changes in the device.
#pragma once

#include "dialogs/page_form.h"
#include "platform/hooks.h"
#include "state/main_screen_model.h"

namespace kv {

class TF_Setup : public PageForm {
    Q_OBJECT
  public:
    // `model` is the main screen's: some reports change it too.
    TF_Setup(const FormContext& context, MainScreenModel& model);

    // Reports of types 0-13 store the value and write the row's text; the wheel threshold, the level
    // unit, the gain control, the audio resolution and the display rate also change the main screen.
    void showReport(uint8_t type, WordView values) override;

    QPushButton* B_Update = nullptr;
    QPushButton* B_Exit = nullptr;  // "Close", button code 266
    // Shows the software update dialog (nothing sent to the device).
    Required<void()> onUpdate;
    // The main screen's spectrum grid and threshold line, and the refresher's wake-up.
    Required<void()> rebuildGrid;
    Required<void()> updateThresholdLine;
    Required<void()> displayEvent;

  private:
    MainScreenModel& model_;
};

}  // namespace kv
