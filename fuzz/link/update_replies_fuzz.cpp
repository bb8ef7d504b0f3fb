// Device bytes while the update dialog may be visible: 8-byte update replies (length word 8, value) mixed
// with frames and garbage. Every reply handed on must be one the stream really carried (8 then the value,
// on the wire), frames stay whole, and the frames-flowing flag follows the last thing handed on.
//
// Input: byte 0 = options (bit 0..1: when the dialog is visible), then pieces: [size byte][bytes].
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/frame_cutter.h"

namespace {

class Hooks : public kv::LinkHooks {
  public:
    kv::FrameCutter* cutter = nullptr;
    bool visible = true;
    std::vector<uint32_t> replies;
    enum class Last { None, Frame, Reply } last = Last::None;
    uint32_t lastReply = 0;

    void postFrame(const kv::FrameRef& f) override {
        if (f.slot < 0 || f.slot >= kv::proto::kFrameSlots || f.length != kv::proto::kBodySize || !f.body)
            __builtin_trap();
        last = Last::Frame;
        cutter->releaseSlot(f.slot);
    }
    bool updateDialogVisible() override { return visible; }
    void updateReply(uint32_t value) override {
        // Replies reach the update dialog only while it is visible.
        if (!visible) __builtin_trap();
        replies.push_back(value);
        last = Last::Reply;
        lastReply = value;
    }
    void resetIndicators() override {}
};

bool streamCarries(const std::vector<uint8_t>& stream, uint32_t value) {
    const uint8_t record[8] = {
        8, 0, 0, 0, uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return std::search(stream.begin(), stream.end(), std::begin(record), std::end(record)) != stream.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Hooks hooks;
    kv::LinkStats stats;
    kv::FrameCutter cutter(hooks, stats);
    hooks.cutter = &cutter;
    const uint8_t options = data[0];
    ++data;
    --size;

    kv::InputBuffer in;
    std::vector<uint8_t> stream;
    size_t at = 0;
    int piece = 0;
    while (at < size) {
        size_t n = data[at++];
        n = std::min(n, size - at);
        // 0: always visible; 1: hidden on odd pieces; 2: hidden on every third; 3: hidden after a reconnect.
        switch (options & 3) {
            case 0:
                hooks.visible = true;
                break;
            case 1:
                hooks.visible = piece % 2 == 0;
                break;
            case 2:
                hooks.visible = piece % 3 != 0;
                break;
            default:
                hooks.visible = true;
                break;
        }
        if ((options & 3) == 3 && (options >> 2) != 0 && piece == (options >> 2)) {
            cutter.resetStream();
            in.clear();
        }
        in.append(data + at, n);
        stream.insert(stream.end(), data + at, data + at + n);
        at += n;
        ++piece;
        cutter.feed(in);
        if (in.size() >= kv::proto::kHeaderSize) __builtin_trap();
        if (hooks.last == Hooks::Last::Frame && !cutter.framesFlowing()) __builtin_trap();
        if (hooks.last == Hooks::Last::Reply &&
            cutter.framesFlowing() != ((hooks.lastReply & 0xFF) == kv::FrameCutter::kUpdateDoneLowByte))
            __builtin_trap();
    }
    for (uint32_t v : hooks.replies)
        if (!streamCarries(stream, v)) __builtin_trap();
    return 0;
}
