// Quality of the Wi-Fi link, measured from the frame sequence numbers over windows of 80 numbers.
#pragma once

#include <cstdint>

namespace kv {

class LinkQuality {
  public:
    static constexpr int32_t kWindow = 80;
    static constexpr uint32_t kGoodPercent = 95;
    static constexpr int32_t kGoodWindowsForReady = 10;  // "ready" once more than this many in a row

    // Counts one frame. Returns true when it closed a window; quality() then holds the new figure.
    bool count(uint16_t sequence);

    uint32_t quality() const { return quality_; }  // of the last completed window, 0..100
    bool ready() const { return ready_; }          // the link counts as stable
    int32_t frameCounter() const { return counter_; }
    int32_t goodWindows() const { return good_; }

  private:
    int32_t counter_ = 0;
    int16_t windowStart_ = 0;
    int32_t good_ = 0;
    uint32_t quality_ = 0;
    bool ready_ = false;
};

}  // namespace kv
