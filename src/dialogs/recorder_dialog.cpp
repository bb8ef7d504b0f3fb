#include "dialogs/recorder_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include "link/command_records.h"

namespace kv {

namespace {
constexpr int kWidth = 552, kHeight = 736;
constexpr int kRowHeight = 66;
}  // namespace

TF_Recorder::TF_Recorder(const FormContext& context)
    : PageForm(context,
               FormLook{"F_Recorder", "Recorder", {kWidth, kHeight}, QColor(0x87, 0xCE, 0xFA), std::nullopt},
               page::Recorder) {
    titleLabel()->setObjectName("Recorder");

    LV_Files = new QListWidget(this);
    LV_Files->setObjectName("LV_Files");
    LV_Files->setAlternatingRowColors(true);
    LV_Files->setFocusPolicy(Qt::NoFocus);
    QFont listFont;
    listFont.setPixelSize(36);
    LV_Files->setFont(listFont);
    LV_Files->setStyleSheet(
        QStringLiteral("QListWidget { color: #00FF7F; background: #1E1E1E; "
                       "alternate-background-color: #2E2E2E; } QListWidget::item { height: %1px; }")
            .arg(kRowHeight));
    LV_Files->setGeometry(250, 80, kWidth - 265, kHeight - 95);

    B_Play = addKey("B_Play", "Play", 0, QRect(20, 90, 209, 65));
    B_Stop = addKey("B_Stop", "Stop", 0, QRect(20, 175, 209, 65));
    B_Stop->setEnabled(false);
    auto* frame = new QFrame(this);
    frame->setObjectName("Rectangle2");
    frame->setStyleSheet(QStringLiteral("QFrame#Rectangle2 { border: 3px solid #FF0000; }"));
    frame->setGeometry(14, 254, 221, 77);
    B_Delete = addKey("B_Delete", "Delete", 0, QRect(20, 260, 209, 65));
    B_Export = addKey("B_Export", "Export", 10, QRect(20, 350, 209, 65));

    TB_Play = new QSlider(Qt::Horizontal, this);
    TB_Play->setObjectName("TB_Play");
    TB_Play->setRange(0, 100);
    TB_Play->setFocusPolicy(Qt::NoFocus);
    TB_Play->setGeometry(20, 450, 209, 40);
    L_Bytes = new QLabel("Bytes:", this);
    L_Bytes->setObjectName("L_Bytes");
    L_Bytes->setGeometry(20, 495, 80, 28);
    L_Progress = new QLabel("0", this);
    L_Progress->setObjectName("L_Progress");
    L_Progress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Progress->setGeometry(100, 495, 129, 28);

    B_Exit = addKey("B_Exit", "Close", 10, QRect(20, kHeight - 85, 209, 65));
    setCloseKey(B_Exit, cmd::buttonRecord(cmd::Button::RecorderExit), LimitPolicy::Refuse);
}

void TF_Recorder::setListWindow(int top, int maxTop) {
    topIndex_ = top;
    maxTopIndex_ = maxTop;
}

void TF_Recorder::showReport(uint8_t, WordView values) {
    if (values.empty()) return;
    int visible = 0;
    if (values[0] == 0) {
        if (topIndex_ < maxTopIndex_) ++topIndex_;
        visible = topIndex_ + kVisibleRows - 1;
    } else {
        if (topIndex_ > 0) --topIndex_;
        visible = topIndex_;
    }
    // A row the list does not have cannot be scrolled to: nothing happens then.
    if (QListWidgetItem* item = LV_Files->item(visible)) LV_Files->scrollToItem(item);
}

}  // namespace kv
