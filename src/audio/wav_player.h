// Plays one recording through a sound output of its own: a few 2048-byte buffers are kept queued and each
// one the output returns is refilled from the file. Positions and the duration are in 100-nanosecond
// units. UI thread only (the output reports its buffers there).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "audio/wav_reader.h"
#include "platform/audio_out.h"

namespace kv {

class WavPlayer {
  public:
    // Opens a sound output for one playback; nullptr when there is none.
    using OutputFactory = std::function<std::unique_ptr<AudioOut>()>;
    static constexpr int64_t kUnitsPerSecond = 10000000;  // 100 ns
    static constexpr size_t kBufferBytes = 2048;
    static constexpr int kBuffers = 8;  // 100 ms queued

    explicit WavPlayer(OutputFactory openOutput);
    ~WavPlayer();
    WavPlayer(const WavPlayer&) = delete;
    WavPlayer& operator=(const WavPlayer&) = delete;

    // Starts playing `path` from its beginning. False, with nothing changed, when the file is not a
    // recording this output can play (missing, not PCM WAV, another format) or no output opens.
    bool play(const std::filesystem::path& path);
    // Stops and releases the output and the file; nothing when idle.
    void stop();
    bool playing() const { return out_ != nullptr; }
    // Every byte of the file has been played (the position equals the duration).
    bool ended() const { return ended_; }

    int64_t duration() const;
    int64_t currentTime() const;
    // Moves playback to `time` (kept inside the recording); what is already queued still sounds.
    void setCurrentTime(int64_t time);

    // The format the outputs are opened with; files of another format are refused.
    static WavFormat deviceFormat();

  private:
    struct Slot {
        std::array<uint8_t, kBufferBytes> bytes{};
        uint64_t end = 0;   // data position after this buffer
        uint32_t seek = 0;  // seek count when it was filled
        bool queued = false;
    };
    void fill(int slot);
    void onDone(int slot);
    int64_t toTime(uint64_t bytes) const;

    OutputFactory openOutput_;
    WavReader reader_;
    std::unique_ptr<AudioOut> out_;
    std::array<Slot, kBuffers> slots_;
    uint64_t played_ = 0;  // data bytes heard so far
    uint32_t seeks_ = 0;
    int queued_ = 0;
    bool ended_ = false;
};

}  // namespace kv
