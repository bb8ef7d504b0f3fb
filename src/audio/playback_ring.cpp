#include "audio/playback_ring.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

PlaybackRing::PlaybackRing(AudioOut& out) : out_(out) {}

AudioNotify PlaybackRing::notifications() {
    return AudioNotify{[this] { onOpen(); }, [this](int buffer) { onDone(buffer); }, [this] { onClose(); }};
}

void PlaybackRing::onOpen() {
    if (!buffers_) buffers_ = std::make_unique<uint8_t[]>(kBuffers * kBufferBytes);
    flags_.fill(kDone);
    queued_ = 0;
    playing_ = false;
    fillIndex_ = 0;
    playIndex_ = 0;
    open_ = true;
}

void PlaybackRing::onClose() {
    // The buffers stay allocated for a later open; nothing of them is used while closed.
    open_ = false;
    playing_ = false;
    queued_ = 0;
}

void PlaybackRing::queue(int buffer) {
    uint32_t& f = flags_[static_cast<size_t>(buffer)];
    f = (f & ~kDone) | kInQueue;
    out_.write(buffer, buffers_.get() + static_cast<size_t>(buffer) * kBufferBytes, kBufferBytes);
    playIndex_ = (playIndex_ + 1) % kBuffers;
    ++queued_;
}

void PlaybackRing::playBlock(const uint8_t* block) {
    if (!open_) return;
    // 1. Fill the next buffer if the card has returned it; otherwise the block is dropped (overrun).
    if (flags_[static_cast<size_t>(fillIndex_)] & kDone) {
        std::memcpy(buffers_.get() + static_cast<size_t>(fillIndex_) * kBufferBytes, block, kBufferBytes);
        flags_[static_cast<size_t>(fillIndex_)] = kPrepared;
        fillIndex_ = (fillIndex_ + 1) % kBuffers;
    }
    if (playing_) {
        // 2. Steady state: queue the buffer just filled.
        if (fillIndex_ != playIndex_ && (flags_[static_cast<size_t>(fillIndex_)] & kPrepared))
            queue(playIndex_);
    } else if (fillIndex_ == playIndex_) {
        // 3. The ring has been filled round to the play position: queue all of it at once.
        playing_ = true;
        while ((flags_[static_cast<size_t>(playIndex_)] & (kPrepared | kInQueue)) == kPrepared)
            queue(playIndex_);
    }
}

void PlaybackRing::onDone(int buffer) {
    // Only a buffer the card really holds counts; a stray or repeated notification would otherwise drive
    // the queued count below zero.
    if (!open_ || buffer < 0 || buffer >= kBuffers) return;
    uint32_t& f = flags_[static_cast<size_t>(buffer)];
    if (!(f & kInQueue)) return;
    f = (f & ~kInQueue) | kDone;
    --queued_;
    if (queued_ < kUnderrunQueued && playing_) {
        playing_ = false;
        ++underruns_;
    }
    if (!(playIndex_ != 0 && queued_ >= kFillRefreshBelow) && fillListener_)
        fillListener_(queued_ * 100 / kBuffers);
}

uint16_t PlaybackRing::volumeForLevel(int level) {
    level = std::clamp(level, 0, 255);
    const float v = std::exp(static_cast<float>(level) / 22.993f);
    return static_cast<uint16_t>(static_cast<uint32_t>(std::trunc(v)));
}

uint32_t PlaybackRing::cardVolume(int level) {
    const uint32_t v = volumeForLevel(level);
    return v + v * 65536u;
}

void PlaybackRing::setVolume(int level) {
    if (open_) out_.setVolume(cardVolume(level));
}

void PlaybackRing::pause() {
    if (open_) out_.pause();
}

void PlaybackRing::restart() {
    if (open_) out_.restart();
}

}  // namespace kv
