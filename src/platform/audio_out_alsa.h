// Sound output through ALSA. A worker thread writes the queued buffers to the PCM (S16_LE, 2 channels,
// 40960 Hz or the nearest rate the device takes) and reports each one done in the thread that opened the
// output: the worker puts the buffer number in a locked list and rings an eventfd that a QSocketNotifier of
// the opening thread watches (so the hand-over is a plain mutex, visible to the thread checkers). The PCM has
// no volume control of its own, so the worker scales the samples by the volume set.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_out.h"
#include "platform/pending_buffers.h"

class QObject;
typedef struct _snd_pcm snd_pcm_t;

namespace kv {

class AlsaAudioOut final : public AudioOut {
  public:
    // `pcmName` is an ALSA PCM name such as "default", "plughw:0,0" or "null".
    explicit AlsaAudioOut(std::string pcmName = "default");
    ~AlsaAudioOut() override;

    AudioOpenResult open(AudioNotify notify) override;
    bool isOpen() const override { return open_; }
    void write(int buffer, const uint8_t* data, size_t bytes) override;
    void setVolume(uint32_t leftRight) override;
    void pause() override;
    void restart() override;
    void reset() override;
    void close() override;
    std::string describe() const override;

    // Rate the device was set to (40960 unless the device could not take it); 0 while closed.
    unsigned rate() const { return rate_; }
    // Maps a negative ALSA error code from opening or configuring the PCM to the open result.
    static AudioOpenResult mapOpenError(int alsaError, bool configuring);

  private:
    using Item = PendingBuffer;
    AudioOpenResult configure(snd_pcm_t* pcm, bool exactRate);
    void run();
    void playItem(const Item& item);
    void postDone(int buffer);  // worker, with mutex_ held
    void deliverDone();         // opening thread

    std::string name_;
    AudioNotify notify_;
    std::unique_ptr<QObject> context_;  // receiver of the notifications, lives in the opening thread
    int wakeFd_ = -1;                   // eventfd rung by the worker when buffers are done
    snd_pcm_t* pcm_ = nullptr;
    unsigned rate_ = 0;
    bool canPause_ = false;
    bool open_ = false;  // touched by the opening thread only
    std::thread worker_;

    // Shared with the worker, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    PendingBuffers queue_;
    std::vector<int> done_;  // buffers played and not yet reported, in order
    // Flags set by the opening thread; the worker also reads them while it writes, without the lock.
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> resetRequested_{false};
    std::atomic<uint32_t> volume_{0xFFFFFFFFu};

    std::vector<int16_t> scratch_;  // worker only: the scaled copy of a buffer
};

}  // namespace kv
