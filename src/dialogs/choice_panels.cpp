/*
 * Builds the three touch panels and the tables behind them. Each panel derives from ChoicePanel,
 * which owns the window setup, the list of cells and the send path. addCell wires every cell's
 * tapped signal to choose, which asks the subclass's item for the bytes of that Tag and closes the
 * panel only when the link accepts them. Only the bandwidth panel reads shared receiver state, and
 * it relabels its fifteen cells from that state on each showing.
 */
#include "dialogs/choice_panels.h"

#include <QLabel>
#include <QMouseEvent>

#include "link/command_records.h"

namespace kv {

namespace choice {

namespace {

// These demodulator numbers pick a label column, and they match the Tags of the FM-W, USBQ, LSBQ
// and DIGI cells in the demodulator tables.
constexpr uint8_t kFmWide = 8, kUsbq = 9, kLsbq = 25, kDigi = 41;

using Column = std::array<const char*, kBandwidthCells>;
constexpr Column kOther = {"3,0k", "3,5k",  "4,0k",  "4,5k",  "5,0k",  "6,0k",  "7,0k", "8,0k",
                           "9,0k", "10,0k", "12,0k", "14,0k", "16,0k", "18,0k", "20,0k"};
constexpr Column kQuadrature = {"1,5k", "1,75k", "2,0k", "2,25k", "2,5k", "3,0k", "3,5k", "4,0k",
                                "4,5k", "5,0k",  "6,0k", "7,0k",  "8,0k", "9,0k", "10,0k"};
constexpr Column kDigital = {"125", "250", "500", "1,0k", "2,0k", "4,0k", "", "", "", "", "", "", "", "", ""};
// FM-W has two columns. kFmWideSet applies when the device reports the broadcast bandwidth set;
// otherwise kFmWidePlain applies, which blanks four of the eight cells that kFmWideSet labels
// (cells 0, 3, 5 and 7).
constexpr Column kFmWideSet = {"38k S", "50k S", "60k HQ", "60k S", "120k HQ", "140k S", "240k HQ", "300k HQ",
                               "",      "",      "",       "",      "",        "",       ""};
constexpr Column kFmWidePlain = {"", "50k S", "60k HQ", "", "120k HQ", "", "240k HQ", "",
                                 "", "",      "",       "", "",        "", ""};

}  // namespace

std::array<QString, kBandwidthCells> bandwidthLabels(uint8_t demodulator, bool fmBandwidthSet) {
    const Column* column = &kOther;
    // Example: demodulator 9 (USBQ) takes kQuadrature, so cell 0 reads "1,5k". Demodulator 0
    // matches no branch and keeps kOther, so cell 0 reads "3,0k".
    if (demodulator == kFmWide)
        column = fmBandwidthSet ? &kFmWideSet : &kFmWidePlain;
    else if (demodulator == kDigi)
        column = &kDigital;
    else if (demodulator == kUsbq || demodulator == kLsbq)
        column = &kQuadrature;
    std::array<QString, kBandwidthCells> labels;
    for (size_t k = 0; k < labels.size(); ++k) labels[k] = QString::fromLatin1((*column)[k]);
    return labels;
}

std::vector<uint8_t> demodulatorItem(int32_t tag) {
    return cmd::parameterRecord(cmd::Param::Demodulator, tag);
}

std::vector<uint8_t> bandwidthItem(int32_t tag) { return cmd::parameterRecord(cmd::Param::Bandwidth, tag); }

std::vector<uint8_t> stepItem(int32_t tag) { return cmd::tuningStepItem(tag); }

}  // namespace choice

namespace {

constexpr int kCellFontPx = 48;
const QColor kCellFill(0xF5, 0xF5, 0xF5), kCellOutline(0x40, 0x40, 0x40), kCellText(0, 0, 0);

QFont pixelFont(int px) {
    QFont f;
    f.setPixelSize(px);
    return f;
}

// This is a fixed caption beside a cell row. It is transparent to the mouse, so taps over it reach
// the panel instead of the label.
QLabel* sideLabel(QWidget* parent, const char* name, const QString& text, QRect rect, int px) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(pixelFont(px));
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    l->setGeometry(rect);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// This is a background band behind the cells. It is created before them, so as an earlier sibling
// it stacks below them.
QWidget* strip(QWidget* parent, const char* name, QRect rect, QColor fill) {
    auto* s = new QWidget(parent);
    s->setObjectName(name);
    s->setAutoFillBackground(true);
    QPalette pal = s->palette();
    pal.setColor(QPalette::Window, fill);
    s->setPalette(pal);
    s->setGeometry(rect);
    s->setAttribute(Qt::WA_TransparentForMouseEvents);  // not hit-testable
    return s;
}

}  // namespace

ChoiceCell::ChoiceCell(QWidget* parent, const QString& name, int32_t tag, QRect rect, QColor fill,
                       QColor outline, QColor text, int fontPx)
    : QFrame(parent), tag_(tag) {
    setObjectName(name);
    setProperty("Tag", tag);
    setGeometry(rect);
    // The object-name selector keeps the frame's fill and border from cascading onto the child
    // label.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 2px solid %3; }")
                      .arg(name, fill.name(), outline.name()));
    label_ = new QLabel(this);
    label_->setFont(pixelFont(fontPx));
    label_->setAlignment(Qt::AlignCenter);
    label_->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(text.name()));
    label_->setGeometry(0, 0, rect.width(), rect.height());
    // The label covers the whole cell but lets mouse events through, so presses land on the frame
    // itself.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChoiceCell::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ChoiceCell::mouseReleaseEvent(QMouseEvent* event) {
    // A tap needs a left press and a left release inside the cell. Sliding off the cell before
    // lifting cancels it.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    // A disabled cell, such as the bandwidth panel's unit cell, never emits.
    if (click && isEnabled()) emit tapped(tag_);
}

// The flags make a separate top-level window with a title bar and no window buttons, kept on top.
// open centres it on mainForm.
ChoicePanel::ChoicePanel(QWidget* mainForm, DialogLink link, const char* name, const QString& caption,
                         QSize size, QColor fill)
    : QWidget(mainForm,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      mainForm_(mainForm),
      link_(std::move(link)) {
    setObjectName(name);
    setWindowTitle(caption);
    setFixedSize(size);
    setWindowModality(Qt::ApplicationModal);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, fill);
    setPalette(pal);
}

void ChoicePanel::open() {
    // Without a main form, the panel is centred on a 1920 x 1200 area.
    QPoint at((1920 - width()) / 2, (1200 - height()) / 2);
    if (mainForm_) {
        at = QPoint((mainForm_->width() - width()) / 2, (mainForm_->height() - height()) / 2);
        // The panel is a top-level window, so the centre found in main-form coordinates must be
        // mapped to screen coordinates before move.
        at = mainForm_->mapToGlobal(at);
    }
    move(at);
    show();
    raise();
    activateWindow();
}

ChoiceCell* ChoicePanel::cell(int32_t tag) const {
    for (ChoiceCell* c : cells_) {
        if (c->tag() == tag) return c;
    }
    return nullptr;
}

ChoiceCell* ChoicePanel::addCell(const QString& name, int32_t tag, QRect rect, QColor fill, QColor outline,
                                 QColor text, const QString& label) {
    // The cell is parented to the panel, which therefore deletes it. cells_ only keeps non-owning
    // pointers for lookup.
    auto* c = new ChoiceCell(this, name, tag, rect, fill, outline, text, kCellFontPx);
    c->label()->setText(label);
    connect(c, &ChoiceCell::tapped, this, &ChoicePanel::choose);
    cells_.push_back(c);
    return c;
}

void ChoicePanel::choose(int32_t tag) {
    // A full queue shows "No WiFi Connection!" and keeps the panel open for another try.
    if (link_.send(item(tag), LimitPolicy::Refuse)) close();
}

TF_Demods::TF_Demods(QWidget* mainForm, DialogLink link)
    : ChoicePanel(mainForm, std::move(link), "F_Demods", QStringLiteral("Demodulator"), QSize(1280, 194),
                  QColor(0xFF, 0xFF, 0xFF)) {
    // Seven cells fit per row at a 152-pixel pitch. The last starts at 8 + 6 x 152 = 920 and ends
    // at 1065, which leaves x = 1072..1276 for the side label.
    constexpr int kFirstX = 8, kStep = 152, kCellW = 145, kCellH = 81;
    strip(this, "RSBSP", QRect(0, 0, 1280, 97), QColor(0xFF, 0xB6, 0xC1));
    strip(this, "Rectangle15", QRect(0, 97, 1280, 97), QColor(0xFF, 0xFF, 0x00));
    int n = 1;
    for (int row = 0; row < 2; ++row) {
        const auto& cells = row == 0 ? choice::kDemodUpper : choice::kDemodLower;
        // The rows sit at y 8 and 104, inside the pink band (0..96) and the yellow band (97..193).
        const int y = row == 0 ? 8 : 104;
        for (size_t i = 0; i < cells.size(); ++i) {
            addCell(QStringLiteral("Rectangle%1").arg(n++), cells[i].tag,
                    QRect(kFirstX + int(i) * kStep, y, kCellW, kCellH), kCellFill, kCellOutline, kCellText,
                    QString::fromLatin1(cells[i].label));
        }
        const int x = kFirstX + 7 * kStep;
        sideLabel(this, row == 0 ? "LSpec" : "LTime", row == 0 ? QStringLiteral("Spec-based") : "Time-based",
                  QRect(x, y, 1280 - x - 4, kCellH), 36);
    }
}

TF_BWs::TF_BWs(QWidget* mainForm, DialogLink link, const TReceiverState& state)
    : ChoicePanel(mainForm, std::move(link), "F_BWs", QStringLiteral("Bandwidth"), QSize(1737, 218),
                  QColor(0, 0, 0)),
      state_(state) {
    // Fifteen cells fill eight columns of two, with cell k in column k / 2 and even k on top. Cell
    // k = 14 is the upper cell of column 7, which leaves the lower slot of column 7 free for the
    // unit cell.
    constexpr int kFirstX = 8, kStep = 216, kCellW = 209, kCellH = 97;
    const QColor lightBlue(0xAD, 0xD8, 0xE6), black(0, 0, 0);
    // These are placeholder labels from the default column; setLabels replaces them on every show.
    const auto labels = choice::bandwidthLabels(0, false);  // the layout texts
    for (int k = 0; k < choice::kBandwidthCells; ++k) {
        const QRect rect(kFirstX + (k / 2) * kStep, k % 2 == 0 ? 8 : 112, kCellW, kCellH);
        ChoiceCell* c = addCell(QStringLiteral("Rectangle%1").arg(k + 1), k, rect, black, lightBlue,
                                lightBlue, labels[size_t(k)]);
        c->label()->setObjectName(QStringLiteral("LBW%1").arg(k + 1));
    }
    // The sixteenth cell only shows the unit.
    auto* unit = new ChoiceCell(this, "Rectangle16", -1, QRect(kFirstX + 7 * kStep, 112, kCellW, kCellH),
                                black, lightBlue, lightBlue, kCellFontPx);
    // The unit cell is built directly rather than through addCell, so it stays out of cells_ and
    // is connected to nothing. As a result, cell and labelOf never find it.
    unit->setEnabled(false);
    Label16 = unit->label();
    Label16->setObjectName("Label16");
    Label16->setText("Hz");
}

QLabel* TF_BWs::labelOf(int tag) const {
    ChoiceCell* c = cell(tag);
    return c ? c->label() : nullptr;
}

void TF_BWs::setLabels() {
    // state_ is a reference, so the receiver state must outlive the panel. Each call reads the
    // state's current values.
    const auto labels = choice::bandwidthLabels(state_.Demodulator, state_.FmBandwidthSet);
    for (int k = 0; k < choice::kBandwidthCells; ++k) labelOf(k)->setText(labels[size_t(k)]);
}

void TF_BWs::showEvent(QShowEvent* event) {
    // The labels are refreshed before the base show handling, so the panel never appears with the
    // previous demodulator's texts.
    setLabels();
    ChoicePanel::showEvent(event);
}

TF_Steps::TF_Steps(QWidget* mainForm, DialogLink link)
    : ChoicePanel(mainForm, std::move(link), "F_Steps", QStringLiteral("Frequency Step Grid / Hz"),
                  QSize(1298, 249), QColor(0x98, 0xFB, 0x98)) {
    // Fourteen steps fill seven columns. The last column starts at 8 + 6 x 184 = 1112 and ends at
    // 1289, inside the 1298-pixel panel; the rows sit at y 8 and 128.
    constexpr int kFirstX = 8, kStep = 184, kCellW = 177, kCellH = 113;
    for (size_t i = 0; i < choice::kSteps.size(); ++i) {
        const int column = int(i) / 2;
        const QRect rect(kFirstX + column * kStep, i % 2 == 0 ? 8 : 128, kCellW, kCellH);
        addCell(QStringLiteral("Rectangle%1").arg(i + 1), choice::kSteps[i].tag, rect, kCellFill,
                kCellOutline, kCellText, QString::fromLatin1(choice::kSteps[i].label));
    }
}

}  // namespace kv
