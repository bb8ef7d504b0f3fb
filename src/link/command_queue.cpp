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
    // Nothing left to send: a set event would let the send thread spin through empty passes.
    SendEvent.reset();
}

size_t TCommandQueue::sendPending(StreamClient& client) {
    std::lock_guard lock(QueueLock);
    SendEvent.reset();
    size_t sent = 0;
    if (held_.load() || !client.isConnected()) return 0;
    while (!CommandList.empty()) {
        const std::vector<uint8_t> bytes = CommandList.front().payload();
        if (!bytes.empty() && !client.write(bytes.data(), bytes.size())) break;
        CommandList.pop_front();
        count_.store(CommandList.size());
        ++sent;
    }
    return sent;
}

void TCommandQueue::hold(bool held) {
    {
        std::lock_guard lock(QueueLock);
        held_.store(held);
    }
    if (!held && count_.load() > 0) SendEvent.set();
}

}  // namespace kv
