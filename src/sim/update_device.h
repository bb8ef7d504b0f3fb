// The simulated receiver's update mode. The update request (0x0A) puts the receiver into it: frames stop,
// and it answers 85. Then it takes the driver preparation (0x0D 0x03, answered 0), the start command (0x0C
// firmware or 0x09 driver, and the size; answered 90, then 0 once the erase is done), the firmware's three
// name packets and 320-byte packets or the driver's 257-byte packets, each answered 0 (now and then busy,
// 85, first). A driver is then burned in 4096-byte steps, each reported with 85, and the end reported with
// 15 (bits 8-15 say a failure). The resume byte 0x12, at a packet boundary, ends the update mode.
//
// The image received is kept, so a test can compare it byte for byte with the file. Fault switches make the
// receiver silent from the start or after some packets, answer one packet with an error, lose one reply,
// or report a failed burn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::sim {

struct UpdateFaults {
    int silentAfter = -1;  // packets answered before the receiver falls silent (0: not even the request)
    int errorAt = 0;       // the n-th packet is answered with an error value (0: never)
    int loseAt = 0;        // the reply to the n-th packet is lost (0: never)
    int busyEvery = 0;     // every n-th packet is answered busy before ready (0: the receiver's own rate)
    int burnFailure = 0;   // bits 8-15 of the burn-done reply: 1 activation failed, 2 burned in part
    bool any() const { return silentAfter >= 0 || errorAt || loseAt || busyEvery || burnFailure; }
};

struct UpdateTiming {
    int eraseMs = 1500;   // from the start command's 90 to the ready reply
    int busyEvery = 16;   // every n-th packet is answered busy before ready (0: never)
    int busyMs = 30;      // from a busy reply to the ready reply
    int burnStepMs = 20;  // per 4096 bytes burned
};

struct UpdateImage {
    bool driver = false;
    std::string name;  // the firmware's name characters 2..13, as the name packets carried them
    std::vector<uint8_t> bytes;
    bool complete = false;  // every byte the start command announced has arrived
};

class UpdateDevice {
  public:
    static constexpr uint32_t kErrorReply = 0x21;
    static constexpr uint32_t kSequenceErrorReply = 0x22;

    UpdateDevice(UpdateTiming timing, UpdateFaults faults);

    bool active() const { return state_ != State::Off; }
    // The update request came: update mode on.
    void begin(int64_t nowMs, std::vector<uint32_t>& replies);
    // Bytes from the interface in update mode. False once the resume byte ended the update mode: the bytes
    // after it, which belong to the normal command stream, are in `rest`.
    bool feed(const uint8_t* data, size_t size, int64_t nowMs, std::vector<uint32_t>& replies,
              std::vector<uint8_t>& rest);
    // A new connection: the update mode ends.
    void reset();
    // Replies due by now (the end of the erase, a busy packet's ready, burn steps). Bytes that waited for
    // the erase's end are taken then; when they held the resume byte, the update mode ends and the bytes
    // after it are in `rest`.
    void tick(int64_t nowMs, std::vector<uint32_t>& replies, std::vector<uint8_t>& rest);
    std::optional<int64_t> nextDueMs() const;

    // The last image received (complete or not), once an upload has started.
    const std::optional<UpdateImage>& image() const { return image_; }
    // An image was completed since the last call.
    bool takeCompleted();
    uint64_t packets() const { return packets_; }

  private:
    enum class State { Off, Command, Erasing, Receiving, Burning, Done };
    void reply(uint32_t v, std::vector<uint32_t>& replies);
    void packetDone(int64_t now, std::vector<uint32_t>& replies);
    size_t packetSize() const;
    bool takePacket();  // false: a header out of sequence
    void resume(std::vector<uint8_t>& rest);

    UpdateTiming timing_;
    UpdateFaults faults_;
    State state_ = State::Off;
    std::vector<uint8_t> pending_;
    uint32_t size_ = 0;
    int sequence_ = 1;
    int namePackets_ = 0;
    uint64_t packets_ = 0;  // data and name packets of this upload
    bool silent_ = false;
    std::optional<UpdateImage> image_;
    bool completed_ = false;
    struct Due {
        int64_t at;
        uint32_t reply;
        State next;  // the state once the reply went out (Off: unchanged)
    };
    std::vector<Due> due_;  // replies waiting for their time, in order
};

}  // namespace kv::sim
