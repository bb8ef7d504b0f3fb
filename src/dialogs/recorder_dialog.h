// F_Recorder, page 13: the list of recordings on C:, with playback, seeking, deletion and export to the USB
// drive D:. The device opens the page, scrolls the list with its page-13 reports and closes the page after
// "Close"; everything else is local.
#pragma once

#include <QLocale>
#include <memory>
#include <optional>

#include "audio/file_export.h"
#include "audio/recording_list.h"
#include "audio/wav_player.h"
#include "dialogs/page_form.h"

class QListWidget;
class QSlider;
class QTimer;

namespace kv {

class AudioOut;
class DriveMap;

// What the recorder page needs of the program around it.
class RecorderHost {
  public:
    virtual ~RecorderHost() = default;
    // C: holds the recordings, D: is the USB drive.
    virtual const DriveMap& drives() const = 0;
    // The main screen is recording (its record key's Tag is not 0).
    virtual bool recording() const = 0;
    // The next free recording number from 0, shown in the main screen's file field.
    virtual void findNextRecordFile() = 0;
    // The receiver's live audio: paused while a recording plays, resumed after.
    virtual void pauseLiveAudio() = 0;
    virtual void resumeLiveAudio() = 0;
    // A sound output for playing one recording; nullptr when there is none.
    virtual std::unique_ptr<AudioOut> openPlaybackOutput() = 0;
    // Asks `question` in the message box; true for "OK".
    virtual bool confirm(const QString& question) = 0;
};

class TF_Recorder : public PageForm {
    Q_OBJECT
  public:
    TF_Recorder(const FormContext& context, RecorderHost& host);
    ~TF_Recorder() override;

    // Any type: value 0 scrolls one row towards the end, any other value one row back.
    void showReport(uint8_t type, WordView values) override;

    // The list window as the device wants it (the first visible row and its largest value).
    int topIndex() const { return list_.topIndex(); }
    int maxTopIndex() const { return list_.maxTopIndex(); }
    void setListWindow(int top, int maxTop) { list_.setWindow(top, maxTop); }
    const RecordingList& list() const { return list_; }

    // A recording is playing: the frames' audio and spectrum are left aside meanwhile.
    bool playing() const { return player_.playing(); }
    bool exporting() const { return export_.running(); }
    const WavPlayer& player() const { return player_; }

    // Handlers, as the keys, the bar and the timer call them.
    void rebuildList();  // every showing
    void B_PlayClick();
    void B_StopClick();
    void Timer1Timer();
    void seekTo(int percent);  // the bar touched or dragged
    void B_DeleteDblClick();
    void B_ExportClick();
    void B_ExitClick();

    QListWidget* LV_Files = nullptr;
    QSlider* TB_Play = nullptr;
    QLabel* L_Bytes = nullptr;
    QLabel* L_Progress = nullptr;
    QPushButton* B_Delete = nullptr;
    QPushButton* B_Play = nullptr;
    QPushButton* B_Stop = nullptr;
    QPushButton* B_Export = nullptr;
    QPushButton* B_Exit = nullptr;  // "Close", button code 10
    QTimer* Timer1 = nullptr;       // 100 ms playback progress

    static inline const QString kUsbError = QStringLiteral("Can't copy file, please check USB drive!");
    static inline const QString kOverwrite = QStringLiteral("File already exists! Overwrite?");
    static inline const QString kCopyError = QStringLiteral("Can't copy file!");

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void stopPlaying();
    void showList(std::optional<int> scrollTo);
    void exportProgress(uint64_t copied, uint64_t total);
    void exportFinished(FileExport::Outcome outcome);
    void restoreAfterExport();
    void setLocked(bool locked);  // Delete, Export, Close and the list
    int percentAt(int x) const;

    RecorderHost& host_;
    RecordingList list_;
    WavPlayer player_;
    FileExport export_;
    bool livePaused_ = false;
};

}  // namespace kv
