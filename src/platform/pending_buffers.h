// The buffers handed to an audio device and not yet returned, oldest first. A circular list that grows
// (doubling) only when more are pending than it holds, so steady playback never allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

struct PendingBuffer {
    int buffer;
    const uint8_t* data;
    size_t bytes;
};

class PendingBuffers {
  public:
    explicit PendingBuffers(size_t capacity) : ring_(capacity ? capacity : 1) {}

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const PendingBuffer& front() const { return ring_[head_]; }

    void push(const PendingBuffer& item) {
        if (count_ == ring_.size()) {  // full: unroll into a larger ring
            std::vector<PendingBuffer> bigger(ring_.size() * 2);
            for (size_t i = 0; i < count_; ++i) bigger[i] = ring_[(head_ + i) % ring_.size()];
            ring_.swap(bigger);
            head_ = 0;
        }
        ring_[(head_ + count_) % ring_.size()] = item;
        ++count_;
    }

    // Only when not empty.
    PendingBuffer pop() {
        PendingBuffer item = ring_[head_];
        head_ = (head_ + 1) % ring_.size();
        --count_;
        return item;
    }

    void clear() { head_ = count_ = 0; }

  private:
    std::vector<PendingBuffer> ring_;
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace kv
