// Start-up and shutdown of the program: everything shared is created in a fixed order when the main form
// is created, and the worker threads are stopped in a fixed order when it goes.
//
// Start-up: Closing false; priorities; the main screen's Tag index; the message window; the TCP client's
// target; the audio output (a failure shows its message and the program runs on without a link: no queue,
// no threads, and every sender drops its command at once); the start-up volume; the next recording file;
// the command queue; the send, receive and display threads. With a stand-in sound output (the demo) an
// audio failure shows its message and the start-up goes on with the stand-in.
// Shutdown: Closing true; a running recording is completed; the send, receive and display threads are
// stopped in that order, each wait still running the calls those threads make into the UI thread; then the
// audio output is reset and closed and the message window goes.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/next_record_file.h"
#include "link/command_queue.h"
#include "link/link_hooks.h"
#include "link/link_stats.h"
#include "link/protocol.h"
#include "link/receive_thread.h"
#include "platform/audio_out.h"
#include "platform/hooks.h"
#include "platform/manual_reset_event.h"

class QObject;

namespace kv {

class DisplayThread;
class DriveMap;
class StreamClient;
class TSThread;

// What start-up needs from the rest of the program. Every function is required by the program (its start-up
// check names an empty one); start-up skips an empty one, so that a test fills only what it looks at.
struct StartupParts {
    // The sound output (required). When its open fails but it is open all the same, a stand-in took over
    // (FallbackAudioOut, the demo's null device): the message is shown and the start-up goes on.
    AudioOut* audio = nullptr;
    AudioNotify audioNotify;           // the card's notifications (the playback ring; all three required)
    const DriveMap* drives = nullptr;  // drive C: for the next recording file (none: File0)
    StreamClient* client = nullptr;    // the connection to the bridge, target already set (required)
    ReceiveTiming timing;              // the receive thread's time-outs (tests shorten them)
    uint8_t loudspeakerLevel = 0;      // the reported loudspeaker level (0 at start)

    Required<void()> fillControlByTag;                   // steps 3 and 4 on the main form
    Required<void(const QString& text)> showMessage;     // the message box, modal
    Required<void(const QString& text)> showRecordFile;  // E_File's text
    // UI thread: one frame from the receiver. The frame's slot is released when this returns.
    Required<void(const FrameRef& frame)> frame;
    Required<void()> resetIndicators;            // UI thread: LWiFi "0%", PBWiFi 0
    Required<void(uint32_t reply)> updateReply;  // UI thread: a reply for the update dialog
    Required<void()> refresher;                  // UI thread: one run of the display refresher
    Required<void()> stopRecording;              // shutdown: complete a running recording

    std::vector<std::string> missing() const {
        return missingHooks("StartupParts", {{"audio", audio != nullptr},
                                             {"client", client != nullptr},
                                             KV_HOOK(audioNotify.opened),
                                             KV_HOOK(audioNotify.done),
                                             KV_HOOK(audioNotify.closed),
                                             KV_HOOK(fillControlByTag),
                                             KV_HOOK(showMessage),
                                             KV_HOOK(showRecordFile),
                                             KV_HOOK(frame),
                                             KV_HOOK(resetIndicators),
                                             KV_HOOK(updateReply),
                                             KV_HOOK(refresher),
                                             KV_HOOK(stopRecording)});
    }
};

class Startup : private LinkHooks {
  public:
    explicit Startup(StartupParts parts);
    ~Startup() override;  // stops what still runs
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // The start-up sequence, once, in the UI thread. False when the audio output failed to open: its
    // message has been shown and the program runs without a link.
    bool start();
    // The stop sequence, once, in the UI thread. Safe after a failed start and when called twice.
    void stop();

    std::atomic<bool> Closing{false};

    // Queues a payload for the device. Without a link (audio failure, or after stop) nothing is queued
    // and nothing blocks: the result is Dropped.
    AppendResult send(const std::vector<uint8_t>& payload, LimitPolicy policy);
    // The queue, or nullptr without a link.
    TCommandQueue* queue() const { return queue_.get(); }
    // Wakes the display refresher (does nothing without a link).
    void setDisplayEvent();
    ManualResetEvent* displayEvent() const { return displayEvent_.get(); }
    // The object worker threads call into (the message window); nullptr before start and after stop.
    QObject* messageWindow() const { return messageWindow_.get(); }

    bool linkRunning() const { return linkRunning_; }
    const NextRecordFile& recordFile() const { return recordFile_; }
    AudioOpenResult audioResult() const { return audioResult_; }
    uint64_t framesPosted() const { return framesPosted_.load(); }
    uint64_t framesHandled() const { return framesHandled_; }

    // The link's health figures, counted by the receive thread from the start of the program.
    const LinkStats& linkStats() const { return linkStats_; }
    // The receive thread's frame cutter, or nullptr without a link.
    const FrameCutter* frameCutter() const { return receiveThread_ ? &receiveThread_->cutter() : nullptr; }

    // The update dialog's visibility as the receive thread sees it.
    void setUpdateDialogVisible(bool visible) { updateVisible_ = visible; }

    static QString audioOpenMessage(AudioOpenResult result);
    // The card volume of a loudspeaker level, the same on both channels (left low half, right high half).
    static uint32_t startupVolume(uint8_t level);

  private:
    // LinkHooks, called by the receive thread.
    void postFrame(const FrameRef& frame) override;
    bool updateDialogVisible() override { return updateVisible_.load(); }
    void updateReply(uint32_t value) override;
    void resetIndicators() override;

    StartupParts parts_;
    LinkStats linkStats_;
    bool started_ = false;
    bool stopped_ = false;
    bool linkRunning_ = false;
    AudioOpenResult audioResult_ = AudioOpenResult::NoError;
    NextRecordFile recordFile_;
    std::unique_ptr<QObject> messageWindow_;
    std::unique_ptr<TCommandQueue> queue_;
    std::unique_ptr<TSThread> sendThread_;
    std::unique_ptr<TWLAN> receiveThread_;
    std::unique_ptr<ManualResetEvent> displayEvent_;
    std::unique_ptr<DisplayThread> displayThread_;
    std::atomic<bool> updateVisible_{false};
    std::atomic<uint64_t> framesPosted_{0};
    uint64_t framesHandled_ = 0;
};

// Runs `fn` on a helper thread and keeps the UI thread's event loop running until it returns, so a
// worker that is being waited for can still finish a call into the UI thread.
void waitProcessingEvents(const std::function<void()>& fn);

}  // namespace kv
