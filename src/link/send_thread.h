// The send thread: wakes on SendEvent (or after 666 ms at the latest) and drains the command queue to the
// socket.
#pragma once

#include <atomic>
#include <thread>

#include "link/protocol.h"

namespace kv {

class StreamClient;
class TCommandQueue;

class TSThread {
  public:
    TSThread(TCommandQueue& queue, StreamClient& client, const std::atomic<bool>& closing,
             int waitMs = proto::kSendWaitMs);
    ~TSThread();  // stops the thread
    TSThread(const TSThread&) = delete;
    TSThread& operator=(const TSThread&) = delete;

    void start();
    // Flag, wake, join. Returns at once when not running.
    void stop();
    bool running() const { return thread_.joinable(); }

    // One pass of the loop (wait, then send what is pending); false once the thread should end.
    bool pass();

  private:
    void run();

    TCommandQueue& queue_;
    StreamClient& client_;
    const std::atomic<bool>& closing_;
    const int waitMs_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace kv
