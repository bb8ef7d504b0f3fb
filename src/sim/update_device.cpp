/*
 * Runs the receiver's update mode as a state machine over a byte buffer. feed appends input to
 * pending_ and, depending on the state, consumes commands, packets or stray bytes. Timed replies
 * (the erase's end, a busy packet's ready, the burn steps) are queued in due_ and sent only by
 * tick, which may also move the state on and then feed the bytes that waited. Every reply passes
 * through reply, which drops it once the receiver is silent. The caller must call tick at or after
 * nextDueMs.
 */
#include "sim/update_device.h"

#include <algorithm>
#include <utility>

namespace kv::sim {

namespace {
constexpr uint8_t kUpdateRequest = 0x0A;
constexpr uint8_t kPrepare0 = 0x0D, kPrepare1 = 0x03;
constexpr uint8_t kAckSecond = 0x00;  // 0x0D 0x00 b0 b1 b2: a report block's acknowledgement
constexpr size_t kAckSize = 5;
constexpr uint8_t kStartFirmware = 0x0C, kStartDriver = 0x09;
constexpr uint8_t kResume = 0x12;
constexpr uint8_t kFlag = 0x80;
constexpr uint32_t kBusy = 85, kReady = 0, kErasing = 90, kBurnDone = 15;
constexpr size_t kStartSize = 5;
constexpr size_t kNameSize = 5;
constexpr size_t kGroups = 64, kGroupBytes = 4;
// Each firmware packet is 64 groups of a header byte and four data bytes: 320 bytes.
constexpr size_t kFirmwarePacket = kGroups * (1 + kGroupBytes);
constexpr size_t kDriverPacket = 257;
constexpr size_t kDataBytes = 256;
constexpr uint32_t kBurnStep = 4096;
constexpr int kNamePackets = 3;

// Only the low seven bits of the sequence count: sequence 1 gives 0x81, 127 gives 0xFF, and 128
// wraps to 0x80.
uint8_t header(int sequence) { return uint8_t(kFlag | (sequence & 0x7F)); }
}  // namespace

UpdateDevice::UpdateDevice(UpdateTiming timing, UpdateFaults faults) : timing_(timing), faults_(faults) {}

void UpdateDevice::reset() {
    state_ = State::Off;
    pending_.clear();
    due_.clear();
}

void UpdateDevice::begin(int64_t, std::vector<uint32_t>& replies) {
    reset();
    state_ = State::Command;
    packets_ = 0;
    // silentAfter 0 silences even the 85 this call sends. image_ survives reset, so the last image
    // stays readable.
    silent_ = faults_.silentAfter == 0;
    reply(kBusy, replies);
}

void UpdateDevice::reply(uint32_t v, std::vector<uint32_t>& replies) {
    if (!silent_) replies.push_back(v);
}

bool UpdateDevice::takeCompleted() { return std::exchange(completed_, false); }

size_t UpdateDevice::packetSize() const {
    if (image_ && image_->driver) return kDriverPacket;
    return namePackets_ < kNamePackets ? kNameSize : kFirmwarePacket;
}

std::optional<int64_t> UpdateDevice::nextDueMs() const {
    if (due_.empty()) return std::nullopt;
    return due_.front().at;
}

void UpdateDevice::resume(std::vector<uint8_t>& rest) {
    // pending_[0] is the resume byte, so only the bytes after it go back to the caller.
    rest.assign(pending_.begin() + 1, pending_.end());
    reset();
}

bool UpdateDevice::feed(const uint8_t* data, size_t size, int64_t now, std::vector<uint32_t>& replies,
                        std::vector<uint8_t>& rest) {
    rest.clear();
    if (state_ == State::Off) {
        if (size > 0) rest.assign(data, data + size);
        return false;
    }
    if (size > 0) pending_.insert(pending_.end(), data, data + size);
    while (!pending_.empty()) {
        const uint8_t b = pending_[0];
        // The resume byte stands where a command or a packet would start.
        if (b == kResume) {
            resume(rest);
            return false;
        }
        size_t used = 1;
        switch (state_) {
            case State::Command:
                if (b == kPrepare0) {
                    // A split 0x0D waits for its next byte. An unknown second byte drops only the
                    // 0x0D.
                    if (pending_.size() < 2) return true;
                    if (pending_[1] == kAckSecond) {
                        // A report block's acknowledgement that was on its way when the update request
                        // came: its three block-number bytes are not commands (0x0A, 0x12, 0x0C...).
                        if (pending_.size() < kAckSize) return true;
                        used = kAckSize;
                    } else if (pending_[1] == kPrepare1) {
                        reply(kReady, replies);
                        used = 2;
                    }
                } else if (b == kStartFirmware || b == kStartDriver) {
                    if (pending_.size() < kStartSize) return true;
                    size_ = uint32_t(pending_[1]) | uint32_t(pending_[2]) << 8 | uint32_t(pending_[3]) << 16 |
                            uint32_t(pending_[4]) << 24;
                    image_ = UpdateImage{b == kStartDriver, {}, {}, false};
                    image_->bytes.reserve(size_);
                    sequence_ = 1;
                    namePackets_ = 0;
                    used = kStartSize;
                    reply(kErasing, replies);
                    state_ = State::Erasing;
                    // The due entry sends 0 after eraseMs and moves to Receiving, which lets
                    // packets in.
                    due_.push_back({now + timing_.eraseMs, kReady, State::Receiving});
                } else if (b == kUpdateRequest) {
                    reply(kBusy, replies);
                }
                break;
            case State::Receiving:
                // A byte without the flag bit is dropped on its own.
                if (!(b & kFlag)) break;  // not a packet: passed over
                if (pending_.size() < packetSize()) return true;
                used = packetSize();
                if (!takePacket()) {
                    // On a header out of sequence, the packet's bytes are still removed below, and
                    // Done then discards each byte until a resume byte.
                    reply(kSequenceErrorReply, replies);
                    state_ = State::Done;
                } else {
                    pending_.erase(pending_.begin(), pending_.begin() + long(used));
                    packetDone(now, replies);
                    continue;
                }
                break;
            case State::Erasing:
            case State::Burning:
                // Bytes stay in pending_ until tick moves the state on. A resume byte at the front
                // is still acted on by the check above.
                return true;  // bytes wait for their phase
            case State::Done:
            case State::Off:
                break;
        }
        pending_.erase(pending_.begin(), pending_.begin() + long(std::min(used, pending_.size())));
    }
    return true;
}

bool UpdateDevice::takePacket() {
    UpdateImage& img = *image_;
    const uint8_t* p = pending_.data();
    if (img.driver) {
        if (p[0] != header(sequence_)) return false;
        ++sequence_;
        // Driver data stops at the announced size. With size 300, the first packet gives 256
        // bytes, the second gives 44, and the rest of the second is dropped.
        const size_t take = std::min<size_t>(kDataBytes, size_ - std::min<size_t>(size_, img.bytes.size()));
        img.bytes.insert(img.bytes.end(), p + 1, p + 1 + take);
        return true;
    }
    if (namePackets_ < kNamePackets) {
        if (p[0] != header(sequence_)) return false;
        ++sequence_;
        ++namePackets_;
        // Each name packet carries up to four characters, ending early at a zero byte.
        for (size_t i = 1; i < kNameSize && p[i]; ++i) img.name.push_back(char(p[i]));
        return true;
    }
    for (size_t g = 0; g < kGroups; ++g, p += 1 + kGroupBytes) {
        // Every group has its own header, so one firmware packet advances the sequence by 64.
        if (p[0] != header(sequence_)) return false;
        ++sequence_;
        for (size_t i = 0; i < kGroupBytes && img.bytes.size() < size_; ++i) img.bytes.push_back(p[1 + i]);
    }
    return true;
}

void UpdateDevice::packetDone(int64_t now, std::vector<uint32_t>& replies) {
    ++packets_;
    // With silentAfter 2, the first two packets are answered, and every reply from the third on is
    // dropped, timed ones included.
    if (faults_.silentAfter >= 0 && packets_ > uint64_t(faults_.silentAfter)) silent_ = true;
    UpdateImage& img = *image_;
    const bool complete =
        namePackets_ >= (img.driver ? 0 : kNamePackets) && img.bytes.size() >= size_ && !img.complete;
    if (complete) {
        img.complete = true;
        completed_ = true;
    }
    if (faults_.errorAt && packets_ == uint64_t(faults_.errorAt)) {
        reply(kErrorReply, replies);
        state_ = State::Done;
        return;
    }
    int64_t readyAt = now;
    if (faults_.loseAt && packets_ == uint64_t(faults_.loseAt)) {
        // The reply is lost on its way.
    } else if (const int every = faults_.busyEvery ? faults_.busyEvery : timing_.busyEvery;
               every > 0 && packets_ % uint64_t(every) == 0) {
        reply(kBusy, replies);
        readyAt = now + timing_.busyMs;
        due_.push_back({readyAt, kReady, State::Off});
    } else {
        reply(kReady, replies);
    }
    if (!complete) return;
    if (!img.driver) {
        state_ = State::Done;
        return;
    }
    // The driver is burned in steps of 4096 bytes, each reported, then the end.
    state_ = State::Burning;
    // Steps round up, so 10000 bytes make 3. Each step comes burnStepMs after the previous one,
    // counted from the ready reply, and then 15 with burnFailure in bits 8-15 moves to Done.
    const uint32_t steps = (size_ + kBurnStep - 1) / kBurnStep;
    int64_t at = readyAt;
    for (uint32_t i = 0; i < steps; ++i) {
        at += timing_.burnStepMs;
        due_.push_back({at, kBusy, State::Off});
    }
    at += timing_.burnStepMs;
    due_.push_back({at, kBurnDone | uint32_t(faults_.burnFailure & 0xFF) << 8, State::Done});
}

void UpdateDevice::tick(int64_t now, std::vector<uint32_t>& replies, std::vector<uint8_t>& rest) {
    rest.clear();
    bool moved = false;
    while (!due_.empty() && due_.front().at <= now) {
        const Due d = due_.front();
        due_.erase(due_.begin());
        reply(d.reply, replies);
        if (d.next != State::Off) {
            state_ = d.next;
            moved = true;
        }
    }
    // Only a state change lets waiting bytes go on. An empty feed works through pending_ alone.
    if (moved && !pending_.empty()) feed(nullptr, 0, now, replies, rest);
}

}  // namespace kv::sim
