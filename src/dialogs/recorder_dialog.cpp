/*
 * Builds the recorder page's controls and runs three activities on one selected row: playing the
 * recording through player_ while the host's live audio is paused, copying it to D: with export_,
 * and deleting it on a double tap. The list widget mirrors list_. list_ is rebuilt from the files
 * found on C: at each showing, its selection follows the widget's current row, and device reports
 * only scroll it. Playing and copying each lock the other keys and share one bar and one label
 * pair for progress. Each start therefore checks that neither is running, and stopPlaying or
 * restoreAfterExport must run to unlock the page. Hiding the page stops playback and aborts any
 * copy.
 */
#include "dialogs/recorder_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <system_error>

#include "link/command_records.h"
#include "platform/drives.h"

namespace kv {

namespace {
// Client size of the form; the list and the Close key are laid out from it, e.g. the list is 552 -
// 265 = 287 wide and 736 - 95 = 641 tall.
constexpr int kWidth = 552, kHeight = 736;
constexpr int kRowHeight = 66;
// Interval of Timer1, which updates the bar and the time text while a recording plays.
constexpr int kProgressMs = 100;
constexpr int kSeekBarStart = 2;  // where the bar stands after the list is rebuilt

// Recording n as a drive-letter path, e.g. n = 3 gives C:\WAV\File3.WAV; both helpers' paths go
// through drives().map before any file operation.
QString recordingPath(int n) { return QStringLiteral("C:\\WAV\\File%1.WAV").arg(n); }
QString exportPath(int n) { return QStringLiteral("D:\\WAV\\File%1.WAV").arg(n); }
}  // namespace

// player_ gets its sound output from the host through the factory lambda, and export_ reports back
// through exportProgress and exportFinished, so both lambdas refer to this page and its host.
TF_Recorder::TF_Recorder(const FormContext& context, RecorderHost& host)
    : PageForm(context,
               FormLook{"F_Recorder", "Recorder", {kWidth, kHeight}, QColor(0x87, 0xCE, 0xFA), std::nullopt},
               page::Recorder),
      host_(host),
      player_([&host] { return host.openPlaybackOutput(); }),
      export_([this](uint64_t copied, uint64_t total) { exportProgress(copied, total); },
              [this](FileExport::Outcome outcome) { exportFinished(outcome); }) {
    // The title label is named Recorder, apart from the form's own object name F_Recorder.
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
    // Selection flows from the widget to list_, and a cleared current row (-1) becomes no
    // selection; showList blocks this signal while it sets the row back from list_.
    connect(LV_Files, &QListWidget::currentRowChanged, this,
            [this](int row) { list_.select(row >= 0 ? std::optional<int>(row) : std::nullopt); });

    B_Play = addKey("B_Play", "Play", 0, QRect(20, 90, 209, 65));
    B_Stop = addKey("B_Stop", "Stop", 0, QRect(20, 175, 209, 65));
    // Stop only has work while something plays or copies; B_PlayClick and B_ExportClick enable it.
    B_Stop->setEnabled(false);
    // A red frame 6 px larger each way than the Delete key (221 x 77 around 209 x 65), created
    // before the key so the key lies above it.
    auto* frame = new QFrame(this);
    frame->setObjectName("Rectangle2");
    frame->setStyleSheet(QStringLiteral("QFrame#Rectangle2 { border: 3px solid #FF0000; }"));
    frame->setGeometry(14, 254, 221, 77);
    B_Delete = addKey("B_Delete", "Delete", 0, QRect(20, 260, 209, 65));
    B_Export = addKey("B_Export", "Export", 10, QRect(20, 350, 209, 65));

    TB_Play = new QSlider(Qt::Horizontal, this);
    TB_Play->setObjectName("TB_Play");
    // The bar holds a percentage, of playing time or of copied bytes.
    TB_Play->setRange(0, 100);
    TB_Play->setFocusPolicy(Qt::NoFocus);
    TB_Play->setGeometry(20, 450, 209, 40);
    // L_Bytes reads Bytes: during a copy and Time: during playback, with L_Progress showing the
    // matching number.
    L_Bytes = new QLabel("Bytes:", this);
    L_Bytes->setObjectName("L_Bytes");
    L_Bytes->setGeometry(20, 495, 80, 28);
    L_Progress = new QLabel("0", this);
    L_Progress->setObjectName("L_Progress");
    L_Progress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Progress->setGeometry(100, 495, 129, 28);

    B_Exit = addKey("B_Exit", "Close", 10, QRect(20, kHeight - 85, 209, 65));
    // Close sends its record from B_ExitClick itself, so the key is registered without a record.
    setCloseKey(B_Exit);

    Timer1 = new QTimer(this);
    Timer1->setInterval(kProgressMs);
    connect(Timer1, &QTimer::timeout, this, &TF_Recorder::Timer1Timer);
    connect(B_Play, &QPushButton::clicked, this, &TF_Recorder::B_PlayClick);
    connect(B_Stop, &QPushButton::clicked, this, &TF_Recorder::B_StopClick);
    connect(B_Export, &QPushButton::clicked, this, &TF_Recorder::B_ExportClick);
    connect(B_Exit, &QPushButton::clicked, this, &TF_Recorder::B_ExitClick);
    // Delete acts on a double tap only; the bar seeks under a held button or a finger.
    B_Delete->installEventFilter(this);
    TB_Play->installEventFilter(this);
}

TF_Recorder::~TF_Recorder() {
    // A page destroyed mid-play still gives the live audio back to the host.
    if (player_.playing()) stopPlaying();
}

void TF_Recorder::showEvent(QShowEvent* event) {
    PageForm::showEvent(event);
    // The base show runs first; then the list is re-read from C:, so it matches the files present
    // at every showing.
    rebuildList();
}

void TF_Recorder::hideEvent(QHideEvent* event) {
    // Closed by the device while busy: the live audio comes back and no copy goes on unseen.
    if (player_.playing()) stopPlaying();
    export_.abort();
    PageForm::hideEvent(event);
}

bool TF_Recorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == B_Delete) {
        // Single clicks on Delete pass through unhandled and nothing is connected to them; only a
        // double click on an enabled key acts, and it is consumed.
        if (event->type() == QEvent::MouseButtonDblClick && B_Delete->isEnabled()) {
            B_DeleteDblClick();
            return true;
        }
        return false;
    }
    if (watched == TB_Play) {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Press and drag with the left button seek; the event is consumed either way, so the
            // slider's own paging and dragging never run.
            if (mouse->buttons() & Qt::LeftButton) seekTo(percentAt(int(mouse->position().x())));
            return true;
        }
        // Release and double click are swallowed too, leaving the slider no mouse input of its
        // own; other events such as painting go through.
        return type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
    }
    return PageForm::eventFilter(watched, event);
}

// Maps an x in the bar to a value the way the style lays out the handle: the span is the width
// less one handle, and x is shifted by half a handle so the handle centres under the finger; with
// a 20 px handle, width 209 gives span 189 and x = 104 gives position 94, about 50.
int TF_Recorder::percentAt(int x) const {
    QStyleOptionSlider option;
    option.initFrom(TB_Play);
    option.orientation = Qt::Horizontal;
    option.minimum = TB_Play->minimum();
    option.maximum = TB_Play->maximum();
    const QRect handle =
        TB_Play->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, TB_Play);
    const int span = TB_Play->width() - handle.width();
    return QStyle::sliderValueFromPosition(TB_Play->minimum(), TB_Play->maximum(), x - handle.width() / 2,
                                           span);
}

// ---- the list

void TF_Recorder::rebuildList() {
    // rebuild probes each recording number against C:, and its result is the row that showList
    // scrolls into view.
    const DriveMap& drives = host_.drives();
    const int last =
        list_.rebuild([&drives](int n) { return drives.exists(recordingPath(n).toStdString()); });
    showList(last);
    // Rebuilding also resets the bar, whatever it showed from the last play or copy.
    TB_Play->setValue(kSeekBarStart);
}

void TF_Recorder::showList(std::optional<int> scrollTo) {
    // Signals are blocked so that setting the current row here does not feed back into
    // list_.select through currentRowChanged.
    const QSignalBlocker block(LV_Files);
    while (LV_Files->count() > list_.rows()) delete LV_Files->takeItem(LV_Files->count() - 1);
    for (int i = 0; i < list_.rows(); ++i) {
        if (i < LV_Files->count()) {
            LV_Files->item(i)->setText(list_.text(i));
        } else {
            auto* item = new QListWidgetItem(list_.text(i), LV_Files);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    if (const auto selected = list_.selected()) {
        LV_Files->setCurrentRow(*selected);
    } else {
        // Both the current row and the selection are cleared, so no row looks selected while list_
        // has none.
        LV_Files->setCurrentRow(-1);
        LV_Files->clearSelection();
    }
    // A scrollTo beyond the item count makes item() return null and is ignored.
    if (scrollTo)
        if (QListWidgetItem* item = LV_Files->item(*scrollTo)) LV_Files->scrollToItem(item);
}

void TF_Recorder::showReport(uint8_t, WordView values) {
    // list_.scroll moves its window by the report's first value and gives the row to bring into
    // view.
    if (values.empty()) return;
    // A row the list does not have cannot be scrolled to: nothing happens then.
    if (QListWidgetItem* item = LV_Files->item(list_.scroll(values[0]))) LV_Files->scrollToItem(item);
}

// ---- playing

void TF_Recorder::setLocked(bool locked) {
    // Play and Stop are not in this set; the callers set them separately around it.
    for (QWidget* w : {static_cast<QWidget*>(B_Delete), static_cast<QWidget*>(B_Export),
                       static_cast<QWidget*>(B_Exit), static_cast<QWidget*>(LV_Files)})
        w->setEnabled(!locked);
}

void TF_Recorder::B_PlayClick() {
    const auto row = list_.selected();
    // Plays only a selected row, and never over a running play or copy.
    if (!row || player_.playing() || export_.running()) return;
    const auto path = host_.drives().map(recordingPath(*row).toStdString());
    if (!path) return;
    // Live audio is paused before the player starts; if play fails it is resumed at once and the
    // page stays unlocked.
    host_.pauseLiveAudio();
    if (!player_.play(*path)) {
        host_.resumeLiveAudio();  // a file that cannot be played changes nothing
        return;
    }
    // From here on stopPlaying owes the host a resume, and it gives it exactly once.
    livePaused_ = true;
    L_Bytes->setText(QStringLiteral("Time:"));
    L_Progress->setText(numbers().N11(0.0, 1) + QStringLiteral(" s"));
    B_Play->setEnabled(false);
    B_Play->setDown(true);  // after disabling, which lets a key up
    setLocked(true);
    B_Stop->setEnabled(true);
    // Timer1 polls the player every 100 ms until stopPlaying stops it.
    Timer1->start();
}

void TF_Recorder::Timer1Timer() {
    if (!player_.playing()) return;
    const int64_t now = player_.currentTime();
    const int64_t duration = player_.duration();
    // Percentage played, e.g. 3 units of 12 gives 25; a zero duration shows a full bar.
    TB_Play->setValue(duration > 0 ? int(now * 100 / duration) : 100);
    L_Progress->setText(numbers().N11(double(now) / WavPlayer::kUnitsPerSecond, 1) + QStringLiteral(" s"));
    // Reaching the end unlocks the page and resumes live audio, just as Stop does.
    if (now >= duration) stopPlaying();
}

void TF_Recorder::seekTo(int percent) {
    TB_Play->setValue(percent);
    // While stopped, only the bar moves; while playing, the position comes from the bar's value
    // read back after setValue clamped it to 0..100, so a drag past either end seeks to the start
    // or the end.
    if (player_.playing()) player_.setCurrentTime(player_.duration() * TB_Play->value() / 100);
}

void TF_Recorder::B_StopClick() {
    if (export_.running()) {
        // "Abort": the copy ends at its next piece and its end restores the page.
        export_.abort();
        // Stop is disabled at once so it cannot be tapped again while the copy winds down.
        B_Stop->setEnabled(false);
        return;
    }
    stopPlaying();
}

// Undoes B_PlayClick from any state; it also runs when nothing plays (hiding, destruction) and
// resumes live audio only if B_PlayClick paused it.
void TF_Recorder::stopPlaying() {
    B_Play->setEnabled(true);
    B_Play->setDown(false);
    setLocked(false);
    B_Stop->setEnabled(false);
    Timer1->stop();
    player_.stop();
    if (livePaused_) {
        livePaused_ = false;
        host_.resumeLiveAudio();
    }
}

// ---- deleting

void TF_Recorder::B_DeleteDblClick() {
    const auto row = list_.selected();
    // Deletes only a selected row that has a file, and only while idle.
    if (!row || list_.isEmpty(*row) || player_.playing() || export_.running()) return;
    const auto path = host_.drives().map(recordingPath(*row).toStdString());
    if (!path) return;
    std::error_code ec;
    // Removal errors go into ec instead of throwing; success is judged only by the file being gone
    // afterwards.
    std::filesystem::remove(*path, ec);
    if (std::filesystem::exists(*path, ec)) return;  // still there: the row goes on showing it
    // list_.deleted updates the rows, and its result is the row showList scrolls to.
    showList(list_.deleted());
}

// ---- export

void TF_Recorder::B_ExportClick() {
    const auto row = list_.selected();
    if (!row || player_.playing() || export_.running()) return;
    // An empty row has nothing to copy, so the keys are simply restored.
    if (list_.isEmpty(*row)) {
        restoreAfterExport();
        return;
    }
    const DriveMap& drives = host_.drives();
    const auto source = drives.map(recordingPath(*row).toStdString());
    // The folder D:\WAV is made if missing; failing to map or create it counts as a USB error,
    // like failing to map source or target.
    const auto folder = drives.map("D:\\WAV");
    const auto target = drives.map(exportPath(*row).toStdString());
    std::error_code ec;
    // is_directory is tried first, so create_directory runs only when no folder is there, and it
    // must both report creation and leave ec clear.
    const bool folderReady = folder && (std::filesystem::is_directory(*folder, ec) ||
                                        (std::filesystem::create_directory(*folder, ec) && !ec));
    if (!source || !target || !folderReady) {
        B_Export->setDown(false);
        link().showMessage(kUsbError);
        return;
    }
    // An existing target is overwritten only after the user answers OK; otherwise the key is
    // lifted and nothing starts.
    if (std::filesystem::exists(*target, ec) && !host_.confirm(kOverwrite)) {
        B_Export->setDown(false);
        return;
    }

    L_Bytes->setText(QStringLiteral("Bytes:"));
    L_Progress->setText(QStringLiteral("0"));
    // During a copy everything but Stop, relabelled Abort, is disabled; restoreAfterExport
    // reverses exactly this set.
    B_Play->setEnabled(false);
    B_Delete->setEnabled(false);
    B_Stop->setEnabled(true);
    B_Stop->setText(QStringLiteral("Abort"));
    B_Exit->setEnabled(false);
    B_Export->setEnabled(false);
    LV_Files->setEnabled(false);
    // If the copy cannot start, the error is shown and the page is unlocked right here.
    if (!export_.start(*source, *target)) {
        B_Export->setDown(false);
        link().showMessage(kUsbError);
        restoreAfterExport();
    }
}

void TF_Recorder::exportProgress(uint64_t copied, uint64_t total) {
    // Copied bytes as a percentage, e.g. 3,000,000 of 12,000,000 gives 25, with the plain byte
    // count shown beside the bar.
    TB_Play->setValue(total > 0 ? int(copied * 100 / total) : 100);
    L_Progress->setText(numbers().fixed(double(copied), 0, 15));
}

void TF_Recorder::exportFinished(FileExport::Outcome outcome) {
    // Any outcome other than Copied shows the copy error before the page unlocks.
    if (outcome != FileExport::Outcome::Copied) {
        B_Export->setDown(false);
        link().showMessage(kCopyError);
    }
    restoreAfterExport();
}

// Leaves the bar and L_Progress showing their last values; only the keys, Stop's label and the
// list return to normal.
void TF_Recorder::restoreAfterExport() {
    B_Play->setEnabled(true);
    B_Delete->setEnabled(true);
    B_Stop->setEnabled(false);
    B_Stop->setText(QStringLiteral("Stop"));
    B_Export->setEnabled(true);
    B_Export->setDown(false);
    B_Exit->setEnabled(true);
    LV_Files->setEnabled(true);
}

// ---- close

void TF_Recorder::B_ExitClick() {
    // The link must accept the Close record under LimitPolicy::Refuse; on refusal the page stays
    // as it is and nothing else runs.
    if (!link().send(cmd::buttonRecord(cmd::Button::RecorderExit), LimitPolicy::Refuse)) return;
    // While the main screen is not recording, the host looks up the next free recording number
    // again.
    if (!host_.recording()) host_.findNextRecordFile();
    player_.stop();
}

}  // namespace kv
