// F_WiFi, page 10: channel, network name and pass key of the unit's Wi-Fi bridge.
#pragma once

#include "dialogs/page_form.h"
#include "platform/hooks.h"

class QRadioButton;

namespace kv {

class TF_WiFi : public PageForm {
    Q_OBJECT
  public:
    explicit TF_WiFi(const FormContext& context);

    // Types 1-3 write the channel, network name and pass key; after any report "Set + Close" is enabled
    // once the channel field has been touched.
    void showReport(uint8_t type, WordView values) override;
    // The spectrum frames report whether the external antenna is in use.
    void setExternalAntenna(bool external);

    bool channelTouched() const { return channelTouched_; }

    QRadioButton* RBAnt = nullptr;
    QPushButton* B_Set = nullptr;
    QPushButton* B_Close = nullptr;  // "Close", button code 2570
    // After "Set + Close": the main screen's Wi-Fi quality falls to "0%".
    Required<void()> onSetAndClose;

  protected:
    void showEvent(QShowEvent* event) override;
    void rowPressed(int tag, QPoint pos) override;

  private:
    bool channelTouched_ = false;
};

}  // namespace kv
