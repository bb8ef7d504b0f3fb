#include "link/receive_thread.h"

#include <chrono>

#include "link/command_queue.h"
#include "platform/stream_client.h"
#include "platform/thread_priority.h"

namespace kv {

TWLAN::TWLAN(StreamClient& client, TCommandQueue& queue, LinkHooks& hooks, const std::atomic<bool>& closing,
             ReceiveTiming timing)
    : client_(client), queue_(queue), hooks_(hooks), closing_(closing), timing_(timing), cutter_(hooks) {}

TWLAN::~TWLAN() { stop(); }

void TWLAN::start() {
    if (thread_.joinable()) return;
    stop_.store(false);
    stopEvent_.reset();
    thread_ = std::thread([this] { run(); });
}

void TWLAN::stop() {
    stop_.store(true);
    stopEvent_.set();
    client_.interrupt();
    if (thread_.joinable()) {
        thread_.join();
        try {
            client_.disconnect();
        } catch (...) {
        }
    }
}

void TWLAN::run() {
    raiseCurrentThreadPriority(2);  // the receiver must keep up with the stream; a refusal is fine
    while (!stop_.load()) {
        try {
            pass();
        } catch (...) {
            // Any failure of a pass: start over with a fresh connection.
            try {
                client_.disconnect();
            } catch (...) {
            }
            try {
                hooks_.resetIndicators();
            } catch (...) {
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
        dropLink();
        return;
    }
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
    if (silentWhileStreaming || idleCount_ > timing_.dropAfterEmptyPolls || closing_.load()) dropLink();
}

void TWLAN::dropLink() {
    client_.inputBuffer().clear();
    client_.disconnect();
    hooks_.resetIndicators();
}

void TWLAN::connectPass() {
    cutter_.resetStream();
    idleCount_ = 0;
    if (closing_.load() || stop_.load()) {
        // No new connection while the program closes; wait for the stop without spinning.
        waitGap(timing_.pollMs);
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    if (!client_.connect(timing_.connectTimeoutMs)) {
        client_.disconnect();
        hooks_.resetIndicators();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        if (took.count() < timing_.retryGapMs) waitGap(timing_.retryGapMs - static_cast<int>(took.count()));
        return;
    }
    connects_.fetch_add(1);
    queue_.clear();
    client_.inputBuffer().clear();
    if (!closing_.load()) {
        const uint8_t hello = proto::kHello;
        client_.write(&hello, 1);
    }
}

void TWLAN::waitGap(int ms) {
    if (ms > 0 && !stop_.load()) stopEvent_.wait(ms);
}

}  // namespace kv
