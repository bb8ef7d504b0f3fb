/*
 * Runs the receive loop on its own thread, one pass at a time, until stop() is called. Each pass
 * either connects, or polls once and feeds any new bytes to the frame cutter. An exception from a
 * pass disconnects, resets the indicators and waits the retry gap. linked_ and failureLogged_ make
 * the log and figures report each connect, drop and series of failed connects once. stopEvent_ and
 * client_.interrupt() let stop() end any wait, connect or poll at once.
 */
#include "link/receive_thread.h"

#include <chrono>
#include <exception>

#include "link/command_queue.h"
#include "platform/dropped_errors.h"
#include "platform/log.h"
#include "platform/stream_client.h"
#include "platform/thread_priority.h"

namespace kv {

TWLAN::TWLAN(StreamClient& client, TCommandQueue& queue, LinkHooks& hooks, LinkStats& stats,
             const std::atomic<bool>& closing, ReceiveTiming timing)
    : client_(client),
      queue_(queue),
      hooks_(hooks),
      stats_(stats),
      closing_(closing),
      timing_(timing),
      cutter_(hooks, stats) {}

TWLAN::~TWLAN() { stop(); }

void TWLAN::start() {
    // A running thread is kept. Both stop signals are cleared first, so the new thread does not
    // see an earlier stop.
    if (thread_.joinable()) return;
    stop_.store(false);
    stopEvent_.reset();
    thread_ = std::thread([this] { run(); });
}

void TWLAN::stop() {
    stop_.store(true);
    stopEvent_.set();
    // Ends a blocking connect or poll, so the join below does not wait out a time-out.
    client_.interrupt();
    if (thread_.joinable()) {
        thread_.join();
        // Runs from the destructor too, so a failing disconnect is only counted, never thrown.
        try {
            client_.disconnect();
        } catch (...) {
            static DroppedErrors dropped("link: receive thread: disconnect on close");
            dropped.drop();
        }
        if (linked_) {
            linked_ = false;
            logLine("link: disconnected from " + bridge() + ": the program is closing");
        }
    }
}

std::string TWLAN::bridge() const {
    const std::string peer = client_.peer();
    // With no peer known, the log names "the bridge" alone.
    return peer.empty() ? std::string("the bridge") : "the bridge at " + peer;
}

void TWLAN::run() {
    raiseCurrentThreadPriority(2);  // the receiver must keep up with the stream; a refusal is fine
    while (!stop_.load()) {
        try {
            pass();
        } catch (...) {
            // Any failure of a pass: start over with a fresh connection.
            if (linked_) {
                linked_ = false;
                std::string what = "an unexpected error";
                try {
                    // Rethrows the caught error only to read its message for the log line.
                    throw;
                } catch (const std::exception& e) {
                    what = std::string("error: ") + e.what();
                } catch (...) {
                }
                logLine("link: disconnected from " + bridge() + ": " + what);
                recordLoss(LinkLoss::ReadError);
            } else {
                // Not connected: nothing to report as a lost link, so the error is counted and logged here.
                static DroppedErrors dropped("link: receive thread: connect");
                dropped.drop();
            }
            // Each clean-up step has its own try, so one failure does not skip the others or the
            // wait before the next attempt.
            try {
                client_.disconnect();
            } catch (...) {
                static DroppedErrors dropped("link: receive thread: disconnect");
                dropped.drop();
            }
            try {
                hooks_.resetIndicators();
            } catch (...) {
                static DroppedErrors dropped("link: receive thread: reset indicators");
                dropped.drop();
            }
            waitGap(timing_.retryGapMs);
        }
    }
}

void TWLAN::pass() {
    if (client_.isConnected())
        pollPass();
    else
        connectPass();
}

void TWLAN::pollPass() {
    const int got = client_.waitForData(timing_.pollMs);
    if (got < 0) {
        // The peer closed the connection or a read failed: the link is gone.
        if (client_.closedByPeer())
            dropLink(LinkLoss::PeerClosed, "the bridge closed the connection");
        else
            dropLink(LinkLoss::ReadError, "a read failed");
        return;
    }
    // While closing or stopping, every poll counts as idle, so idleStep drops the link even if
    // data arrived.
    if (got == 0 || stop_.load() || closing_.load()) {
        idleStep();
        return;
    }
    idleCount_ = 0;
    cutter_.feed(client_.inputBuffer());
}

void TWLAN::idleStep() {
    ++idleCount_;
    const bool silentWhileStreaming =
        idleCount_ > timing_.dropAfterEmptyPollsStreaming && cutter_.framesFlowing();
    if (closing_.load()) {
        // No loss is given, so closing changes the log but not the figures.
        dropLink(std::nullopt, "the program is closing");
    } else if (silentWhileStreaming || idleCount_ > timing_.dropAfterEmptyPolls) {
        const int silentMs = idleCount_ * timing_.pollMs;
        dropLink(LinkLoss::Silence, "no data for " + std::to_string(silentMs) + " ms" +
                                        (silentWhileStreaming ? " while frames were flowing" : ""));
    }
}

void TWLAN::recordLoss(LinkLoss loss) { stats_.linkLost(loss, LinkStats::steadyNs(), LinkStats::wallMs()); }

void TWLAN::dropLink(std::optional<LinkLoss> loss, const std::string& cause) {
    // Cleared first, so bytes of the old connection are never cut as part of the next one.
    client_.inputBuffer().clear();
    client_.disconnect();
    if (linked_) {
        logLine("link: disconnected from " + bridge() + ": " + cause);
        if (loss) recordLoss(*loss);
    }
    linked_ = false;
    // Reset so the first failed connect after this drop is logged again.
    failureLogged_ = false;
    hooks_.resetIndicators();
}

void TWLAN::connectPass() {
    if (linked_) {
        // Connected, and now not, without a drop here: a write failed and marked the connection broken.
        linked_ = false;
        logLine("link: disconnected from " + bridge() + ": a write failed");
        recordLoss(LinkLoss::WriteError);
    }
    // A partial header or body of the old connection must not be continued with new bytes.
    cutter_.resetStream();
    idleCount_ = 0;
    if (closing_.load() || stop_.load()) {
        // No new connection while the program closes; wait for the stop without spinning.
        waitGap(timing_.pollMs);
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    if (!client_.connect(timing_.connectTimeoutMs)) {
        if (!failureLogged_ && !stop_.load()) {
            failureLogged_ = true;
            logLine("link: cannot connect to " + bridge() + "; trying again until it answers");
            recordLoss(LinkLoss::ConnectFailed);
        }
        client_.disconnect();
        hooks_.resetIndicators();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        // A connect refused after 20 ms with a 111 ms gap waits the remaining 91 ms, so a refusing
        // bridge is not retried in a busy loop.
        if (took.count() < timing_.retryGapMs) waitGap(timing_.retryGapMs - static_cast<int>(took.count()));
        return;
    }
    connects_.fetch_add(1);
    stats_.connected();
    linked_ = true;
    failureLogged_ = false;
    logLine("link: connected to " + bridge());
    // Old commands and old bytes are discarded before the hello, so the bridge sees the hello
    // first.
    queue_.clear();
    client_.inputBuffer().clear();
    if (!closing_.load()) {
        const uint8_t hello = proto::kHello;
        client_.write(&hello, 1);
    }
}

void TWLAN::waitGap(int ms) {
    // Skipped once stopping; stop() sets the event, which ends the wait early.
    if (ms > 0 && !stop_.load()) stopEvent_.wait(ms);
}

}  // namespace kv
