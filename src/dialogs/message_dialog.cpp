#include "dialogs/message_dialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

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

int32_t TF_Message::showMessage(const QString& text) {
    Message->setText(text);
    exec();
    return PressedTag;
}

int32_t TF_Message::askShutdown() {
    B_Shutdown->show();
    B_OK->hide();
    const int32_t answer = showMessage(kShutdownQuestion);
    B_Shutdown->hide();
    B_OK->show();
    return answer;
}

}  // namespace kv
