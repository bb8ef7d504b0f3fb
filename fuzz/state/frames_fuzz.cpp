// Frames in sequence through the frame handler: report block reassembly and the item walk with every
// report handler, page items that claim arbitrary word counts, dialog pages that read every word they
// are given, and a message box that handles a further frame while it is open.
//
// Input: records of [length: 2 bytes LE][sequence: 2 bytes LE][body bytes]; a record's body is the next
// min(length, 3700) input bytes, zero-filled to the length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "state/frame_dispatcher.h"

namespace {

struct Pages : kv::DialogPages {
    uint32_t sum = 0;
    void showReport(int, uint8_t, kv::WordView values) override {
        for (size_t i = 0; i < values.size(); ++i) sum += values[i];
    }
};

struct Items : kv::PageItemHandler {
    uint32_t sum = 0;
    int handleItem(uint32_t item, kv::WordView following, bool& redraw) override {
        for (size_t i = 0; i < following.size(); ++i) sum += following[i];
        redraw = (item >> 8) & 1;
        return int((item >> 9) & 7) - 2;  // -2 .. 5, sometimes more than there is
    }
};

struct Input {
    const uint8_t* p;
    size_t n;
    bool next(std::vector<uint8_t>& body, uint16_t& seq, uint16_t& length) {
        if (n < 4) return false;
        length = uint16_t(p[0] | p[1] << 8);
        if (length > kv::proto::kBodySize) length = uint16_t(length % (kv::proto::kBodySize + 1));
        seq = uint16_t(p[2] | p[3] << 8);
        p += 4;
        n -= 4;
        body.assign(length, 0);
        const size_t take = std::min<size_t>(length, n);
        if (take) std::memcpy(body.data(), p, take);
        p += take;
        n -= take;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv::TReceiverState state;
    kv::MainScreenModel model;
    Input in{data, size};
    kv::FrameDispatcher* self = nullptr;
    int depth = 0;
    kv::FrameHooks fh;
    fh.writeAck = [](const uint8_t* b, size_t n) {
        if (n != kv::proto::kAckSize || b[0] != kv::proto::kAckByte) __builtin_trap();
    };
    kv::ReportHooks rh;
    rh.audioOpen = [] { return true; };
    rh.kroRelay = [](uint8_t x) { return x != 0xEE; };
    rh.showMessage = [&](const QString&) {
        // Frames keep arriving while the box is open.
        std::vector<uint8_t> body;
        uint16_t seq = 0, length = 0;
        if (depth < 3 && in.next(body, seq, length)) {
            ++depth;
            self->handleFrame(body.empty() ? nullptr : body.data(), seq, length);
            --depth;
        }
    };
    kv::FrameDispatcher dispatcher(state, model, fh, rh, QLocale::c());
    self = &dispatcher;
    Pages pages;
    Items items;
    dispatcher.setDialogPages(&pages);
    dispatcher.setPageItemHandler(&items);

    std::vector<uint8_t> body;
    uint16_t seq = 0, length = 0;
    while (in.next(body, seq, length))
        dispatcher.handleFrame(body.empty() ? nullptr : body.data(), seq, length);
    if (dispatcher.reports().picture().received() > qsizetype(kv::DabPicture::kMaxBytes)) __builtin_trap();
    return 0;
}
