/*
 * Tests Startup's start-up and shutdown through fakes: an audio device with a chosen open result
 * that logs its calls in order, and a stream client whose connect blocks until it is interrupted
 * or times out. The tests check that a failed open shows its message and starts nothing, and that
 * a fallback device lets the link run. They also check the start-up volume, the search for the
 * next recording file, and that stop cuts a connect short. A last test checks that frames,
 * refreshes and indicator resets reach the UI thread against a simulator on loopback.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/audio_out_fallback.h"
#include "platform/audio_out_null.h"
#include "platform/drives.h"
#include "platform/input_buffer.h"
#include "platform/log.h"
#include "platform/stream_client.h"
#include "platform/tcp_client.h"
#include "sim/simulator.h"

namespace kv {
namespace {

// Opens with a fixed result and, when given a list, appends "audio open", "audio reset" and "audio
// close" to it, so tests can check the order of device calls.
class FakeAudio : public AudioOut {
  public:
    explicit FakeAudio(AudioOpenResult result, std::vector<std::string>* steps = nullptr)
        : result_(result), steps_(steps) {}
    AudioOpenResult open(AudioNotify) override {
        if (steps_) steps_->push_back("audio open");
        // Counts as open only on NoError, which lets a test check that a device that failed to
        // open is never reset or closed.
        open_ = result_ == AudioOpenResult::NoError;
        return result_;
    }
    bool isOpen() const override { return open_; }
    void write(int, const uint8_t*, size_t) override {}
    void setVolume(uint32_t v) override { volume = v; }
    void pause() override {}
    void restart() override {}
    void reset() override {
        if (steps_) steps_->push_back("audio reset");
    }
    void close() override {
        if (steps_) steps_->push_back("audio close");
        open_ = false;
    }
    // A sentinel that stays unchanged unless setVolume is called, so a test can tell that no
    // volume was set.
    uint32_t volume = 0xDEADBEEF;

  private:
    AudioOpenResult result_;
    std::vector<std::string>* steps_;
    bool open_ = false;
};

// A bridge that never answers: connect() blocks until interrupted or timed out.
class SilentBridge : public StreamClient {
  public:
    // Records the call and wakes waitUntilConnecting before blocking, then returns false in every
    // case.
    bool connect(int timeoutMs) override {
        std::unique_lock<std::mutex> lock(m_);
        ++connectCalls;
        entered_ = true;
        cv_.notify_all();
        cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return interrupted_; });
        // Clearing the flag lets the next connect block again after an interrupt.
        interrupted_ = false;
        return false;
    }
    bool isConnected() const override { return false; }
    int waitForData(int) override { return -1; }
    InputBuffer& inputBuffer() override { return input_; }
    void disconnect() override {}
    // Counted so a test can check that stop interrupts a pending connect.
    void interrupt() override {
        std::lock_guard<std::mutex> lock(m_);
        interrupted_ = true;
        ++interrupts;
        cv_.notify_all();
    }
    bool write(const uint8_t*, size_t) override { return false; }

    // True once connect has been entered within ms milliseconds.
    bool waitUntilConnecting(int ms) {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return entered_; });
    }
    int connectCalls = 0;
    int interrupts = 0;

  private:
    std::mutex m_;
    std::condition_variable cv_;
    bool entered_ = false;
    bool interrupted_ = false;
    InputBuffer input_;
};

TEST(Startup, AudioFailureShowsItsMessageAndRunsWithoutALink) {
    // Each numeric open result paired with the message Startup must show; codes 1 and 99 both
    // expect the generic message.
    const std::vector<std::pair<int, const char*>> cases = {
        {2, "Wrong Device Identifier."},
        {4, "Audio device is already in use."},
        {6, "No device driver is present."},
        {7, "Unable to allocate or lock memory."},
        {32, "Attempted to open with an unsupported waveform-audio format."},
        {35, "The device is synchronous!"},
        {1, "Failed to open audio device!"},
        {99, "Failed to open audio device!"},
    };
    for (const auto& [code, message] : cases) {
        SCOPED_TRACE(code);
        std::vector<std::string> steps;
        // The cast builds a result from any integer, so a value such as 99 is covered too.
        FakeAudio audio(AudioOpenResult(code), &steps);
        SilentBridge bridge;
        QStringList shown;
        int recordFileShown = 0;
        StartupParts parts;
        parts.audio = &audio;
        parts.client = &bridge;
        // Writing to the same steps list as the device shows that the control index is filled
        // before audio opens.
        parts.fillControlByTag = [&] { steps.push_back("control index"); };
        parts.showMessage = [&](const QString& text) { shown << text; };
        parts.showRecordFile = [&](const QString&) { ++recordFileShown; };
        Startup startup(parts);
        EXPECT_FALSE(startup.start());
        EXPECT_EQ(shown, QStringList{message});
        EXPECT_EQ(steps, (std::vector<std::string>{"control index", "audio open"}));
        // Nothing after the audio step exists: no queue, no thread, no volume, no file search.
        EXPECT_FALSE(startup.linkRunning());
        // queue() and displayEvent() are null because a failed start creates neither.
        EXPECT_EQ(startup.queue(), nullptr);
        EXPECT_EQ(startup.displayEvent(), nullptr);
        EXPECT_EQ(audio.volume, 0xDEADBEEFu);
        EXPECT_EQ(recordFileShown, 0);
        // Senders neither fail nor block.
        for (auto policy : {LimitPolicy::Refuse, LimitPolicy::Drop, LimitPolicy::Always}) {
            // Every limit policy returns Dropped instead of blocking when no queue exists.
            EXPECT_EQ(startup.send({0x01, 0x0D, 0x0B}, policy), AppendResult::Dropped);
        }
        // These calls must be harmless after a failed start.
        startup.setDisplayEvent();
        startup.stop();
        EXPECT_EQ(bridge.connectCalls, 0);
        EXPECT_EQ(steps.size(), 2u);  // a device that never opened is not reset or closed
    }
}

// Keeps only lines starting with "audio: ", so other start-up logging does not affect the
// comparison.
std::vector<std::string> audioLines(const LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& line : log.lines()) {
        if (line.rfind("audio: ", 0) == 0) out.push_back(line);
    }
    return out;
}

// The demo's output: the chosen device fails, its message is shown while nothing else has started, then the
// null device plays in its place and the link runs. The log names the cause and the stand-in.
TEST(Startup, WithAStandInTheAudioFailureShowsItsMessageThenTheLinkRuns) {
    LogCapture log;
    std::vector<std::string> steps;
    // A raw pointer kept for checks after ownership moves into the fallback device, which outlives
    // every use here.
    auto* null = new NullAudioOut;
    FallbackAudioOut audio(std::make_unique<FakeAudio>(AudioOpenResult::NoDriver, &steps),
                           std::unique_ptr<AudioOut>(null));
    SilentBridge bridge;
    QStringList shown;
    Startup* self = nullptr;
    bool linkAtMessage = true;
    StartupParts parts;
    parts.audio = &audio;
    parts.client = &bridge;
    parts.showMessage = [&](const QString& text) {
        shown << text;
        // Records whether the queue existed when the message was shown; self is set before start()
        // runs.
        linkAtMessage = self->queue() != nullptr;
    };
    Startup startup(parts);
    self = &startup;
    EXPECT_TRUE(startup.start());
    EXPECT_EQ(shown, QStringList{"No device driver is present."});
    EXPECT_FALSE(linkAtMessage);
    EXPECT_EQ(startup.audioResult(), AudioOpenResult::NoDriver);
    EXPECT_TRUE(audio.usingStandIn());
    EXPECT_TRUE(startup.linkRunning());
    ASSERT_NE(startup.queue(), nullptr);
    // Waiting until connect is entered shows that the link thread runs.
    EXPECT_TRUE(bridge.waitUntilConnecting(5000));
    EXPECT_EQ(null->volume(), 0x00010001u);  // the start-up volume reaches the device that plays
    EXPECT_EQ(startup.send({0x01, 0x0D, 0x0B}, LimitPolicy::Refuse), AppendResult::Queued);
    startup.stop();
    EXPECT_FALSE(null->isOpen());
    EXPECT_EQ(audioLines(log), (std::vector<std::string>{
                                   "audio: the sound output cannot be opened: No device driver is present.",
                                   "audio: playing to the null device (no sound) in place of sound output",
                               }));
}

// Without a stand-in (the unit) the log says why the link does not start.
TEST(Startup, AudioFailureIsLoggedWithItsCause) {
    LogCapture log;
    FakeAudio audio(AudioOpenResult::Allocated);
    SilentBridge bridge;
    StartupParts parts;
    parts.audio = &audio;
    parts.client = &bridge;
    Startup startup(parts);
    EXPECT_FALSE(startup.start());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "audio: the sound output cannot be opened: Audio device is already in use.",
                               "audio: no sound output; the program runs without a link to the receiver",
                           }));
}

TEST(Startup, StartupVolumeIsOneForLevelZero) {
    EXPECT_EQ(Startup::startupVolume(0), 0x00010001u);
    // Level 255 is expected to give 65534 in both the low and high 16 bits.
    EXPECT_EQ(Startup::startupVolume(255), 65534u + 65534u * 65536u);
    FakeAudio audio(AudioOpenResult::NoError);
    SilentBridge bridge;
    StartupParts parts;
    parts.audio = &audio;
    parts.client = &bridge;
    Startup startup(parts);
    ASSERT_TRUE(startup.start());
    EXPECT_EQ(audio.volume, 0x00010001u);
}

TEST(Startup, FindsTheNextRecordingFileOnDriveC) {
    QTemporaryDir tmp;
    const std::filesystem::path c = std::filesystem::path(tmp.path().toStdString()) / "C";
    std::filesystem::create_directories(c / "WAV");
    // Files 0 and 2 exist, and the test expects index 1 to be chosen and shown as "Next File:
    // File1".
    for (const char* name : {"File0.WAV", "File2.WAV"}) std::ofstream(c / "WAV" / name) << "x";
    FolderDriveMap drives(c);
    FakeAudio audio(AudioOpenResult::NoError);
    SilentBridge bridge;
    QString shown;
    StartupParts parts;
    parts.audio = &audio;
    parts.client = &bridge;
    parts.drives = &drives;
    parts.showRecordFile = [&](const QString& text) { shown = text; };
    Startup startup(parts);
    ASSERT_TRUE(startup.start());
    EXPECT_EQ(startup.recordFile().index, 1);
    EXPECT_EQ(shown, "Next File: File1");
}

TEST(Startup, ShutdownDuringAConnectAttemptEndsWithinTheConnectTimeout) {
    std::vector<std::string> steps;
    FakeAudio audio(AudioOpenResult::NoError, &steps);
    SilentBridge bridge;
    bool recordingStopped = false;
    StartupParts parts;
    parts.audio = &audio;
    parts.client = &bridge;
    parts.stopRecording = [&] { recordingStopped = true; };
    Startup startup(parts);
    ASSERT_TRUE(startup.start());
    EXPECT_TRUE(startup.linkRunning());
    ASSERT_NE(startup.queue(), nullptr);
    ASSERT_TRUE(bridge.waitUntilConnecting(5000));

    const auto t0 = std::chrono::steady_clock::now();
    startup.stop();
    const auto elapsed = std::chrono::steady_clock::now() - t0;
    // stop must cut the blocked connect short through interrupt instead of waiting for it to time
    // out.
    EXPECT_LT(elapsed, std::chrono::milliseconds(2500));
    EXPECT_GE(bridge.interrupts, 1);
    EXPECT_TRUE(recordingStopped);
    EXPECT_FALSE(startup.linkRunning());
    EXPECT_EQ(startup.queue(), nullptr);
    EXPECT_EQ(startup.send({0x01, 0x00, 0x00}, LimitPolicy::Always), AppendResult::Dropped);
    // A device that did open is reset and then closed on shutdown.
    EXPECT_EQ(steps, (std::vector<std::string>{"audio open", "audio reset", "audio close"}));
}

// The whole road against the simulated receiver on loopback: frames reach the UI thread, the display
// refresher runs there, and a lost link resets the Wi-Fi indicators in the UI thread.
TEST(Startup, FramesAndIndicatorResetReachTheUiThread) {
    // Runs the simulated receiver; the test fails with its error text if it cannot start.
    sim::Simulator simulator;
    std::string error;
    ASSERT_TRUE(simulator.start(sim::SimOptions{}, &error)) << error;
    TcpClient client;
    client.setTarget("127.0.0.1", simulator.tcpPort());

    FakeAudio audio(AudioOpenResult::NoError);
    QEventLoop loop;
    int frames = 0, resets = 0, refreshes = 0;
    bool framesInUiThread = true;
    Startup* self = nullptr;
    StartupParts parts;
    parts.audio = &audio;
    parts.client = &client;
    parts.frame = [&](const FrameRef& f) {
        framesInUiThread = framesInUiThread && QThread::currentThread() == qApp->thread();
        EXPECT_NE(f.body, nullptr);
        // After the fifth frame, asks for a display refresh through setDisplayEvent, which leads
        // to the refresher below.
        if (++frames == 5) self->setDisplayEvent();
    };
    parts.refresher = [&] {
        if (++refreshes == 1) simulator.stop();  // the link goes silent and is dropped
    };
    parts.resetIndicators = [&] {
        ++resets;
        // Quits only on a reset after the first refresh, the one that follows stopping the
        // simulator; an earlier reset does not end the loop.
        if (refreshes > 0) loop.quit();
    };
    Startup startup(parts);
    self = &startup;
    ASSERT_TRUE(startup.start());
    QTimer::singleShot(20000, &loop, [&] { loop.quit(); });  // fail-safe only
    loop.exec();
    startup.stop();
    EXPECT_GE(frames, 5);
    EXPECT_TRUE(framesInUiThread);
    EXPECT_GE(refreshes, 1);
    EXPECT_GE(resets, 1);
    // Startup's own count must match the frames the callback received.
    EXPECT_EQ(startup.framesHandled(), uint64_t(frames));
}

}  // namespace
}  // namespace kv
