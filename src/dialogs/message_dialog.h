// F_Message: the program's one modal message box. A caller sets the text of `Message`, shows the box
// modally and, for a question, reads the answer (0 no / Cancel, 1 OK, 2 Shut down!).
//
// Messages asked for while the box is open wait for it: each one is shown in its turn, and every caller
// gets the answer to its own message, however the calls nest.
#pragma once

#include <QDialog>
#include <deque>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class TF_Message : public QDialog {
    Q_OBJECT
  public:
    explicit TF_Message(QWidget* parent = nullptr);
    ~TF_Message() override;

    // Controls, named as on the form.
    QLabel* Label1 = nullptr;
    QFrame* Rectangle1 = nullptr;
    QLineEdit* Message = nullptr;
    QPushButton* B_OK = nullptr;
    QPushButton* B_Cancel = nullptr;
    QPushButton* B_Shutdown = nullptr;

    // Tag of the button that closed the box the last time; 0 while it is open.
    int32_t PressedTag = 0;

    // Shows `text` modally and returns the Tag of the key that closed it (0 also when the program quits
    // while it waits). UI thread only; never call it while holding the send queue's lock.
    int32_t showMessage(const QString& text);
    // The shut-down question: "Shut down!" in place of "OK" while it is shown, the plain set afterwards.
    // Returns 2 for "Shut down!", 0 for "Cancel".
    int32_t askShutdown();
    // A notice whose answer nobody reads. With the box free it is shown like `showMessage`; while another
    // message is open it joins the line and returns at once (a notice with the same text already waiting
    // is not added again), so notices that keep coming never stack up waiting callers.
    void notify(const QString& text);

    // Messages asked for and not yet answered, the one on show included.
    size_t pending() const { return requests_.size(); }

    static constexpr const char* kShutdownQuestion = "Shut down kVestra?";

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct Request;
    int32_t ask(const QString& text, bool shutdownQuestion);
    void finishFront();
    void showFront();
    void B_OKClick(QPushButton* sender);

    std::deque<Request*> requests_;  // the front one is on show
};

}  // namespace kv
