#include "link/command_queue.h"

#include "platform/stream_client.h"

namespace kv {

AppendResult TCommandQueue::append(const TCommandString& item, LimitPolicy policy) {
    if (policy != LimitPolicy::Always && count_.load() >= kLimit) {
        turnedAway_.fetch_add(1, std::memory_order_relaxed);
        return policy == LimitPolicy::Refuse ? AppendResult::Refused : AppendResult::Dropped;
    }
    std::lock_guard lock(QueueLock);
    CommandList.push_back(item);
    count_.store(CommandList.size());
    SendEvent.set();
    return AppendResult::Queued;
}

AppendResult TCommandQueue::append(const std::vector<uint8_t>& payload, LimitPolicy policy) {
    return append(TCommandString::fromPayload(payload), policy);
}

void TCommandQueue::clear() {
    std::lock_guard lock(QueueLock);
    CommandList.clear();
    count_.store(0);
    ++generation_;
    // Nothing left to send: a set event would let the send thread spin through empty passes.
    SendEvent.reset();
}

size_t TCommandQueue::sendPending(StreamClient& client) {
    std::unique_lock lock(QueueLock);
    SendEvent.reset();
    size_t sent = 0;
    while (!CommandList.empty() && !held_.load() && client.isConnected()) {
        // The write can wait for room in the socket (up to the client's write time-out): it runs without the
        // queue lock, so a sender appends at once meanwhile. Only this thread removes items, so the head is
        // still the item written afterwards unless a connect cleared the queue in between.
        const std::vector<uint8_t> bytes = CommandList.front().payload();
        const uint64_t generation = generation_;
        writing_ = true;
        lock.unlock();
        bool written = false;
        try {
            written = bytes.empty() || client.write(bytes.data(), bytes.size());
        } catch (...) {
            lock.lock();
            writing_ = false;
            writeDone_.notify_all();
            throw;
        }
        lock.lock();
        writing_ = false;
        writeDone_.notify_all();
        if (!written) break;
        ++sent;
        if (generation != generation_) continue;  // cleared meanwhile: the written item is gone already
        CommandList.pop_front();
        count_.store(CommandList.size());
    }
    return sent;
}

void TCommandQueue::hold(bool held) {
    {
        std::unique_lock lock(QueueLock);
        held_.store(held);
        // Once held, no queued item is on its way: an item being written is finished first.
        if (held) writeDone_.wait(lock, [this] { return !writing_; });
    }
    if (!held && count_.load() > 0) SendEvent.set();
}

}  // namespace kv
