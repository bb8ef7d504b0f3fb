// Arbitrary device bytes through the frame cutter. The first byte picks the consumer's behaviour (update
// dialog visible, slots held); the rest is fed in pieces whose sizes come from the data itself.
#include <cstddef>
#include <cstdint>

#include "link/frame_cutter.h"

namespace {

class FuzzHooks : public kv::LinkHooks {
  public:
    kv::FrameCutter* cutter = nullptr;
    bool dialogVisible = false;
    bool holdSlots = false;
    void postFrame(const kv::FrameRef& f) override {
        // A handed-on frame is always whole and in a valid slot.
        if (f.slot < 0 || f.slot >= kv::proto::kFrameSlots || f.length != kv::proto::kBodySize || !f.body)
            __builtin_trap();
        volatile uint8_t sink = f.body[0] ^ f.body[f.length - 1];
        (void)sink;
        if (!holdSlots) cutter->releaseSlot(f.slot);
    }
    bool updateDialogVisible() override { return dialogVisible; }
    void updateReply(uint32_t) override {}
    void resetIndicators() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FuzzHooks hooks;
    kv::LinkStats stats;
    kv::FrameCutter cutter(hooks, stats);
    hooks.cutter = &cutter;
    hooks.dialogVisible = data[0] & 1;
    hooks.holdSlots = data[0] & 2;
    const size_t pieceScale = 1 + (data[0] >> 2);  // 1..64
    ++data;
    --size;

    kv::InputBuffer in;
    size_t at = 0;
    size_t fed = 0;
    while (at < size) {
        size_t piece = 1 + (data[at] % 61) * pieceScale;
        if (piece > size - at) piece = size - at;
        in.append(data + at, piece);
        at += piece;
        fed += piece;
        cutter.feed(in);
        // Whatever the bytes, the buffer keeps at most one partial header or word, never a backlog.
        if (in.size() >= kv::proto::kHeaderSize) __builtin_trap();
        if (cutter.framesPosted() * kv::proto::kFrameLength > fed) __builtin_trap();
    }
    return 0;
}
