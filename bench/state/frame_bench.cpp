// One frame whose report block is full (496 bytes, about 60 items) through the frame handler, without the
// spectrum drawing. The device reports level, frequency and modulation on most frames, so those values
// change on every frame; the others repeat.
#include <benchmark/benchmark.h>

#include <vector>

#include "link/protocol.h"
#include "state/frame_dispatcher.h"

namespace {

// An item header word: 0xF5 in the low byte and n in the next byte, so F5(40) is 0x28F5.
uint32_t F5(uint8_t n) { return 0xF5u | uint32_t(n) << 8; }

// words[0] is the block length in bytes and counts itself: 12 fixed words plus 55 singles of two
// words each plus one zero word make 123 items, so 124 words, or 496 bytes.
std::vector<uint32_t> fullBlock() {
    std::vector<uint32_t> items{F5(0), 71000000, 70000000, 72000000,   F5(40),     0,
                                0,     0,        F5(33),   0x01F40064, 0x00200010, 2};
    const uint8_t singles[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                               20, 21, 22, 23, 24, 25, 26, 27, 28, 32, 34, 35, 36, 39, 41, 42, 43, 44, 45,
                               46, 50, 53, 57, 1,  2,  3,  4,  5,  6,  7,  8,  19, 41, 45, 42, 19};
    // Each single is its header followed by the value 20; several numbers appear twice, so some
    // items are handled more than once in one frame.
    for (uint8_t n : singles) items.insert(items.end(), {F5(n), 20});
    items.push_back(0);
    std::vector<uint32_t> words{uint32_t(4 * (items.size() + 1))};
    words.insert(words.end(), items.begin(), items.end());
    return words;
}

void BM_FullReportFrame(benchmark::State& st) {
    kv::TReceiverState state;
    kv::MainScreenModel model;
    kv::FrameHooks fh;
    fh.writeAck = [](const uint8_t*, size_t) {};
    fh.displayEvent = [] {};
    fh.record = [](const uint8_t*, size_t, bool) {};
    kv::ReportHooks rh;
    kv::FrameDispatcher dispatcher(state, model, fh, rh, QLocale(QLocale::German, QLocale::Germany));

    const std::vector<uint32_t> words = fullBlock();
    if (words.size() != 124 || words[0] != kv::proto::kReportBlockMax) st.SkipWithError("block not full");
    std::vector<uint8_t> body(kv::proto::kBodySize, 0);
    // The block goes in from body byte 4 onward, leaving word 0 for the value rewritten on every
    // iteration.
    for (size_t i = 0; i < words.size(); ++i) kv::proto::writeLe32(body.data() + 4 + 4 * i, words[i]);
    uint32_t report = 1;
    uint16_t seq = 0;
    for (auto _ : st) {
        // 124 in the low byte and the report number from bit 8 up; the number wraps through
        // kReportNumberMask and skips 0.
        kv::proto::writeLe32(body.data(), 124u | (report << 8));
        // Body offsets 12, 28 and 32 are words[2], words[6] and words[7], the values that follow
        // F5(0) and F5(40); negative levels are stored as their two's-complement words.
        kv::proto::writeLe32(body.data() + 12, 71000000 + report);              // frequency
        kv::proto::writeLe32(body.data() + 28, uint32_t(-700 - report % 300));  // level
        kv::proto::writeLe32(body.data() + 32, uint32_t(-900 + report % 500));  // S-meter
        report = (report + 1) & kv::proto::kReportNumberMask;
        if (report == 0) report = 1;
        dispatcher.handleFrame(body.data(), seq++, uint16_t(body.size()));
        benchmark::DoNotOptimize(state.Frequency);
    }
    // The first frame already writes 71000001, so a frequency still at 71000000 means the changing
    // value was never applied.
    if (model.LPegel.Text.isEmpty() || state.Frequency == 71000000) st.SkipWithError("reports not handled");
    // 3 grouped items plus 55 singles.
    st.counters["items"] = 58;
}
BENCHMARK(BM_FullReportFrame);

}  // namespace
