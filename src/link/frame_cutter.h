// Cuts the byte stream from the receiver into frames: a 12-byte header (length 3712, its complement, tag),
// then a 3700-byte body, which lands in one of 32 receive slots and is handed on. While the update dialog
// is visible an 8-byte update reply (length word 8, value) may stand where a header is expected.
//
// Safety rules of this receiver:
//  - only whole frames are handed on: a header is consumed once all 12 bytes are buffered, and a body is
//    handed on only when its slot holds every byte announced;
//  - bytes are never thrown away to round the buffered count to whole words: the remainder waits for the
//    next pass;
//  - a slot handed on belongs to the consumer until it releases it; when the next slot is still held the
//    frame is read past and dropped (counted), never written into the held slot;
//  - after a bad header the receiver searches the stream byte by byte for the next valid header and takes
//    that frame whole, whatever garbage came before it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/link_hooks.h"
#include "link/link_stats.h"
#include "link/protocol.h"
#include "platform/input_buffer.h"

namespace kv {

class FrameCutter {
  public:
    // Every frame cut (handed on or dropped) and every byte skipped is counted in `stats`.
    FrameCutter(LinkHooks& hooks, LinkStats& stats);
    FrameCutter(const FrameCutter&) = delete;
    FrameCutter& operator=(const FrameCutter&) = delete;

    // Cuts everything complete in `in`, leaving incomplete bytes (a partial header, the bytes of a partial
    // word) in it for the next call. Calls the hooks for frames and update replies.
    void feed(InputBuffer& in);

    // A new connection: a header is expected next. The frames-flowing flag is kept.
    void resetStream();

    // Gives a slot back to the receiver (any thread).
    void releaseSlot(int slot);
    bool slotHeld(int slot) const;

    // True once a frame has been handed on (or an update reply with low byte 15 handled); false after any
    // other update reply. Survives resetStream().
    bool framesFlowing() const { return framesFlowing_.load(); }
    int slotIndex() const { return slotIndex_; }
    bool bodyInProgress() const { return remaining_ > 0; }
    uint64_t framesPosted() const { return posted_.load(std::memory_order_relaxed); }
    uint64_t framesDropped() const {
        return dropped_.load(std::memory_order_relaxed);
    }  // next slot still held by the consumer
    uint64_t resyncs() const { return resyncs_.load(std::memory_order_relaxed); }  // bad headers met

    static constexpr uint8_t kUpdateDoneLowByte = 15;

  private:
    struct Slot {
        std::array<uint8_t, proto::kBodySize> body;
        size_t filled = 0;
    };

    bool cutHeader(InputBuffer& in);  // false: wait for more bytes
    void cutBody(InputBuffer& in);
    void resynchronise(InputBuffer& in);
    void finishFrame();

    LinkHooks& hooks_;
    LinkStats& stats_;
    std::unique_ptr<std::array<Slot, proto::kFrameSlots>> slots_;
    std::array<std::atomic<bool>, proto::kFrameSlots> held_{};

    int slotIndex_ = 0;
    size_t remaining_ = 0;    // body bytes still expected; 0: a header is expected next
    bool dropping_ = false;   // the current body is read past (its slot is held)
    bool searching_ = false;  // after a bad header: looking for the next valid one
    uint32_t tag_ = 0;
    std::atomic<bool> framesFlowing_{false};
    // Counters, readable from any thread.
    std::atomic<uint64_t> posted_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> resyncs_{0};
};

}  // namespace kv
