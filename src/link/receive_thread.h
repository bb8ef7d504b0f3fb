// The receive thread: owns the connection to the receiver's Wi-Fi bridge. It connects, clears the command
// queue, sends 0x12, then polls every 111 ms, cuts frames and hands them on, drops a silent link and
// reconnects at once.
//
// Idle rules: a poll that brings no new byte counts as empty. The link is dropped on the 6th consecutive
// empty poll while frames flow, on the 81st otherwise, and at once while the program is closing. Dropping
// clears the input buffer, disconnects and resets the Wi-Fi indicators.
// The program's log gets each connect and each drop with its cause, and the first failed connect of a
// series; a bridge that stays away or a link that stays up writes nothing more. The link's health figures
// get the same events: each connect, and each loss of the link with its cause (for failed connects, the
// first of a series).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "link/frame_cutter.h"
#include "link/link_hooks.h"
#include "link/link_stats.h"
#include "link/protocol.h"
#include "platform/manual_reset_event.h"

namespace kv {

class StreamClient;
class TCommandQueue;

struct ReceiveTiming {
    int pollMs = proto::kPollMs;
    int connectTimeoutMs = proto::kConnectTimeoutMs;
    // A connect that fails faster than this waits out the rest before the next attempt, so an unreachable
    // or refusing bridge does not turn the thread into a busy loop. Woken at once by stop().
    int retryGapMs = proto::kPollMs;
    int dropAfterEmptyPollsStreaming = 5;  // dropped when the count exceeds this while frames flow
    int dropAfterEmptyPolls = 80;          // ... and when it exceeds this otherwise
};

class TWLAN {
  public:
    TWLAN(StreamClient& client, TCommandQueue& queue, LinkHooks& hooks, LinkStats& stats,
          const std::atomic<bool>& closing, ReceiveTiming timing = {});
    ~TWLAN();  // stops the thread
    TWLAN(const TWLAN&) = delete;
    TWLAN& operator=(const TWLAN&) = delete;

    void start();
    // Flag, interrupt the client (a connect attempt or poll in progress ends at once), join; then disconnect.
    void stop();
    bool running() const { return thread_.joinable(); }

    // One pass of the loop: a connect pass when not connected, else one poll. Tests drive it directly.
    void pass();

    // The consumer gives a frame's slot back (any thread).
    void releaseSlot(int slot) { cutter_.releaseSlot(slot); }

    bool framesFlowing() const { return cutter_.framesFlowing(); }
    int idleCount() const { return idleCount_; }
    const FrameCutter& cutter() const { return cutter_; }
    uint64_t connects() const { return connects_.load(); }

  private:
    void run();
    void connectPass();
    void pollPass();
    void idleStep();
    // Drops the link; `cause` goes to the program's log, `loss` (none while closing) to the figures.
    void dropLink(std::optional<LinkLoss> loss, const std::string& cause);
    void recordLoss(LinkLoss loss);
    std::string bridge() const;
    void waitGap(int ms);

    StreamClient& client_;
    TCommandQueue& queue_;
    LinkHooks& hooks_;
    LinkStats& stats_;
    const std::atomic<bool>& closing_;
    const ReceiveTiming timing_;
    FrameCutter cutter_;
    int idleCount_ = 0;
    // Receive thread only (and stop() once it has joined): for the log, which tells each change once.
    bool linked_ = false;         // connected and not dropped since
    bool failureLogged_ = false;  // a failed connect has been logged since the last connect or drop
    std::atomic<uint64_t> connects_{0};
    std::atomic<bool> stop_{false};
    ManualResetEvent stopEvent_;
    std::thread thread_;
};

}  // namespace kv
