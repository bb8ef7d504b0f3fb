// Bytes received from a socket and not consumed yet. The reader takes them from the front; new bytes are
// appended at the back. Owned and used by one thread (the receive thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kv {

class InputBuffer {
  public:
    size_t size() const { return data_.size() - head_; }
    bool empty() const { return size() == 0; }
    const uint8_t* data() const { return data_.data() + head_; }

    // Little-endian 32-bit word at byte `offset` from the front; the caller checks size() first.
    uint32_t peekWord(size_t offset) const {
        const uint8_t* p = data() + offset;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    // Removes up to `n` bytes from the front.
    void consume(size_t n) {
        head_ += n < size() ? n : size();
        if (head_ == data_.size()) {
            data_.clear();
            head_ = 0;
        }
    }
    // Copies `n` bytes from the front to `out` and removes them; the caller checks size() first.
    void take(uint8_t* out, size_t n) {
        std::memcpy(out, data(), n);
        consume(n);
    }
    void append(const uint8_t* p, size_t n) {
        if (n == 0) return;
        compact();
        data_.insert(data_.end(), p, p + n);
    }
    // Room for `n` more bytes at the back, to be committed with commit(); lets a socket read in place.
    uint8_t* reserveBack(size_t n) {
        compact();
        committed_ = data_.size();
        data_.resize(committed_ + n);
        return data_.data() + committed_;
    }
    void commit(size_t used) { data_.resize(committed_ + used); }
    void clear() {
        data_.clear();
        head_ = 0;
    }

  private:
    // Moves the unread bytes to the front once the consumed part dominates, so the store stays bounded by
    // what is actually pending.
    void compact() {
        if (head_ > 0 && head_ >= data_.size() - head_) {
            data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
    }

    std::vector<uint8_t> data_;
    size_t head_ = 0;
    size_t committed_ = 0;
};

}  // namespace kv
