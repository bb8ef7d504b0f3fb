/*
 * Shows the DAB page: the channel row, four information rows, a signal bar, a slide picture, a
 * text panel and a list of numbered programmes whose visible window the device drives. Device
 * reports arrive in showReport and update the rows, the list names or the window top. topIndex_
 * alone defines the window, and each change to it is followed by scrollToTop and
 * placeSelectionFrame, so the list and the cyan frame stay in step. Tapping a programme sends its
 * index, and pressing the channel row calls sendSelection.
 */
#include "dialogs/dab_dialog.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "dialogs/row_texts.h"
#include "link/command_records.h"
#include "link/device_names.h"

namespace kv {

namespace {
constexpr int kWidth = 1282, kHeight = 703;
// The programme list sits at the right edge with a 10-pixel margin: x = 1282 - 735 = 547, ending
// at 1272.
constexpr int kListX = kWidth - 735, kListY = 12, kListWidth = 725;
// These are upper bounds, in bytes, on each text field read from a report. The text lambda in
// showReport also clips them to the bytes actually present.
constexpr size_t kChannelBytes = 14, kRowTextBytes = 80, kLongTextBytes = 128;
constexpr size_t kSampleRateBytes = 3, kBitRateBytes = 4;
// A programme text "P..." carries its 1-based number from this character on.
constexpr int kProgrammeNumberAt = 10;

QFont pixelFont(int px) {
    QFont f;
    f.setPixelSize(px);
    return f;
}
}  // namespace

SlidePicture::SlidePicture(QWidget* parent) : QLabel(parent) {}

QPixmap SlidePicture::placeholder(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(QColor(0x30, 0x30, 0x30));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(pixmap.rect());
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 3));
    p.setBrush(Qt::NoBrush);
    const QRectF frame = r.adjusted(r.width() * 0.3, r.height() * 0.22, -r.width() * 0.3, -r.height() * 0.38);
    p.drawRoundedRect(frame, 6, 6);
    p.drawEllipse(QRectF(frame.left() + frame.width() * 0.15, frame.top() + frame.height() * 0.2,
                         frame.width() * 0.2, frame.width() * 0.2));
    p.drawPolyline(QPolygonF(
        {QPointF(frame.left() + 6, frame.bottom() - 6), QPointF(frame.center().x() - 4, frame.center().y()),
         QPointF(frame.center().x() + 10, frame.bottom() - frame.height() * 0.3),
         QPointF(frame.right() - frame.width() * 0.2, frame.top() + frame.height() * 0.45),
         QPointF(frame.right() - 6, frame.bottom() - 6)}));
    QFont f;
    // The caption scales with the picture but never drops below 10 px; for example, a
    // 120-pixel-high placeholder gets 13 px.
    f.setPixelSize(std::max(10, size.height() / 9));
    p.setFont(f);
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    p.drawText(QRectF(r.left(), r.bottom() - r.height() * 0.33, r.width(), r.height() * 0.25),
               Qt::AlignCenter, QStringLiteral("Slide Show"));
    return pixmap;
}

void SlidePicture::toggleZoom() {
    // The unzoomed size is captured on the first toggle only. Zooming therefore always scales that
    // size rather than the current one, and toggling twice returns exactly to it.
    if (base_.isEmpty()) base_ = size();
    scale_ = scale_ == 1.0 ? kZoom : 1.0;
    resize(int(base_.width() * scale_ + 0.5), int(base_.height() * scale_ + 0.5));
    // The picture is raised so that, when enlarged, it covers neighbouring widgets instead of
    // sliding under them.
    raise();
}

void SlidePicture::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) toggleZoom();
}

TF_DAB::TF_DAB(const FormContext& context)
    : PageForm(context, FormLook{"F_DAB", "DAB", {kWidth, kHeight}, QColor(0x8B, 0x00, 0x00), QPoint(4, 4)},
               page::DAB) {
    titleLabel()->hide();

    QLineEdit* channel =
        addRow(0, QString(), QStringLiteral("Search DAB..."), QRect(), QRect(16, 16, 510, 100));
    channel->setFont(pixelFont(72));
    channel->setAlignment(Qt::AlignCenter);
    channel->setMaxLength(kChannelLength);
    setRowStyle(0, style::Edit1Style2);
    setSelectedRow(0);
    // Row 0, the channel, is the only selectable row; rows 1..4 only display values.
    setSelectableRows({0});

    const struct {
        int tag;
        const char* label;
        const char* name;
    } kRows[] = {{1, "Samplerate:", "Label1"},
                 {2, "Bitrate:", "Label2"},
                 {3, "MOT 1:", "Label6"},
                 {4, "MOT 2:", "Label7"}};
    for (int i = 0; i < 4; ++i) {
        // Rows 1..4 stack at a 62-pixel pitch: y = 130, 192, 254 and 316.
        const int y = 130 + i * 62;
        QLineEdit* edit = addRow(kRows[i].tag, QString::fromUtf8(kRows[i].label), QString(),
                                 QRect(16, y, 200, 56), QRect(216, y, 230, 56));
        edit->setFont(pixelFont(40));
        rowLabel(kRows[i].tag)->setObjectName(kRows[i].name);
        rowLabel(kRows[i].tag)->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    }

    PBRSSI = new QProgressBar(this);
    PBRSSI->setObjectName("PBRSSI");
    PBRSSI->setOrientation(Qt::Vertical);
    PBRSSI->setRange(0, 100);
    PBRSSI->setValue(0);
    PBRSSI->setTextVisible(false);
    PBRSSI->setGeometry(470, 160, 40, 200);
    for (auto [text, y] : {std::pair{"100%", 130}, {"0%", 362}, {"RSSIBER", 392}}) {
        auto* l = new QLabel(text, this);
        l->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(440, y, 100, 26);
    }

    RMOT = new SlidePicture(this);
    RMOT->setObjectName("RMOT");
    RMOT->setStyleSheet(QStringLiteral("QLabel#RMOT { border: 2px solid #FFFFFF; background: #404040; }"));
    RMOT->setScaledContents(true);
    RMOT->setGeometry(16, 400, 322, 242);
    // The picture starts with the drawn placeholder, which scaled contents stretch to fill the 322
    // x 242 frame.
    RMOT->setPixmap(SlidePicture::placeholder(QSize(160, 120)));
    PB_SL = new QProgressBar(this);
    PB_SL->setObjectName("PB_SL");
    PB_SL->setRange(0, 100);
    PB_SL->setValue(0);
    PB_SL->setTextVisible(false);
    PB_SL->setGeometry(16, 648, 322, 14);

    auto* textPanel = new QWidget(this);
    textPanel->setStyleSheet(QStringLiteral("background: #000000;"));
    textPanel->setGeometry(350, 420, kListX - 362, 240);
    LText = new QLabel(textPanel);
    LText->setObjectName("LText");
    LText->setFont(pixelFont(24));
    LText->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    LText->setWordWrap(true);
    LText->setGeometry(6, 6, textPanel->width() - 12, textPanel->height() - 12);

    LV_Prog = new QListWidget(this);
    LV_Prog->setObjectName("LV_Prog");
    QFont listFont(QStringLiteral("Courier New"));
    listFont.setStyleHint(QFont::TypeWriter);
    listFont.setPixelSize(28);
    LV_Prog->setFont(listFont);
    LV_Prog->setWordWrap(true);
    LV_Prog->setFocusPolicy(Qt::NoFocus);
    LV_Prog->setUniformItemSizes(true);
    LV_Prog->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The device moves the visible window; the list offers no scrolling of its own.
    LV_Prog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LV_Prog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LV_Prog->setAutoScroll(false);
    // Wheel events on the viewport are intercepted in eventFilter, so the wheel never scrolls the
    // list itself.
    LV_Prog->viewport()->installEventFilter(this);
    // With per-item scrolling, the bar's value is the top row index, which listScrolled compares
    // with topIndex_.
    connect(LV_Prog->verticalScrollBar(), &QScrollBar::valueChanged, this, &TF_DAB::listScrolled);
    LV_Prog->setStyleSheet(
        QStringLiteral("QListWidget { color: #FAFAD2; background: #000000; }"
                       "QListWidget::item { height: %1px; border-bottom: 1px solid #FFFFFF; }")
            .arg(kRowPitch - 1));
    // The list is exactly kVisibleRows rows tall, plus 4 pixels of border.
    LV_Prog->setGeometry(kListX, kListY, kListWidth, kVisibleRows * kRowPitch + 4);

    RSelect = new QFrame(this);
    RSelect->setObjectName("RSelect");
    RSelect->setStyleSheet(
        QStringLiteral("QFrame#RSelect { border: 2px solid #00FFFF; background: transparent; }"));
    RSelect->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The frame is one row tall plus its border, and placeSelectionFrame only moves it vertically.
    RSelect->setGeometry(kListX, kListY - 2, kListWidth, kRowPitch + 5);

    connect(LV_Prog, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int index = LV_Prog->row(item);
        // Only the low byte of the row index is sent. The click also makes the item current, and
        // the frame then follows that row.
        link().send(cmd::shortRecord(uint8_t(index & 0xFF), cmd::Page::Dab), LimitPolicy::Refuse);
        placeSelectionFrame();
    });

    setActivationRecord(true);
    rebuildList();
}

void TF_DAB::listScrolled(int top) {
    // A scroll that lands on topIndex_ is just the list following scrollToTop and needs nothing
    // more. Any other scroll is snapped back to topIndex_.
    if (top == topIndex_) return;
    scrollToTop();
    placeSelectionFrame();
}

bool TF_DAB::eventFilter(QObject* watched, QEvent* event) {
    // The wheel over the list turns the main knob like the wheel anywhere else on the dialog.
    if (event->type() == QEvent::Wheel && LV_Prog && watched == LV_Prog->viewport()) {
        // The event is forwarded to the dialog itself and then consumed, so the list does not
        // scroll as well.
        QApplication::sendEvent(this, event);
        return true;
    }
    return PageForm::eventFilter(watched, event);
}

void TF_DAB::rebuildList() {
    LV_Prog->clear();
    for (int i = 1; i <= kProgrammes; ++i) LV_Prog->addItem(QString::number(i));
    topIndex_ = 0;
    // This is the highest top row that still fills the window with programmes.
    maxTopIndex_ = kProgrammes - kVisibleRows;
    scrollToTop();
    LV_Prog->setCurrentRow(0);
    placeSelectionFrame();
}

void TF_DAB::scrollToTop() {
    if (QListWidgetItem* item = LV_Prog->item(topIndex_))
        LV_Prog->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void TF_DAB::placeSelectionFrame() {
    const int s = LV_Prog->currentRow();
    // A current row outside the visible window gets no frame, rather than a frame drawn over
    // another widget.
    if (s < topIndex_ || s > topIndex_ + kVisibleRows - 1) {
        RSelect->hide();
        return;
    }
    // Example: current row 5 with top row 3 puts the frame two pitches down, at 2 x kRowPitch +
    // kListY - 2.
    RSelect->move(RSelect->x(), (s - topIndex_) * kRowPitch + (kListY - 2));
    RSelect->show();
    RSelect->raise();
}

void TF_DAB::showEvent(QShowEvent* event) {
    // Each showing restarts with a fresh list scrolled to the top and the placeholder channel
    // text.
    rebuildList();
    setSelectedRow(0);
    setRowText(0, QStringLiteral("Search DAB..."));
    PageForm::showEvent(event);
}

void TF_DAB::rowPressed(int tag, QPoint) {
    if (tag == 0) sendSelection(0, kChannelLength);
}

void TF_DAB::channelText(const QString& text) {
    setRowText(0, text);
    if (!text.startsWith(QLatin1Char('P'))) return;
    // "P" texts carry the programme number; a text without a number there selects nothing.
    bool ok = false;
    // The number runs from character 10 to the next space or the end of the text; for example,
    // "12" there selects row 11.
    const QString digits = text.mid(kProgrammeNumberAt).section(QLatin1Char(' '), 0, 0);
    const int number = digits.toInt(&ok);
    if (!ok || number < 1 || number > LV_Prog->count()) return;
    const int selected = number - 1;
    LV_Prog->setCurrentRow(selected);
    // The window moves only as far as needed: a row below it becomes the last visible row, and a
    // row above it becomes the first.
    if (selected > topIndex_ + kVisibleRows - 1) {
        topIndex_ = selected - (kVisibleRows - 1);
    } else if (selected < topIndex_) {
        topIndex_ = selected;
    }
    scrollToTop();
    placeSelectionFrame();
}

void TF_DAB::showReport(uint8_t type, WordView values) {
    if (values.empty()) return;
    const WordView words = values.from(1);  // the item walk has bounded them by the count
    const uint8_t* data = words.data();
    const size_t bytes = words.bytes();
    // Reads up to max Latin-1 bytes from offset, clipped to the bytes present. An offset at or
    // past the end gives an empty text.
    auto text = [&](size_t offset, size_t max) {
        return offset >= bytes ? QString()
                               : rowtext::latin1Text(data + offset, std::min(max, bytes - offset));
    };
    switch (type) {
        case report::dab::Scroll:
            if (words.empty()) return;
            // A zero word moves the window one row down the list, and any other value moves it one
            // row up. The top stops at 0 and at maxTopIndex_.
            if (words[0] == 0) {
                if (topIndex_ < maxTopIndex_) ++topIndex_;
            } else if (topIndex_ > 0) {
                --topIndex_;
            }
            scrollToTop();
            placeSelectionFrame();
            break;
        case report::dab::Channel:
            // Channel texts go through channelText, so "P" texts also move the selection.
            channelText(text(0, kChannelBytes).left(kChannelLength));
            break;
        case report::dab::ProgrammeName:
            // Word 0 is the 0-based row, and an index past the end of the list is ignored. The
            // name begins after that word, at byte 4.
            if (words.empty() || words[0] >= uint32_t(LV_Prog->count())) return;
            LV_Prog->item(int(words[0]))->setText(text(4, kRowTextBytes));
            break;
        case report::dab::SampleRate:
            setRowText(1, text(0, kSampleRateBytes) + QStringLiteral("kSpls"));
            break;
        case report::dab::BitRate:
            setRowText(2, text(0, kBitRateBytes) + QStringLiteral("kBit"));
            break;
        case report::dab::Quality:
            // The quality word is clamped to the bar's 0..100 range.
            if (!words.empty()) PBRSSI->setValue(std::clamp(int32_t(words[0]), 0, 100));
            break;
        case report::dab::Text:
            LText->setText(text(0, kLongTextBytes));
            break;
        case report::dab::Services:
            if (words.empty()) return;
            // The low byte of word 0 names the MOT 1 service, and the next byte names the MOT 2
            // service.
            setRowText(3, rowtext::dabServiceName(uint8_t(words[0] & 0xFF)));
            setRowText(4, rowtext::dabServiceName(uint8_t((words[0] >> 8) & 0xFF)));
            break;
        default:
            break;
    }
}

}  // namespace kv
