// F_Recorder, page 13: the list of recordings. Its local work (play, delete, export) comes later; the
// device scrolls the list and closes the page after "Close".
#pragma once

#include "dialogs/page_form.h"

class QListWidget;
class QSlider;

namespace kv {

class TF_Recorder : public PageForm {
    Q_OBJECT
  public:
    explicit TF_Recorder(const FormContext& context);

    // Any type: value 0 scrolls one row towards the end, any other value one row back.
    void showReport(uint8_t type, WordView values) override;

    // The list window as the device wants it (the first visible row and its largest value).
    int topIndex() const { return topIndex_; }
    int maxTopIndex() const { return maxTopIndex_; }
    void setListWindow(int top, int maxTop);

    QListWidget* LV_Files = nullptr;
    QSlider* TB_Play = nullptr;
    QLabel* L_Bytes = nullptr;
    QLabel* L_Progress = nullptr;
    QPushButton* B_Delete = nullptr;
    QPushButton* B_Play = nullptr;
    QPushButton* B_Stop = nullptr;
    QPushButton* B_Export = nullptr;
    QPushButton* B_Exit = nullptr;  // "Close", button code 10

  private:
    int topIndex_ = 0;
    int maxTopIndex_ = 0;
    static constexpr int kVisibleRows = 10;
};

}  // namespace kv
