/*
 * Cuts the receive stream into frames of an 8-byte pattern, a tag word and a body of
 * proto::kBodySize bytes, and hands each on without copying. The body goes into the current one of
 * proto::kFrameSlots slots. When the body is complete, the slot is marked held, a FrameRef
 * pointing into it is posted through the hooks and the index moves on; the slot stays held until
 * the consumer calls releaseSlot. Unrecognised bytes are skipped until the pattern reappears, and
 * update replies are taken out while the update dialog shows.
 */
#include "link/frame_cutter.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

// The first two header words as they appear on the wire.
constexpr uint8_t kHeaderPattern[8] = {uint8_t(proto::kFrameLength),       uint8_t(proto::kFrameLength >> 8),
                                       uint8_t(proto::kFrameLength >> 16), uint8_t(proto::kFrameLength >> 24),
                                       uint8_t(proto::kFrameCheck),        uint8_t(proto::kFrameCheck >> 8),
                                       uint8_t(proto::kFrameCheck >> 16),  uint8_t(proto::kFrameCheck >> 24)};

// Rounds a byte count down to whole 4-byte words: 10 becomes 8.
constexpr size_t kWordMask = ~size_t(3);

}  // namespace

FrameCutter::FrameCutter(LinkHooks& hooks, LinkStats& stats)
    : hooks_(hooks), stats_(stats), slots_(std::make_unique<std::array<Slot, proto::kFrameSlots>>()) {
    for (auto& h : held_) h.store(false);
}

void FrameCutter::releaseSlot(int slot) {
    if (slot >= 0 && slot < proto::kFrameSlots)
        held_[static_cast<size_t>(slot)].store(false, std::memory_order_release);
}

bool FrameCutter::slotHeld(int slot) const {
    return slot >= 0 && slot < proto::kFrameSlots &&
           held_[static_cast<size_t>(slot)].load(std::memory_order_acquire);
}

void FrameCutter::resetStream() {
    remaining_ = 0;
    dropping_ = false;
    searching_ = false;
}

// Loops until no further step is possible: fewer than 4 bytes inside a body, no header found yet,
// too few bytes for a header, or a finished update that cleared the buffer.
void FrameCutter::feed(InputBuffer& in) {
    for (;;) {
        if (remaining_ > 0) {
            if (in.size() < 4) return;
            cutBody(in);
        } else if (searching_) {
            resynchronise(in);
            if (searching_) return;
        } else if (!cutHeader(in)) {
            return;
        }
    }
}

bool FrameCutter::cutHeader(InputBuffer& in) {
    if (in.size() < 8) return false;
    const uint32_t w0 = in.peekWord(0);
    const uint32_t w1 = in.peekWord(4);

    // An update reply is checked before the frame header and only while the update dialog is
    // visible; otherwise its words are judged as a frame header.
    if (w0 == proto::kUpdateReplyLength && hooks_.updateDialogVisible()) {
        in.consume(8);
        framesFlowing_.store(false);
        hooks_.updateReply(w1);
        if ((w1 & 0xFF) == kUpdateDoneLowByte) {
            // The device resumes streaming; whatever followed the reply is stale.
            framesFlowing_.store(true);
            in.clear();
            return false;
        }
        return true;
    }

    if (w0 == proto::kFrameLength && w1 == proto::kFrameCheck) {
        if (in.size() < proto::kHeaderSize) return false;  // the tag word has not arrived yet
        tag_ = in.peekWord(8);
        in.consume(proto::kHeaderSize);
        remaining_ = proto::kBodySize;
        // A still-held slot is never written: the body is consumed instead, and slotIndex_ stays
        // put, so the next header checks the same slot again.
        dropping_ = held_[static_cast<size_t>(slotIndex_)].load(std::memory_order_acquire);
        if (!dropping_) (*slots_)[static_cast<size_t>(slotIndex_)].filled = 0;
        return true;
    }

    // Not a header: search the stream for the next one, starting one byte further on.
    resyncs_.fetch_add(1, std::memory_order_relaxed);
    in.consume(1);
    stats_.bytesSkipped(1);
    searching_ = true;
    return true;
}

void FrameCutter::resynchronise(InputBuffer& in) {
    const uint8_t* begin = in.data();
    const uint8_t* end = begin + in.size();
    const uint8_t* hit = std::search(begin, end, std::begin(kHeaderPattern), std::end(kHeaderPattern));
    if (hit != end) {
        in.consume(static_cast<size_t>(hit - begin));
        stats_.bytesSkipped(static_cast<uint64_t>(hit - begin));
        searching_ = false;
        return;
    }
    // Keep only what could still be the start of a header.
    const size_t keep = sizeof kHeaderPattern - 1;
    if (in.size() > keep) {
        stats_.bytesSkipped(in.size() - keep);
        in.consume(in.size() - keep);
    }
}

void FrameCutter::cutBody(InputBuffer& in) {
    // Only whole words are taken, capped at what the body still needs: 10 bytes buffered with 100
    // remaining take 8.
    const size_t chunk = std::min(in.size() & kWordMask, remaining_);
    if (dropping_) {
        in.consume(chunk);
    } else {
        Slot& slot = (*slots_)[static_cast<size_t>(slotIndex_)];
        in.take(slot.body.data() + slot.filled, chunk);
        slot.filled += chunk;
    }
    remaining_ -= chunk;
    if (remaining_ == 0) finishFrame();
}

void FrameCutter::finishFrame() {
    framesFlowing_.store(true);
    stats_.frameArrived(static_cast<uint16_t>(tag_ & 0xFFFF), LinkStats::steadyNs());
    if (dropping_) {
        // The consumer still holds the next slot: this frame is lost, the held one stays intact.
        dropping_ = false;
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const int index = slotIndex_;
    Slot& slot = (*slots_)[static_cast<size_t>(index)];
    if (slot.filled != proto::kBodySize) return;  // cannot happen; never hand on a short body
    // The release store pairs with the acquire loads in slotHeld and cutHeader, so a consumer that
    // sees the slot held also sees its full body.
    held_[static_cast<size_t>(index)].store(true, std::memory_order_release);
    slotIndex_ = (slotIndex_ + 1) % proto::kFrameSlots;
    posted_.fetch_add(1, std::memory_order_relaxed);
    FrameRef ref;
    ref.slot = index;
    ref.body = slot.body.data();
    ref.tag = static_cast<uint16_t>(tag_ & 0xFFFF);
    ref.length = static_cast<uint16_t>(proto::kBodySize);
    hooks_.postFrame(ref);
}

}  // namespace kv
