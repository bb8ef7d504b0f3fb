// Frame cutter throughput over a stream of whole frames handed over in pieces of several sizes.
#include <benchmark/benchmark.h>

#include <vector>

#include "link/frame_cutter.h"

namespace {

// Takes each frame the cutter posts, reads its last body byte so that read is not optimised away,
// and hands the slot straight back to the cutter through releaseSlot.
class ReleasingHooks : public kv::LinkHooks {
  public:
    // Must be set before the first feed, because postFrame dereferences it; the benchmark sets it
    // right after building the cutter.
    kv::FrameCutter* cutter = nullptr;
    void postFrame(const kv::FrameRef& f) override {
        benchmark::DoNotOptimize(f.body[f.length - 1]);
        cutter->releaseSlot(f.slot);
    }
    bool updateDialogVisible() override { return false; }
    void updateReply(uint32_t) override {}
    void resetIndicators() override {}
};

// Each frame is a header of three little-endian words (the frame length, the check constant and
// the frame number t) followed by kBodySize body bytes that vary with both position and t.
std::vector<uint8_t> makeStream(int frames) {
    std::vector<uint8_t> s;
    s.reserve(static_cast<size_t>(frames) * kv::proto::kFrameLength);
    for (int t = 0; t < frames; ++t) {
        uint8_t h[kv::proto::kHeaderSize];
        kv::proto::writeLe32(h, kv::proto::kFrameLength);
        kv::proto::writeLe32(h + 4, kv::proto::kFrameCheck);
        kv::proto::writeLe32(h + 8, static_cast<uint32_t>(t));
        s.insert(s.end(), h, h + sizeof h);
        for (size_t i = 0; i < kv::proto::kBodySize; ++i) s.push_back(static_cast<uint8_t>(i * 13 + t));
    }
    return s;
}

// range(0): bytes per piece handed to the cutter (as one socket read would deliver them).
void BM_FrameCutter(benchmark::State& state) {
    const size_t piece = static_cast<size_t>(state.range(0));
    constexpr int kFrames = 64;
    const std::vector<uint8_t> stream = makeStream(kFrames);
    ReleasingHooks hooks;
    kv::LinkStats stats;
    kv::FrameCutter cutter(hooks, stats);
    hooks.cutter = &cutter;
    kv::InputBuffer in;
    for (auto _ : state) {
        // The stream is cut into pieces of `piece` bytes and the cutter is fed after every append,
        // so most frames arrive split across reads; the last piece holds whatever remains of
        // stream.size().
        for (size_t at = 0; at < stream.size(); at += piece) {
            in.append(stream.data() + at, std::min(piece, stream.size() - at));
            cutter.feed(in);
        }
    }
    // The cutter lives across iterations, so its count must equal iterations times 64 (for
    // example, 1000 iterations give 64000); a smaller count means some frames were never posted.
    if (cutter.framesPosted() != static_cast<uint64_t>(state.iterations()) * kFrames)
        state.SkipWithError("frames lost");
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_FrameCutter)->Arg(7)->Arg(100)->Arg(1448)->Arg(3712)->Arg(5000)->Arg(65536);

}  // namespace
