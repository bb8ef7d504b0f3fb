// A bounded view of the 32-bit little-endian words of a report block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "link/protocol.h"

namespace kv {

class WordView {
  public:
    WordView() = default;
    WordView(const uint8_t* bytes, size_t words) : p_(bytes), n_(words) {}

    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    // Word i; callers check i < size().
    uint32_t operator[](size_t i) const { return proto::readLe32(p_ + 4 * i); }
    // The raw bytes (4 x size() of them).
    const uint8_t* data() const { return p_; }
    size_t bytes() const { return 4 * n_; }
    // The words from i on (empty when i >= size()).
    WordView from(size_t i) const {
        return i >= n_ ? WordView(p_ + 4 * n_, 0) : WordView(p_ + 4 * i, n_ - i);
    }

  private:
    const uint8_t* p_ = nullptr;
    size_t n_ = 0;
};

}  // namespace kv
