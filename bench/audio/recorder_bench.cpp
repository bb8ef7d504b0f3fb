// The recorder page's two long-running jobs, measured in a real event loop:
// - BM_PlaybackCpu: a recording played through the player onto the paced null sound output; the counter
//   cpu_percent is the process's CPU time over the wall time (user + system, all threads).
// - BM_Export100MBUiStall: a 100 MB recording copied by the export worker while the UI thread runs a 1 ms
//   timer and a 12.5 ms "frame" timer; max_gap_ms is the longest the UI thread went without running its
//   timer (the longest stall), frames counts the frame ticks handled during the copy.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <fstream>
#include <vector>

#include "audio/file_export.h"
#include "audio/wav_header.h"
#include "audio/wav_player.h"
#include "platform/audio_out_null.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void writeRecording(const fs::path& path, uint64_t audioBytes) {
    std::ofstream out(path, std::ios::binary);
    const auto h = kv::wav::header(uint32_t(audioBytes));
    out.write(reinterpret_cast<const char*>(h.data()), std::streamsize(h.size()));
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 13);
    for (uint64_t left = audioBytes; left > 0;) {
        const auto n = std::min<uint64_t>(left, block.size());
        out.write(block.data(), std::streamsize(n));
        left -= n;
    }
}

void BM_PlaybackCpu(benchmark::State& state) {
    kv::test::TempDir dir("kv-bench");
    const fs::path file = dir.path() / "File0.WAV";
    const int seconds = int(state.range(0));
    writeRecording(file, uint64_t(kv::wav::kByteRate) * uint64_t(seconds));
    for (auto _ : state) {
        kv::WavPlayer player([] { return std::make_unique<kv::NullAudioOut>(); });
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        if (!player.play(file)) state.SkipWithError("cannot play");
        // The page's 100 ms progress timer is what looks at the player.
        QEventLoop loop;
        QTimer progress;
        QObject::connect(&progress, &QTimer::timeout, [&] {
            (void)player.currentTime();
            if (player.ended()) loop.quit();
        });
        progress.start(100);
        loop.exec();
        state.counters["cpu_percent"] = 100.0 * (cpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9);
        state.counters["played_s"] = double(player.currentTime()) / 1e7;
        player.stop();
    }
}
BENCHMARK(BM_PlaybackCpu)->Arg(10)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// range(0) 1: the export runs; 0: the same timers for 500 ms without it (what the machine's own load does
// to the UI thread's timers).
void BM_Export100MBUiStall(benchmark::State& state) {
    kv::test::TempDir dir("kv-bench");
    const fs::path source = dir.path() / "File0.WAV", target = dir.path() / "D" / "File0.WAV";
    fs::create_directories(target.parent_path());
    const bool exporting = state.range(0) != 0;
    if (exporting) writeRecording(source, 100'000'000 - 44);
    for (auto _ : state) {
        fs::remove(target);
        QEventLoop loop;
        uint64_t progressCalls = 0;
        kv::FileExport copy([&](uint64_t, uint64_t) { ++progressCalls; },
                            [&](kv::FileExport::Outcome) { loop.quit(); });
        QElapsedTimer sinceTick;
        qint64 maxGapNs = 0;
        int frames = 0;
        QTimer tick, frame;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            maxGapNs = std::max(maxGapNs, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        frame.setTimerType(Qt::PreciseTimer);
        frame.setInterval(12);  // 80 frames a second
        QObject::connect(&frame, &QTimer::timeout, [&] { ++frames; });
        QElapsedTimer wall;
        wall.start();
        sinceTick.start();
        tick.start();
        frame.start();
        if (exporting) {
            copy.start(source, target);
        } else {
            QTimer::singleShot(500, &loop, &QEventLoop::quit);
        }
        loop.exec();
        state.counters["max_gap_ms"] = double(maxGapNs) / 1e6;
        state.counters["frames"] = frames;
        state.counters["copy_s"] = double(wall.nsecsElapsed()) / 1e9;
        state.counters["progress_calls"] = double(progressCalls);
    }
}
BENCHMARK(BM_Export100MBUiStall)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
