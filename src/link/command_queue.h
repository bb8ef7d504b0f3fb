// The queue of items waiting for the send thread. UI-thread senders append, the send thread drains to the
// socket, the receive thread clears it after each connect. No widget dependency: a caller that gets
// AppendResult::Refused shows "No WiFi Connection!" itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "link/command_string.h"
#include "platform/manual_reset_event.h"

namespace kv {

class StreamClient;

enum class LimitPolicy {
    Refuse,  // full queue: nothing queued, the caller shows "No WiFi Connection!"
    Drop,    // full queue: nothing queued, nothing shown (continuous controls)
    Always,  // appended whatever the count
};

enum class AppendResult { Queued, Dropped, Refused };

class TCommandQueue {
  public:
    static constexpr size_t kLimit = 10;
    static constexpr const char* kFullMessage = "No WiFi Connection!";

    AppendResult append(const TCommandString& item, LimitPolicy policy);
    AppendResult append(const std::vector<uint8_t>& payload, LimitPolicy policy);

    // Receive thread, after each connect: pending items are discarded, never replayed.
    void clear();

    // Items pending (read without the lock, as senders do before appending).
    size_t count() const { return count_.load(); }
    // Items turned away for a full queue (refused or dropped) since start (any thread).
    uint64_t turnedAway() const { return turnedAway_.load(std::memory_order_relaxed); }

    // Send thread: resets SendEvent and, while `client` is connected, writes the items oldest first, each in
    // one write, removing each once written. The queue lock is not held during a write (a write may wait for
    // room in the socket), so appends never wait behind a stalled peer. Stops at the first failed write,
    // which leaves that item at the head. Returns the number of items written.
    size_t sendPending(StreamClient& client);

    ManualResetEvent& sendEvent() { return SendEvent; }

    // While held, the send thread writes nothing and the items wait: a software upload owns the link.
    // Taking the hold waits for a pass in progress to end, so no item lands after it; letting go wakes the
    // send thread for what waited.
    void hold(bool held);
    bool held() const { return held_.load(); }

  private:
    std::mutex QueueLock;
    std::deque<TCommandString> CommandList;
    ManualResetEvent SendEvent;
    std::atomic<size_t> count_{0};
    std::atomic<uint64_t> turnedAway_{0};
    std::atomic<bool> held_{false};  // changed under QueueLock
    uint64_t generation_ = 0;        // under QueueLock; counts clear()s
    bool writing_ = false;           // under QueueLock; the send thread is writing an item
    std::condition_variable writeDone_;
};

}  // namespace kv
