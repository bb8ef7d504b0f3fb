// What counting the link's health costs the frame path: one frame's count with its clock reading, the
// frame cutter with the counting in place, and a snapshot as the panel and the --stats line take it.
#include <benchmark/benchmark.h>

#include "link/link_stats.h"

namespace {

// The receive thread's work per frame: read the clock, count the number, time and second.
void BM_LinkStatsFrame(benchmark::State& state) {
    kv::LinkStats stats;
    uint16_t seq = 0;
    for (auto _ : state) {
        // Every 50th number is missing, so the gap path runs too.
        seq = static_cast<uint16_t>(seq + ((seq % 50) == 49 ? 2 : 1));
        stats.frameArrived(seq, kv::LinkStats::steadyNs());
    }
    benchmark::DoNotOptimize(stats.lost());
}
BENCHMARK(BM_LinkStatsFrame);

// The counting alone, with a synthetic clock (what is left when the clock reading is taken away).
void BM_LinkStatsFrameNoClock(benchmark::State& state) {
    kv::LinkStats stats(0);
    uint16_t seq = 0;
    int64_t t = 0;
    for (auto _ : state) {
        seq = static_cast<uint16_t>(seq + 1);
        stats.frameArrived(seq, t += 12'500'000);
    }
    benchmark::DoNotOptimize(stats.frames());
}
BENCHMARK(BM_LinkStatsFrameNoClock);

// A snapshot with full rings (UI thread, once a second for the panel).
void BM_LinkStatsSnapshot(benchmark::State& state) {
    kv::LinkStats stats(0);
    int64_t t = 0;
    for (int i = 0; i < 100000; ++i) stats.frameArrived(static_cast<uint16_t>(i), t += 12'500'000);
    for (int i = 0; i < 100; ++i) stats.linkLost(kv::LinkLoss::Silence, t - i, 0);
    for (auto _ : state) {
        kv::LinkFigures f = stats.snapshot(t);
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(BM_LinkStatsSnapshot);

}  // namespace
