// The audio work of one frame: the playback ring takes the block and the recorder appends it to the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <array>
#include <fstream>
#include <string>

#include "audio/playback_ring.h"
#include "audio/wav_recorder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A card in step with the frames: it returns its oldest buffer once per frame, so after the ring's first
// round every frame fills, queues and gets back one buffer.
class SteadyOut : public AudioOut {
  public:
    AudioOpenResult open(AudioNotify) override { return AudioOpenResult::NoError; }
    bool isOpen() const override { return true; }
    void write(int buffer, const uint8_t*, size_t) override { fifo[(head + count++) % fifo.size()] = buffer; }
    int takeOldest() {
        if (count == 0) return -1;
        --count;
        return fifo[head++ % fifo.size()];
    }
    void setVolume(uint32_t) override {}
    void pause() override {}
    void restart() override {}
    void reset() override {}
    void close() override {}
    std::array<int, 128> fifo{};
    size_t head = 0, count = 0;
};

struct Bench {
    QTemporaryDir tmp;
    fs::path c = fs::path(tmp.path().toStdString()) / "C";
    SteadyOut out;
    PlaybackRing ring{out};
    WavRecorder recorder{WavRecorder::Drive{[this](std::string_view dos) -> std::optional<fs::path> {
                                                std::string rest(dos.substr(3));
                                                for (char& ch : rest)
                                                    if (ch == '\\') ch = '/';
                                                return c / rest;
                                            },
                                            [] { return std::optional<uint64_t>(4'000'000'000); }}};
    std::array<uint8_t, 2048> block{};

    Bench() {
        fs::create_directories(c);
        for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
        ring.onOpen();
        recorder.findNextFile();
    }
    // One frame's audio work, with the card returning the buffer as a real card would later.
    void frame(uint32_t counter) {
        ring.playBlock(block.data());
        if (int done = out.takeOldest(); done >= 0) ring.onDone(done);
        recorder.writeBlock(block.data(), counter);
    }
    void newRecording() {
        if (recorder.recording()) recorder.toggle();
        fs::remove_all(c / "WAV");
        recorder.findNextFile();
        recorder.toggle();
    }
};

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

constexpr uint32_t kTenMinutes = 48000;  // blocks: 10 minutes of audio

void BM_FrameAudio(benchmark::State& state) {
    Bench b;
    b.newRecording();
    uint32_t counter = 0;
    for (auto _ : state) {
        b.frame(++counter);
        if (counter % kTenMinutes == 0) {  // keep the test disk small
            state.PauseTiming();
            b.newRecording();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048);
    state.counters["queued"] = b.ring.queued();
}
BENCHMARK(BM_FrameAudio);

void BM_RingPlayBlock(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.ring.playBlock(b.block.data());
        if (int done = b.out.takeOldest(); done >= 0) b.ring.onDone(done);
    }
    state.counters["queued"] = b.ring.queued();  // 63 or 64 when every block is really played
}
BENCHMARK(BM_RingPlayBlock);

void BM_RecorderAppend(benchmark::State& state) {
    Bench b;
    b.newRecording();
    uint32_t counter = 0;
    for (auto _ : state) {
        b.recorder.writeBlock(b.block.data(), ++counter);
        if (counter % kTenMinutes == 0) {
            state.PauseTiming();
            b.newRecording();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RecorderAppend);

// Ten minutes of audio through ring and recorder as fast as possible: resident memory before and after.
void BM_TenMinuteRecordingMemory(benchmark::State& state) {
    for (auto _ : state) {
        Bench b;
        b.newRecording();
        for (uint32_t i = 1; i <= 1000; ++i) b.frame(i);  // warm up: first pages touched
        const long before = residentKb();
        for (uint32_t i = 1; i <= kTenMinutes; ++i) b.frame(i);
        const long after = residentKb();
        state.counters["rss_before_kB"] = double(before);
        state.counters["rss_growth_kB"] = double(after - before);
        state.counters["recorded_MB"] = double(b.recorder.recordedBytes()) / 1e6;
    }
}
BENCHMARK(BM_TenMinuteRecordingMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv
