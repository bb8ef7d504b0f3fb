/*
 * Builds the update dialog's widgets in code and drives it. Choosing a target runs a file search
 * whose result is kept per target in found_. Start checks the lamp and the file, then either
 * installs the interface on the spot or hands the file's bytes to UploadProtocol. The form is also
 * the protocol's UploadHost: it writes packets only on the connection the upload started on and
 * turns the protocol's next due time into one single-shot timer. It also copies the protocol's
 * display state into the widgets and holds the command queue while the upload is active. Messages
 * to the operator are deferred through tell.
 */
#include "maintenance/update_form.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "dialogs/kro_dialog.h"
#include "platform/log.h"
#include "state/main_screen_model.h"

namespace kv {

namespace {
constexpr int kLamp = 40;  // the lamp circle's diameter

constexpr const char* kLampRed = "WiFi connection not stable!\n\rUpdate aborted!";
constexpr const char* kNoFileFound = "No File found to upload!";
constexpr const char* kInstalled = "New UI installed successfully!\n\rRestart kVestra to activate!";
constexpr const char* kCannotCopy = "Can not copy file!";

QFont pixelFont(int px) {
    QFont f;
    f.setPixelSize(px);
    return f;
}

// A whole number with the system's digit grouping ("1,280").
QString grouped(int64_t v) {
    QLocale locale = QLocale::system();
    // Removes OmitGroupSeparator from whatever options the system locale carries, so digit
    // grouping is always shown.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(qlonglong(v));
}
}  // namespace

// A dialog window with a title bar and, because CustomizeWindowHint is given without button hints,
// no close or minimise buttons. Application-modal, so the main form takes no input while it is
// shown.
TF_Update::TF_Update(QWidget* mainForm, UpdateLink& link)
    : QWidget(mainForm, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), link_(link) {
    setObjectName("F_Update");
    setWindowTitle("Software Update");
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWidth, kHeight);
    // Centred over the main form.
    if (mainForm) move(mainForm->width() / 2 - kWidth / 2, mainForm->height() / 2 - kHeight / 2);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    pal.setColor(QPalette::WindowText, QColor(0xFF, 0xFF, 0xFF));
    setPalette(pal);
    setAutoFillBackground(true);

    Label1 = new QLabel("Software Update", this);
    Label1->setObjectName("Label1");
    Label1->setFont(pixelFont(40));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(0, 8, kWidth, 56);

    GB_Update = new QGroupBox("Update", this);
    GB_Update->setObjectName("GB_Update");
    GB_Update->setFont(pixelFont(28));
    GB_Update->setGeometry(24, 80, kWidth - 48, 330);
    // Indicators large enough for a finger and plain to read on the dark form: a ring, filled when chosen.
    GB_Update->setStyleSheet(
        "QRadioButton::indicator { width: 26px; height: 26px; border-radius: 15px; border: 2px solid #FFFFFF;"
        " background: #202020; }"
        " QRadioButton::indicator:checked { background: qradialgradient(cx:0.5, cy:0.5, radius:0.5,"
        " fx:0.5, fy:0.5, stop:0 #FFFFFF, stop:0.55 #FFFFFF, stop:0.6 #202020, stop:1 #202020); }"
        " QRadioButton:disabled, QGroupBox:disabled { color: #A0A0A0; }");
    // Row i belongs to UpdateTarget(i), because the loop casts the index. This order must follow
    // the enum.
    const std::array<std::pair<const char*, const char*>, 3> rows = {
        {{"RB_User", "User Interface"}, {"RB_kVestra", "kVestra Firmware"}, {"RB_WiFi", "WiFi Driver"}}};
    const std::array<const char*, 3> edits = {"E_User", "E_kVestra", "E_WiFi"};
    std::array<QRadioButton*, 3> radios{};
    std::array<QLineEdit*, 3> lines{};
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows are 88 px apart: y is 60, 148 and 236 inside the group box.
        const int y = 60 + int(i) * 88;
        radios[i] = new QRadioButton(rows[i].second, GB_Update);
        radios[i]->setObjectName(rows[i].first);
        radios[i]->setFont(pixelFont(28));
        radios[i]->setAutoExclusive(false);  // the dialog clears all three on showing
        radios[i]->setGeometry(24, y, 300, 64);
        lines[i] = new QLineEdit(kNoFile, GB_Update);
        lines[i]->setObjectName(edits[i]);
        lines[i]->setFont(pixelFont(28));
        lines[i]->setReadOnly(true);
        lines[i]->setFocusPolicy(Qt::NoFocus);  // no caret
        lines[i]->setCursor(Qt::ArrowCursor);
        lines[i]->setGeometry(340, y, kWidth - 48 - 340 - 24, 64);
        // The filter turns a press on a read-only edit into the same file search its radio starts.
        lines[i]->installEventFilter(this);
        const auto t = UpdateTarget(i);
        // clicked fires on user activation, not on setChecked, so the setChecked calls in
        // selectTarget do not re-enter it.
        connect(radios[i], &QRadioButton::clicked, this, [this, t] { selectTarget(t); });
    }
    RB_User = radios[0];
    RB_kVestra = radios[1];
    RB_WiFi = radios[2];
    E_User = lines[0];
    E_kVestra = lines[1];
    E_WiFi = lines[2];

    L_Send = new QLabel(upload::text::kBytes, this);
    L_Send->setObjectName("L_Send");
    L_Send->setFont(pixelFont(28));
    L_Send->setGeometry(24, 430, 300, 44);
    L_Bytes = new QLabel("0", this);
    L_Bytes->setObjectName("L_Bytes");
    L_Bytes->setFont(pixelFont(28));
    L_Bytes->setGeometry(330, 430, 300, 44);
    PB_Sent = new QProgressBar(this);
    PB_Sent->setObjectName("PB_Sent");
    PB_Sent->setRange(0, upload::UploadDisplay::kProgressMax);
    PB_Sent->setValue(0);
    PB_Sent->setTextVisible(false);
    PB_Sent->setGeometry(24, 484, kWidth - 48, 40);

    B_Start = new QPushButton("Start", this);
    B_Start->setObjectName("B_Start");
    B_Start->setFont(pixelFont(32));
    B_Start->setGeometry(24, 556, 340, 80);
    connect(B_Start, &QPushButton::clicked, this, &TF_Update::B_StartClick);
    B_Close = new QPushButton("Close", this);
    B_Close->setObjectName("B_Close");
    B_Close->setFont(pixelFont(32));
    B_Close->setGeometry(kWidth - 24 - 340, 556, 340, 80);
    connect(B_Close, &QPushButton::clicked, this, &QWidget::close);

    // The lamp starts red until the link has been good long enough.
    C_WLAN = new Disc(this, QColor::fromRgba(colour::Red), QColor(0x80, 0x80, 0x80));
    C_WLAN->setObjectName("C_WLAN");
    C_WLAN->setGeometry(24, kHeight - 24 - kLamp, kLamp, kLamp);
    L_WLAN = new QLabel("WiFi unstable!", this);
    L_WLAN->setObjectName("L_WLAN");
    L_WLAN->setFont(pixelFont(28));
    L_WLAN->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    L_WLAN->setGeometry(24 + kLamp + 12, kHeight - 24 - kLamp - 4, 360, kLamp + 8);

    timer_ = new QTimer(this);
    // Single-shot: timersChanged restarts it for whatever the protocol needs next, so only one
    // deadline is pending.
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] { upload_->onTimers(); });
    // Made after timer_, whose callback dereferences upload_. timersChanged accepts upload_ still
    // being null.
    upload_ = std::make_unique<upload::UploadProtocol>(static_cast<upload::UploadHost&>(*this));
}

TF_Update::~TF_Update() = default;

void TF_Update::setVisibilityListener(Required<void(bool visible)> listener) {
    visibility_ = std::move(listener);
}

// The lamp's colour is the only record of readiness. applyUpdateModel sets it, and only exact
// green counts.
bool TF_Update::linkReady() const { return C_WLAN->fill() == QColor::fromRgba(colour::Green); }

QRadioButton* TF_Update::radio(UpdateTarget t) const {
    // Any target that is not UserInterface or Firmware maps to the WiFi row.
    return t == UpdateTarget::UserInterface ? RB_User : t == UpdateTarget::Firmware ? RB_kVestra : RB_WiFi;
}

QLineEdit* TF_Update::edit(UpdateTarget t) const {
    return t == UpdateTarget::UserInterface ? E_User : t == UpdateTarget::Firmware ? E_kVestra : E_WiFi;
}

std::optional<UpdateTarget> TF_Update::target() const {
    // The radios are not auto-exclusive, so if more than one is checked, the first in enum order
    // wins.
    for (auto t : {UpdateTarget::UserInterface, UpdateTarget::Firmware, UpdateTarget::Driver}) {
        if (radio(t)->isChecked()) return t;
    }
    return std::nullopt;
}

void TF_Update::reply(uint32_t value) { upload_->onReply(value); }

void TF_Update::selectTarget(UpdateTarget t) {
    // Ignored during an upload, so the radios and stored files stay as they were when the upload
    // started.
    if (upload_->running()) return;
    // Each target keeps its own file: a search that finds nothing clears it, so Start can never take the
    // file found for another target.
    const auto file = update::findUpdateFile(link_.drives(), t);
    if (file) {
        // found_ keeps the full path, while the edit shows only the name as found.
        found_[index(t)] = file->path;
        edit(t)->setText(QString::fromStdString(file->name));
    } else {
        found_[index(t)].clear();
        edit(t)->setText(kNoFile);
    }
    // Checks only the chosen radio by hand, because auto-exclusive is off.
    for (auto other : {UpdateTarget::UserInterface, UpdateTarget::Firmware, UpdateTarget::Driver})
        radio(other)->setChecked(other == t);
}

void TF_Update::B_StartClick() {
    if (upload_->running()) return;
    // Every target needs the green lamp, also the interface, which does not use the link.
    if (!linkReady()) {
        tell(kLampRed);
        return;
    }
    const auto t = target();
    if (!t) return;
    const std::filesystem::path& path = found_[index(*t)];
    const std::string name = path.filename().string();
    // Refused when the edit still shows kNoFile, when no path was stored, or when the stored name
    // fails this target's name rules.
    if (edit(*t)->text() == kNoFile || path.empty() || !update::acceptableName(*t, name)) {
        tell(kNoFileFound);
        return;
    }
    // The interface is copied on this machine; firmware and driver images go over the link.
    if (*t == UpdateTarget::UserInterface) {
        installInterface();
    } else {
        startUpload(*t);
    }
}

void TF_Update::installInterface() {
    const std::filesystem::path& path = found_[index(UpdateTarget::UserInterface)];
    std::string error;
    if (update::installInterface(link_.drives(), path, path.filename().string(), &error)) {
        logLine("update: installed the interface " + path.string());
        tell(kInstalled);
    } else {
        logLine("update: " + error);
        tell(kCannotCopy);
    }
}

void TF_Update::startUpload(UpdateTarget t) {
    const std::filesystem::path& path = found_[index(t)];
    const QString file = QString::fromStdString(path.string());
    const QFileInfo info(file);
    if (!info.isFile()) {  // gone since the search (the drive was pulled)
        tell(kNoFileFound);
        return;
    }
    // The size is checked before reading, so an oversized file is never loaded whole. A zero size
    // is refused too.
    if (info.size() <= 0 || uint64_t(info.size()) > upload::kMaxFileSize) {
        tell(upload::text::kCannotLoad);
        return;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        tell(kNoFileFound);
        return;
    }
    const QByteArray content = f.readAll();
    // A short read, for example from a drive pulled mid-read, shows up as a size mismatch.
    if (content.size() != info.size()) {
        tell(upload::text::kCannotLoad);
        return;
    }
    // The name packets carry the name in the unit's 8-bit code page.
    const std::string name = QString::fromStdString(path.filename().string()).toLatin1().toStdString();
    upload::Bytes bytes(content.begin(), content.end());
    // Only Firmware and Driver reach this line; anything other than Firmware maps to Driver.
    const auto target = t == UpdateTarget::Firmware ? upload::Target::Firmware : upload::Target::Driver;
    logLine("update: uploading " + path.string() + " (" + std::to_string(bytes.size()) + " bytes)");
    const auto result = upload_->start(target, std::move(bytes), name);
    // Only these two start results produce a message here.
    if (result == upload::UploadProtocol::StartResult::EmptyFile ||
        result == upload::UploadProtocol::StartResult::FileTooLarge)
        tell(upload::text::kCannotLoad);
}

void TF_Update::tell(const QString& text) {
    // Shown once the current handler has returned: a reply's handler runs while the receive thread waits
    // for it, and a modal box there would hold the link up until the operator answers.
    QTimer::singleShot(0, this, [this, text] { link_.showMessage(text); });
}

void TF_Update::showDisplay() {
    const upload::UploadDisplay& d = upload_->display();
    L_Send->setText(QString::fromStdString(d.caption));
    L_Bytes->setText(grouped(d.count));
    PB_Sent->setValue(d.progress);
    B_Start->setEnabled(d.startEnabled);
    B_Close->setEnabled(d.closeEnabled);
    // Disabling the group box disables the radios and the edits together.
    GB_Update->setEnabled(d.targetsEnabled);
}

void TF_Update::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A reopened dialog starts fresh, except while an upload runs, so its progress stays visible.
    if (!upload_->running()) {
        for (auto t : {UpdateTarget::UserInterface, UpdateTarget::Firmware, UpdateTarget::Driver}) {
            edit(t)->setText(kNoFile);
            radio(t)->setChecked(false);
            found_[index(t)].clear();
        }
        L_Send->setText(upload::text::kBytes);
        L_Bytes->setText("0");
        PB_Sent->setValue(0);
    }
    // Called after the base handler on every show, including while an upload runs.
    if (visibility_) visibility_(true);
}

void TF_Update::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (visibility_) visibility_(false);
}

void TF_Update::closeEvent(QCloseEvent* event) {
    // Hiding the dialog would stop the replies reaching the upload.
    if (upload_->running()) {
        // ignore() keeps the window open. Escape goes through this same check.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TF_Update::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();  // refused while an upload runs
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TF_Update::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (auto t : {UpdateTarget::UserInterface, UpdateTarget::Firmware, UpdateTarget::Driver}) {
            // A disabled edit, as during an upload when the group box is off, falls through to the
            // base filter.
            if (watched == edit(t) && edit(t)->isEnabled()) {
                selectTarget(t);
                // Returning true consumes the press, so the edit never receives it.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TF_Update::linkConnected() { return link_.linkConnected(); }

// connection_ is taken in activeChanged(true). A different value means a reconnect has happened
// since.
bool TF_Update::write(const uint8_t* data, size_t size) {
    // After a reconnect the device has left its update mode: packet bytes would reach it as commands.
    if (link_.connection() != connection_) return false;
    return link_.write(data, size);
}

int64_t TF_Update::nowMs() {
    using namespace std::chrono;
    // steady_clock, so a change of the wall clock cannot shift the deadlines.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TF_Update::timersChanged() {
    const auto due = upload_ ? upload_->nextDueMs() : std::nullopt;
    if (!due) {
        timer_->stop();
        return;
    }
    // The delay is clamped to 0..kReplyTimeoutMs. For example, due 4800 with now 5000 gives 0 and
    // fires at once; due 5200 with now 5000 waits 200 ms; a farther time is capped at the reply
    // time-out.
    timer_->start(int(std::clamp<int64_t>(*due - nowMs(), 0, upload::kReplyTimeoutMs)));
}

void TF_Update::displayChanged() { showDisplay(); }

void TF_Update::activeChanged(bool active) {
    // The connection is recorded only when the upload becomes active; the queue is held or
    // released in both cases.
    if (active) connection_ = link_.connection();
    link_.holdQueue(active);
}

void TF_Update::finished(const std::optional<std::string>& message) {
    // No message means there is nothing to tell the operator; a message is logged and then shown.
    if (message) {
        logLine("update: " + *message);
        tell(QString::fromStdString(*message));
    }
}

}  // namespace kv
