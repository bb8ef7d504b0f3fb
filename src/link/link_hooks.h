// What the receive side hands to the rest of the program. The application implements these with calls
// into the UI thread; tests and the fuzzer implement them directly.
#pragma once

#include <cstdint>

namespace kv {

// A frame body waiting in a receive slot. The body stays valid and unchanged until the consumer releases
// the slot (TWLAN::releaseSlot / FrameCutter::releaseSlot); the receiver never overwrites a held slot.
struct FrameRef {
    int slot = 0;
    const uint8_t* body = nullptr;
    uint16_t tag = 0;     // low 16 bits of the header's tag word
    uint16_t length = 0;  // body bytes, always the full body length
    // The classic message parameter: tag in the high half, body length in the low half.
    uint32_t packed() const { return uint32_t(tag) << 16 | length; }
};

class LinkHooks {
  public:
    virtual ~LinkHooks() = default;
    // A complete frame (receive thread). Must not block; the consumer releases the slot when done.
    virtual void postFrame(const FrameRef& frame) = 0;
    // Whether the update dialog is visible now (receive thread; answer from a flag, do not block).
    virtual bool updateDialogVisible() = 0;
    // An 8-byte update reply; returns once the update dialog has handled it (receive thread).
    virtual void updateReply(uint32_t value) = 0;
    // The Wi-Fi indicators fall to "0%" and 0; returns once done (receive thread).
    virtual void resetIndicators() = 0;
};

}  // namespace kv
