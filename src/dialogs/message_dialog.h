// F_Message: the program's one modal message box. A caller sets the text of `Message`, shows the box
// modally and, for a question, reads `PressedTag` (0 no / Cancel, 1 OK, 2 Shut down!).
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class TF_Message : public QDialog {
    Q_OBJECT
  public:
    explicit TF_Message(QWidget* parent = nullptr);

    // Controls, named as on the form.
    QLabel* Label1 = nullptr;
    QFrame* Rectangle1 = nullptr;
    QLineEdit* Message = nullptr;
    QPushButton* B_OK = nullptr;
    QPushButton* B_Cancel = nullptr;
    QPushButton* B_Shutdown = nullptr;

    // Tag of the button that closed the box the last time; 0 while it is open.
    int32_t PressedTag = 0;

    // The three steps every caller performs: set the text, show modally, return PressedTag.
    // UI thread only; never call it while holding the send queue's lock.
    int32_t showMessage(const QString& text);
    // The shut-down question: "Shut down!" in place of "OK" while it is shown, the plain set afterwards.
    // Returns 2 for "Shut down!", 0 for "Cancel".
    int32_t askShutdown();

    static constexpr const char* kShutdownQuestion = "Shut down kVestra?";

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void B_OKClick(QPushButton* sender);
};

}  // namespace kv
