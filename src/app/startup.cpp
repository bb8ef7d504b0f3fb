#include "app/startup.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <cmath>
#include <thread>

#include "link/send_thread.h"
#include "platform/drives.h"
#include "platform/log.h"
#include "platform/power.h"
#include "platform/ui_call.h"
#include "state/display_thread.h"

namespace kv {

namespace {

// The UI thread is raised by this much (nice steps) where the system allows it.
constexpr int kUiThreadBoost = 5;

}  // namespace

void waitProcessingEvents(const std::function<void()>& fn) {
    if (!QCoreApplication::instance()) {
        fn();
        return;
    }
    QEventLoop loop;
    std::thread helper([&] {
        fn();
        postToUi(&loop, [&loop] { loop.quit(); });
    });
    loop.exec();
    helper.join();
}

Startup::Startup(StartupParts parts) : parts_(std::move(parts)) {}

Startup::~Startup() { stop(); }

QString Startup::audioOpenMessage(AudioOpenResult result) {
    switch (result) {
        case AudioOpenResult::NoError:
            return {};
        case AudioOpenResult::BadDeviceId:
            return "Wrong Device Identifier.";
        case AudioOpenResult::Allocated:
            return "Audio device is already in use.";
        case AudioOpenResult::NoDriver:
            return "No device driver is present.";
        case AudioOpenResult::NoMem:
            return "Unable to allocate or lock memory.";
        case AudioOpenResult::BadFormat:
            return "Attempted to open with an unsupported waveform-audio format.";
        case AudioOpenResult::Sync:
            return "The device is synchronous!";
        default:
            return "Failed to open audio device!";
    }
}

uint32_t Startup::startupVolume(uint8_t level) {
    const float v = std::exp(float(level) / 22.993f);
    const auto channel = uint32_t(uint16_t(uint32_t(v)));
    return channel + channel * 65536u;
}

bool Startup::start() {
    if (started_) return linkRunning_;
    started_ = true;
    // 1, 2.
    Closing = false;
    raiseProcessPriority();
    // 3, 4.
    if (parts_.fillControlByTag) parts_.fillControlByTag();
    // 6: the object worker threads call into; it lives in the UI thread.
    messageWindow_ = std::make_unique<QObject>();
    messageWindow_->setObjectName("MessageWindow");
    // 9, 10.
    audioResult_ = parts_.audio ? parts_.audio->open(parts_.audioNotify) : AudioOpenResult::NoDriver;
    if (audioResult_ != AudioOpenResult::NoError) {
        const QString message = audioOpenMessage(audioResult_);
        logLine("audio: the sound output cannot be opened: " + message.toStdString());
        if (parts_.showMessage) parts_.showMessage(message);
        // A stand-in output (the demo's null device) may have taken over: then the start-up goes on after
        // the message. Otherwise it ends here and the program runs without a link.
        if (!parts_.audio || !parts_.audio->isOpen()) {
            logLine("audio: no sound output; the program runs without a link to the receiver");
            return false;
        }
        logLine("audio: playing to " + parts_.audio->describe());
    } else {
        logLine("audio: opened " + parts_.audio->describe());
    }
    // 11: level 0 gives 1 on both channels, not silence.
    parts_.audio->setVolume(startupVolume(parts_.loudspeakerLevel));
    // 13.
    if (parts_.drives) {
        recordFile_ = findNextRecordFile(*parts_.drives);
    } else {
        recordFile_ = {0, "C:\\WAV\\File0.WAV", "Next File: File0"};
    }
    if (parts_.showRecordFile) parts_.showRecordFile(recordFile_.displayText);
    // 14 to 19: the queue exists before any thread starts.
    queue_ = std::make_unique<TCommandQueue>();
    queue_->sendEvent().reset();
    sendThread_ = std::make_unique<TSThread>(*queue_, *parts_.client, Closing);
    sendThread_->start();
    receiveThread_ = std::make_unique<TWLAN>(*parts_.client, *queue_, static_cast<LinkHooks&>(*this),
                                             linkStats_, Closing, parts_.timing);
    receiveThread_->start();
    displayEvent_ = std::make_unique<ManualResetEvent>();
    QObject* window = messageWindow_.get();
    displayThread_ = std::make_unique<DisplayThread>(
        *displayEvent_, Closing,
        [window](const std::atomic<bool>& giveUp, const std::function<void()>& fn) {
            return blockingUiCall(window, giveUp, fn);
        },
        [this] {
            if (parts_.refresher && !Closing) parts_.refresher();
        });
    displayThread_->start();
    // On Linux a new thread inherits its creator's nice value, so the UI thread takes its own extra step
    // only now that the worker threads exist with the process's level; the toolkit's pooled paint threads
    // are started anew from it.
    raiseUiThreadPriority(kUiThreadBoost);
    linkRunning_ = true;
    return true;
}

void Startup::stop() {
    if (!started_ || stopped_) return;
    stopped_ = true;
    // 1, 2.
    Closing = true;
    if (parts_.stopRecording) parts_.stopRecording();
    // 3: send thread.
    if (sendThread_) {
        queue_->sendEvent().reset();
        waitProcessingEvents([this] { sendThread_->stop(); });
        sendThread_.reset();
    }
    // 4: receive thread (a connect attempt in progress is interrupted).
    if (receiveThread_) {
        waitProcessingEvents([this] { receiveThread_->stop(); });
        receiveThread_.reset();
    }
    // 5: display thread, woken so it sees Closing.
    if (displayThread_) {
        displayEvent_->set();
        waitProcessingEvents([this] { displayThread_->stop(); });
        displayThread_.reset();
    }
    linkRunning_ = false;
    // 6.
    displayEvent_.reset();
    queue_.reset();
    // 7.
    // The output that plays: the chosen device, or the stand-in after a failure's message.
    if (parts_.audio && parts_.audio->isOpen()) {
        parts_.audio->reset();
        parts_.audio->close();
    }
    // 8: calls still queued for the message window are dropped with it.
    messageWindow_.reset();
}

AppendResult Startup::send(const std::vector<uint8_t>& payload, LimitPolicy policy) {
    if (!queue_ || Closing) return AppendResult::Dropped;
    return queue_->append(payload, policy);
}

void Startup::setDisplayEvent() {
    if (displayEvent_) displayEvent_->set();
}

void Startup::postFrame(const FrameRef& frame) {
    framesPosted_.fetch_add(1);
    const bool queued = postToUi(messageWindow_.get(), [this, frame] {
        if (!Closing) {
            ++framesHandled_;
            if (parts_.frame) parts_.frame(frame);
        }
        // Looked up now: the receive thread may have been stopped and destroyed since the frame came.
        if (receiveThread_) receiveThread_->releaseSlot(frame.slot);
    });
    if (!queued) receiveThread_->releaseSlot(frame.slot);
}

void Startup::updateReply(uint32_t value) {
    blockingUiCall(messageWindow_.get(), Closing, [this, value] {
        if (parts_.updateReply) parts_.updateReply(value);
    });
}

void Startup::resetIndicators() {
    blockingUiCall(messageWindow_.get(), Closing, [this] {
        if (parts_.resetIndicators) parts_.resetIndicators();
    });
}

}  // namespace kv
