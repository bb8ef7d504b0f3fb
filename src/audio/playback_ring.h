// The ring of 64 audio buffers between the frames and the sound card. The ring is filled completely before
// playback starts; afterwards each frame refills and queues one buffer. When the card has fewer than 3
// buffers left, queueing stops until the ring is full again. Runs in the UI thread only: frames and the
// card's notifications both arrive there, so it needs no lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_out.h"
#include "platform/hooks.h"

namespace kv {

class PlaybackRing {
  public:
    static constexpr int kBuffers = 64;
    static constexpr size_t kBufferBytes = 2048;  // one audio block of a frame: 512 stereo samples
    static constexpr int kUnderrunQueued = 3;     // fewer queued buffers than this stop the queueing
    static constexpr int kFillRefreshBelow = 10;  // the fill display follows every buffer below this

    // Header flags, as the card's buffer headers carry them.
    static constexpr uint32_t kDone = 1;
    static constexpr uint32_t kPrepared = 2;
    static constexpr uint32_t kInQueue = 16;

    explicit PlaybackRing(AudioOut& out);

    // Notifications to hand to AudioOut::open: they call onOpen, onDone and onClose of this ring.
    AudioNotify notifications();

    // The card's notifications.
    void onOpen();  // buffers allocated (once), all headers done, indexes 0, not playing
    void onDone(int buffer);
    void onClose();

    // One 2048-byte block of a frame. Blocks are ignored while the card is not open.
    void playBlock(const uint8_t* block);
    // Loudspeaker level 0..255, applied to both channels; only while the card is open.
    void setVolume(int level);
    // Hold and resume the card's queued buffers (while a recording is played back).
    void pause();
    void restart();

    // 16-bit card volume of a loudspeaker level: trunc(exp(level / 22.993)) in single precision.
    static uint16_t volumeForLevel(int level);
    // The same volume for both channels, as AudioOut::setVolume takes it (start-up sets it before the
    // card reports itself open).
    static uint32_t cardVolume(int level);

    // Called with the ring fill in percent (queued x 100 / 64) whenever the fill display is due. Required by
    // the program, whose bar shows the fill (its start-up check names it when empty); a test may leave it.
    void setFillListener(Required<void(int percent)> listener) { fillListener_ = std::move(listener); }
    std::vector<std::string> missing() const {
        return missingHooks("PlaybackRing", {{"fillListener", bool(fillListener_)}});
    }

    bool isOpen() const { return open_; }
    bool playing() const { return playing_; }
    int fillIndex() const { return fillIndex_; }
    int playIndex() const { return playIndex_; }
    int queued() const { return queued_; }
    // Times the card ran so low that queueing stopped until the ring was full again.
    uint64_t underruns() const { return underruns_; }
    uint32_t flags(int buffer) const { return flags_[static_cast<size_t>(buffer)]; }

  private:
    void queue(int buffer);

    AudioOut& out_;
    std::unique_ptr<uint8_t[]> buffers_;  // kBuffers x kBufferBytes, allocated at the first open
    std::array<uint32_t, kBuffers> flags_{};
    bool open_ = false;
    bool playing_ = false;
    int fillIndex_ = 0;
    int playIndex_ = 0;
    int queued_ = 0;
    uint64_t underruns_ = 0;
    Required<void(int)> fillListener_;
};

}  // namespace kv
