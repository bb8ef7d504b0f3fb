// F_Update: the software-update dialog. It exists, hidden, from start-up to the end of the program; the
// receive thread asks whether it is visible to tell update replies from frames, and hands it each reply.
//
// The operator picks a target (user interface, receiver firmware, Wi-Fi driver); the dialog finds the
// target's file on D: or E:, and Start installs a new interface on C: or uploads the image to the device
// (UploadProtocol). While an upload runs the dialog cannot be closed, the targets and Start are disabled,
// and the command queue waits. The link lamp (C_WLAN, L_WLAN) follows the link quality; every update needs
// it green.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "dialogs/kro_dialog.h"  // Disc, the lamp circle
#include "maintenance/update_files.h"
#include "maintenance/upload_protocol.h"
#include "platform/hooks.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace kv {

class DriveMap;

// What the update dialog needs from the program.
class UpdateLink {
  public:
    virtual ~UpdateLink() = default;
    virtual const DriveMap& drives() const = 0;
    // The link to the device is up.
    virtual bool linkConnected() = 0;
    // Which connection the link is on; it changes with every reconnect.
    virtual uint64_t connection() = 0;
    // Writes one block straight to the device, whole (the client's write lock); false when the link failed.
    virtual bool write(const uint8_t* data, size_t size) = 0;
    // While held, the queued commands wait.
    virtual void holdQueue(bool held) = 0;
    // The message box, modal.
    virtual void showMessage(const QString& text) = 0;
};

class TF_Update : public QWidget, private upload::UploadHost {
    Q_OBJECT
  public:
    // `link` outlives the form.
    TF_Update(QWidget* mainForm, UpdateLink& link);
    ~TF_Update() override;

    static constexpr int kWidth = 776, kHeight = 756;
    static constexpr const char* kNoFile = "No File";

    // Called with true when the form is shown and false when it is hidden. The form starts hidden and
    // nothing is called until it is first shown. Required by the program: the receive thread hands the
    // device's update replies to the form only while it is visible (its start-up check names it when empty).
    void setVisibilityListener(Required<void(bool visible)> listener);
    std::vector<std::string> missing() const {
        return missingHooks("TF_Update", {{"visibilityListener", bool(visibility_)}});
    }

    // The link lamp reads green ("WiFi ready!"): an update may start.
    bool linkReady() const;

    // An update reply from the device (UI thread).
    void reply(uint32_t value);

    // The target chosen, if any.
    std::optional<UpdateTarget> target() const;
    // The file found for `target` (empty: none).
    const std::filesystem::path& filePath(UpdateTarget target) const { return found_[index(target)]; }
    const upload::UploadProtocol& upload() const { return *upload_; }

    // Handlers (public for the tests, as the operator would reach them).
    void selectTarget(UpdateTarget target);  // RB_...Click and the edits' click: the file search
    void B_StartClick();

    QLabel* Label1 = nullptr;  // heading
    QGroupBox* GB_Update = nullptr;
    QRadioButton* RB_User = nullptr;
    QRadioButton* RB_kVestra = nullptr;
    QRadioButton* RB_WiFi = nullptr;
    QLineEdit* E_User = nullptr;
    QLineEdit* E_kVestra = nullptr;
    QLineEdit* E_WiFi = nullptr;
    QPushButton* B_Start = nullptr;
    QPushButton* B_Close = nullptr;
    QProgressBar* PB_Sent = nullptr;
    QLabel* L_Send = nullptr;
    QLabel* L_Bytes = nullptr;
    Disc* C_WLAN = nullptr;
    QLabel* L_WLAN = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static size_t index(UpdateTarget t) { return size_t(t); }
    QRadioButton* radio(UpdateTarget t) const;
    QLineEdit* edit(UpdateTarget t) const;
    void installInterface();
    void startUpload(UpdateTarget target);
    void tell(const QString& text);  // the message box, once the current handler has returned
    void showDisplay();

    // UploadHost.
    bool linkConnected() override;
    bool write(const uint8_t* data, size_t size) override;
    int64_t nowMs() override;
    void timersChanged() override;
    void displayChanged() override;
    void activeChanged(bool active) override;
    void finished(const std::optional<std::string>& message) override;

    UpdateLink& link_;
    Required<void(bool)> visibility_;
    std::array<std::filesystem::path, 3> found_;  // each target's own file
    std::unique_ptr<upload::UploadProtocol> upload_;
    QTimer* timer_ = nullptr;  // the upload's reply time-out and erase tick
    uint64_t connection_ = 0;  // the connection the running upload started on
};

}  // namespace kv
