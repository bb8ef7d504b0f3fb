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
    // unless its high-pass is off. Types 10-15 move the equaliser's sliders as the armed flags allow.
    void showReport(uint8_t type, WordView values) override;

    // Whether slider `index` (0 = TB1) sends its next movement.
    bool armed(int index) const { return armed_[size_t(index)]; }

    std::array<QSlider*, 6> TB{};   // TB1 ... TB6, Tags 10 ... 15
    QPushButton* B_Exit = nullptr;  // "Close", button code 1034

  protected:
    // A slider's paint arms it.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void sliderMoved(int index, int position);

    std::array<bool, 6> armed_{};
    bool reporting_ = false;  // a report is moving a slider
};

}  // namespace kv
