// A sound card without sound: accepts buffers and hands each one back 12.5 ms of real time after the one
// before it, in order, like a card playing 2048-byte blocks at 40960 Hz stereo. Used where the machine has
// no sound card and by tests. Runs entirely in the thread that opened it (its event loop drives a timer).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_out.h"
#include "platform/pending_buffers.h"

class QObject;
class QTimer;

namespace kv {

class NullAudioOut final : public AudioOut {
  public:
    using Clock = std::chrono::steady_clock;

    NullAudioOut();
    ~NullAudioOut() override;

    AudioOpenResult open(AudioNotify notify) override;
    bool isOpen() const override { return open_; }
    void write(int buffer, const uint8_t* data, size_t bytes) override;
    void setVolume(uint32_t leftRight) override { volume_ = leftRight; }
    void pause() override;
    void restart() override;
    void reset() override;
    void close() override;
    std::string describe() const override { return "the null device (no sound)"; }

    // Last volume set (left in the low half, right in the high half).
    uint32_t volume() const { return volume_; }
    // Number of buffers written and not yet returned.
    size_t pending() const { return queue_.size(); }
    // Optional listener that sees every buffer's bytes as it "plays" (just before `done`).
    void setSink(std::function<void(const uint8_t* data, size_t bytes)> sink) { sink_ = std::move(sink); }

  private:
    using Item = PendingBuffer;
    static Clock::duration playTime(size_t bytes);
    void arm();
    void onTimer();

    AudioNotify notify_;
    std::unique_ptr<QObject> context_;  // receiver of queued notifications, lives in the opening thread
    QTimer* timer_ = nullptr;           // owned by context_
    PendingBuffers queue_;              // in write order
    Clock::time_point due_{};           // end of the oldest buffer still queued
    Clock::duration remaining_{};       // time left of the head buffer while paused
    bool open_ = false;
    bool paused_ = false;
    uint32_t volume_ = 0xFFFFFFFFu;
    std::function<void(const uint8_t*, size_t)> sink_;
};

}  // namespace kv
