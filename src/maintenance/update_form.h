// F_Update: the software-update dialog. It exists, hidden, from start-up to the end of the program; the
// receive thread asks whether it is visible to tell update replies from frames. Here: the form, its
// heading and its link lamp (C_WLAN, L_WLAN), which the link quality drives.
#pragma once

#include <QWidget>

#include "dialogs/kro_dialog.h"  // Disc, the lamp circle
#include "platform/hooks.h"

class QLabel;

namespace kv {

class TF_Update : public QWidget {
    Q_OBJECT
  public:
    explicit TF_Update(QWidget* mainForm);

    static constexpr int kWidth = 776, kHeight = 756;

    // Called with true when the form is shown and false when it is hidden. The form starts hidden and
    // nothing is called until it is first shown.
    void setVisibilityListener(Optional<void(bool visible)> listener);

    // The link lamp reads green ("WiFi ready!"): an update may start.
    bool linkReady() const;

    QLabel* Label1 = nullptr;  // heading
    Disc* C_WLAN = nullptr;
    QLabel* L_WLAN = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    Optional<void(bool)> visibility_;
};

}  // namespace kv
