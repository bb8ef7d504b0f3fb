#include "dialogs/message_dialog.h"

#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <optional>

namespace kv {

namespace {

constexpr int kWidth = 895, kHeight = 670;

QFont pixelFont(int px) {
    QFont f;
    f.setPixelSize(px);
    return f;
}

QPushButton* makeKey(QWidget* parent, const char* name, const char* text, int tag, int x, int y) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(name);
    b->setProperty("Tag", tag);
    b->setGeometry(x, y, 241, 74);
    b->setFont(pixelFont(36));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TF_Message::TF_Message(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName("F_Message");
    setWindowTitle("kVestra");
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setStyleSheet(
        "QDialog#F_Message { background: #FFA500; }"
        "QFrame#Rectangle1 { background: #F0FFFF; border: 1px solid #808080; border-radius: 6px; }"
        "QLineEdit#Message { background: transparent; border: none; color: black; }"
        "QPushButton { background: #E0E0E0; color: black; border: 2px solid #606060; border-radius: 8px; }"
        "QPushButton:pressed { background: #A0A0A0; }");

    Label1 = new QLabel("Attention!", this);
    Label1->setObjectName("Label1");
    Label1->setFont(pixelFont(48));
    Label1->setStyleSheet("color: #DC143C;");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(0, 12, kWidth, 64);

    Rectangle1 = new QFrame(this);
    Rectangle1->setObjectName("Rectangle1");
    Rectangle1->setGeometry((kWidth - 866) / 2, 88, 866, 434);

    Message = new QLineEdit("No Text", this);
    Message->setObjectName("Message");
    Message->setProperty("Tag", 1);
    Message->setReadOnly(true);
    Message->setAlignment(Qt::AlignCenter);
    Message->setFont(pixelFont(36));
    Message->setFocusPolicy(Qt::NoFocus);
    Message->setContextMenuPolicy(Qt::NoContextMenu);
    Message->setGeometry((kWidth - 833) / 2, 104, 833, 281);

    B_OK = makeKey(this, "B_OK", "OK", 1, 120, 543);
    B_Cancel = makeKey(this, "B_Cancel", "Cancel", 0, 528, 543);
    B_Shutdown = makeKey(this, "B_Shutdown", "Shut down!", 2, 328, 327);
    B_Shutdown->hide();
    B_Shutdown->raise();

    for (QPushButton* b : {B_OK, B_Cancel, B_Shutdown}) {
        connect(b, &QPushButton::clicked, this, [this, b] { B_OKClick(b); });
    }
}

struct TF_Message::Request {
    QString text;
    bool shutdownQuestion = false;
    bool detached = false;  // a notice nobody waits for; the box owns it
    QEventLoop loop;
    std::optional<int32_t> answer;
};

TF_Message::~TF_Message() {
    // Callers still waiting read "Cancel" and do not touch the box again.
    for (Request* r : requests_) {
        if (r->detached) {
            delete r;
            continue;
        }
        r->answer = 0;
        r->loop.quit();
    }
}

void TF_Message::showEvent(QShowEvent* event) {
    PressedTag = 0;
    if (const QScreen* screen =
            parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void TF_Message::B_OKClick(QPushButton* sender) {
    PressedTag = sender->property("Tag").toInt();
    // Every key carries a non-zero modal result, Cancel included.
    done(PressedTag == 0 ? 3 : PressedTag);
}

void TF_Message::done(int result) {
    QDialog::done(result);
    if (requests_.empty()) return;
    finishFront();
    if (!requests_.empty()) showFront();  // the next message in line follows at once
}

void TF_Message::finishFront() {
    Request* answered = requests_.front();
    requests_.pop_front();
    if (answered->detached) {
        delete answered;
    } else {
        answered->answer = PressedTag;
        answered->loop.quit();
    }
    // The plain set of keys between showings.
    B_Shutdown->hide();
    B_OK->show();
}

void TF_Message::showFront() {
    const Request& r = *requests_.front();
    B_Shutdown->setVisible(r.shutdownQuestion);
    B_OK->setVisible(!r.shutdownQuestion);
    Message->setText(r.text);
    show();
    raise();
    activateWindow();
}

int32_t TF_Message::ask(const QString& text, bool shutdownQuestion) {
    Request r;
    r.text = text;
    r.shutdownQuestion = shutdownQuestion;
    requests_.push_back(&r);
    // A message asked for while another is on show waits in line; this loop runs until its own answer,
    // while the box shows the earlier ones. Calls nest, so an earlier caller's loop may only return after
    // this one: each reads its own answer all the same.
    if (requests_.size() == 1) showFront();
    if (!r.answer) r.loop.exec(QEventLoop::DialogExec);
    if (r.answer) return *r.answer;
    // The program is quitting: the loop ended without an answer.
    const bool onShow = requests_.front() == &r;
    requests_.erase(std::find(requests_.begin(), requests_.end(), &r));
    if (onShow) {
        QDialog::done(0);
        B_Shutdown->hide();
        B_OK->show();
    }
    return 0;
}

int32_t TF_Message::showMessage(const QString& text) { return ask(text, false); }

void TF_Message::notify(const QString& text) {
    if (requests_.empty()) {
        ask(text, false);
        return;
    }
    for (const Request* r : requests_)
        if (r->detached && r->text == text) return;
    auto* r = new Request;
    r->text = text;
    r->detached = true;
    requests_.push_back(r);
}

int32_t TF_Message::askShutdown() { return ask(QString::fromLatin1(kShutdownQuestion), true); }

}  // namespace kv
