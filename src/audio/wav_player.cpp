/*
 * Plays a recording by keeping up to kBuffers slots queued on an AudioOut. play opens the reader
 * and the output and fills every slot. Each onDone from the output refills the slot it returned,
 * and stop tears both down. played_ jumps to the reader position stored with each returned buffer.
 * A seek counter marks buffers filled before the last setCurrentTime, so their return cannot pull
 * the position back.
 */
#include "audio/wav_player.h"

#include <algorithm>

#include "audio/wav_header.h"

namespace kv {

WavPlayer::WavPlayer(OutputFactory openOutput) : openOutput_(std::move(openOutput)) {}

WavPlayer::~WavPlayer() { stop(); }

WavFormat WavPlayer::deviceFormat() {
    return WavFormat{wav::kChannels, wav::kRate, wav::kByteRate, wav::kBlockAlign, wav::kBits};
}

bool WavPlayer::play(const std::filesystem::path& path) {
    stop();
    if (reader_.open(path) != WavError::None || reader_.format() != deviceFormat()) {
        reader_.close();
        return false;
    }
    std::unique_ptr<AudioOut> out = openOutput_ ? openOutput_() : nullptr;
    AudioNotify notify;
    // The callback holds `this`; stop() closes the output before the player goes away.
    notify.done = [this](int slot) { onDone(slot); };
    if (!out || out->open(std::move(notify)) != AudioOpenResult::NoError) {
        reader_.close();
        return false;
    }
    out_ = std::move(out);
    played_ = 0;
    queued_ = 0;
    ended_ = false;
    for (Slot& s : slots_) s.queued = false;
    for (int i = 0; i < kBuffers; ++i) fill(i);
    if (queued_ == 0) ended_ = true;  // a recording without audio
    return true;
}

void WavPlayer::stop() {
    // The output goes first: what it still returns must not refill anything.
    std::unique_ptr<AudioOut> out = std::move(out_);
    if (out) {
        out->reset();
        out->close();
    }
    out.reset();
    reader_.close();
    queued_ = 0;
    ended_ = false;
    played_ = 0;
}

void WavPlayer::fill(int slot) {
    Slot& s = slots_[size_t(slot)];
    const size_t n = reader_.read(s.bytes.data(), s.bytes.size());
    if (n == 0) return;
    // The reader position after this buffer; when the output returns the buffer, played_ moves
    // here.
    s.end = reader_.position();
    s.seek = seeks_;
    s.queued = true;
    ++queued_;
    out_->write(slot, s.bytes.data(), n);
}

void WavPlayer::onDone(int slot) {
    if (!out_ || slot < 0 || slot >= kBuffers || !slots_[size_t(slot)].queued) return;
    Slot& s = slots_[size_t(slot)];
    s.queued = false;
    --queued_;
    // Buffers queued before the latest seek carry positions from the old place in the file;
    // skipping them keeps currentTime at the seek target until new buffers come back.
    if (s.seek == seeks_) played_ = s.end;
    fill(slot);
    // Nothing could be refilled and the last queued buffer has come back, so the position is
    // pinned to the full data size.
    if (queued_ == 0) {
        ended_ = true;
        played_ = reader_.dataBytes();
    }
}

int64_t WavPlayer::toTime(uint64_t bytes) const {
    const uint32_t rate = reader_.format().byteRate;
    if (rate == 0) return 0;
    // Split so that bytes x 10^7 never overflows.
    return static_cast<int64_t>(bytes / rate * kUnitsPerSecond + bytes % rate * kUnitsPerSecond / rate);
}

int64_t WavPlayer::duration() const { return toTime(reader_.dataBytes()); }

int64_t WavPlayer::currentTime() const { return toTime(played_); }

void WavPlayer::setCurrentTime(int64_t time) {
    if (!out_) return;
    const uint32_t rate = reader_.format().byteRate;
    time = std::clamp<int64_t>(time, 0, duration());
    const auto t = static_cast<uint64_t>(time);
    // The inverse of toTime, split the same way. Example: 15,000,000 gives 1 x 163840 + 5,000,000
    // x 163840 / 10^7 = 245760. The reader then rounds down to a whole frame.
    const uint64_t byte = t / kUnitsPerSecond * rate + t % kUnitsPerSecond * rate / kUnitsPerSecond;
    reader_.seek(byte);
    ++seeks_;
    // played_ is taken from the reader after that rounding, not from `byte`.
    played_ = reader_.position();
    ended_ = false;
    // Buffers the output has returned at the end of the file are free: start them again.
    for (int i = 0; i < kBuffers; ++i)
        if (!slots_[size_t(i)].queued) fill(i);
    if (queued_ == 0) {
        ended_ = true;
        played_ = reader_.dataBytes();
    }
}

}  // namespace kv
