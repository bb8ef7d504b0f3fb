// Uploading a firmware image (".RPD") or a Wi-Fi driver image (".BIN") to the receiver over the link: the
// handshake, the driver preparation, the start command, the erase phase, the numbered packets, the driver's
// burn phase and the resume byte. The device answers every step with an 8-byte reply that the receive thread
// hands on; the upload is a state table driven by those replies and by two timers (the reply time-out and
// the erase tick), so the program's event loop runs on between two steps and nothing waits in a nested loop.
//
// Replies: 85 answers the update request, says "busy, wait again" during the transfer and "another 4096
// bytes burned" during the burn phase; 0 asks for the next packet (and answers the driver preparation); 90
// accepts the start command and starts the erase; a reply whose low byte is 15 ends the burn phase (bits
// 8-15: 1 the new driver could not be activated, 2 not all bytes could be burned); anything else is an error.
// A time-out counts once as the awaited reply; a second time-out in a row ends the upload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::upload {

using Bytes = std::vector<uint8_t>;

enum class Target { Firmware, Driver };

// Timing.
inline constexpr int kReplyTimeoutMs = 6000;
inline constexpr int kBurnStepTimeoutMs = 4000;  // after each burn-progress reply
inline constexpr int kEraseTickMs = 1000;
inline constexpr int kEraseTicks = 20;  // ticks counted before the erase is taken as done

// Packets.
inline constexpr size_t kDataBytes = 256;  // file bytes per packet
inline constexpr size_t kGroupBytes = 4;   // file bytes per firmware group
inline constexpr size_t kFirmwareGroups = kDataBytes / kGroupBytes;
inline constexpr size_t kFirmwarePacketSize = kFirmwareGroups * (1 + kGroupBytes);  // 320
inline constexpr size_t kDriverPacketSize = 1 + kDataBytes;                         // 257
inline constexpr size_t kNamePacketSize = 1 + 4;
inline constexpr int kNamePackets = 3;
inline constexpr size_t kNameFirst = 2;  // the name packets carry the name's characters 2..13
inline constexpr uint8_t kFill = 0xFF;   // after the end of the file
inline constexpr int64_t kBurnStep = 4096;
inline constexpr uint64_t kMaxFileSize = 0xFFFFFFFFu;  // the start command carries a 32-bit size

// Replies of the device.
inline constexpr int32_t kReplyBusy = 85;
inline constexpr int32_t kReplyReady = 0;
inline constexpr int32_t kReplyErasing = 90;
inline constexpr int32_t kBurnDoneLowByte = 15;
inline constexpr int32_t kBurnActivationFailed = 1;  // bits 8-15 of the burn-done reply
inline constexpr int32_t kBurnPartlyFailed = 2;
// Values the upload keeps in its reply field itself.
inline constexpr int32_t kAwaiting = -1;
inline constexpr int32_t kLinkFailed = 2;
inline constexpr int32_t kStartRefused = 4;
inline constexpr int32_t kAbandoned = 5;

// Texts.
namespace text {
inline constexpr const char* kDeviceSilent = "kVestra doesn't respond!";
inline constexpr const char* kWiFiCpuSilent = "WiFi-CPU doesn't respond!";
inline constexpr const char* kNoTarget = "No Target selected!";
inline constexpr const char* kCannotLoad = "File cannot be loaded into ZLK!";
inline constexpr const char* kSuccess = "File transfer finished successfully!";
inline constexpr const char* kTimeout = "Timeout: Device doesn't respond!";
inline constexpr const char* kActivationFailed = "Could not automatically activate new driver!";
inline constexpr const char* kBurnFailed = "Could not burn all bytes into WiFi CPU!";
inline constexpr const char* kLinkFailed = "Can not open WiFi connection!";
// Captions of the phase label.
inline constexpr const char* kBytes = "Bytes:";
inline constexpr const char* kClearing = "Clearing memory:";
inline constexpr const char* kSent = "Bytes sent:";
inline constexpr const char* kLeftToBurn = "Bytes left to burn:";
}  // namespace text

// --- Packets -----------------------------------------------------------------------------------------------

// The header byte of a packet or group: the flag and the 7-bit sequence number (127 wraps to 0).
uint8_t headerByte(int32_t sequence);
// The start command: the command byte of the target and the file size, little-endian.
Bytes startCommand(Target target, uint32_t size);
// Name packet number `sequence` (1 to 3): the name's characters 4s-2 .. 4s+1, zeros after the name's end.
Bytes namePacket(int32_t sequence, std::string_view name);
// The firmware packet with the file bytes from `offset`: 64 groups of a header byte and 4 bytes, `sequence`
// counting up by one per group. Past the end of the file the groups carry 0xFF.
Bytes firmwarePacket(int32_t& sequence, std::span<const uint8_t> file, uint64_t offset);
// The driver packet with the file bytes from `offset`: a header byte and 256 bytes (0xFF past the end).
Bytes driverPacket(int32_t& sequence, std::span<const uint8_t> file, uint64_t offset);

// --- The upload --------------------------------------------------------------------------------------------

// What the upload needs from the program. All calls come in the thread that drives the upload.
class UploadHost {
  public:
    virtual ~UploadHost() = default;
    // The link to the device is up.
    virtual bool linkConnected() = 0;
    // Writes one block to the device whole; false when the link failed.
    virtual bool write(const uint8_t* data, size_t size) = 0;
    // Milliseconds of a steady clock.
    virtual int64_t nowMs() = 0;
    // The timers changed: the next call of UploadProtocol::onTimers is due at nextDueMs() (or none).
    virtual void timersChanged() = 0;
    // The captions, counters, progress or key states changed.
    virtual void displayChanged() = 0;
    // An upload started (true) or ended (false); while one runs nothing else may write to the device.
    virtual void activeChanged(bool active) = 0;
    // The upload ended; `message` is what the operator is told (none: nothing to tell).
    virtual void finished(const std::optional<std::string>& message) = 0;
};

// What the dialog shows of the upload.
struct UploadDisplay {
    static constexpr int kProgressMax = 100;
    std::string caption = text::kBytes;  // L_Send
    int64_t count = 0;                   // the number L_Bytes shows
    int progress = 0;                    // PB_Sent, 0 .. kProgressMax
    bool startEnabled = true;            // B_Start
    bool closeEnabled = true;            // B_Close (and Escape)
    bool targetsEnabled = true;          // GB_Update
};

class UploadProtocol {
  public:
    enum class Phase {
        Idle,
        Handshake,          // update request sent, awaiting 85
        DriverPreparation,  // 0x0D 0x03 sent, awaiting 0
        StartCommand,       // start command sent, awaiting 90
        Transfer,           // erase (while the erase tick runs) and packets, one per ready reply
        Burn,               // driver only: awaiting the burn-done reply
    };

    explicit UploadProtocol(UploadHost& host);

    // Why start() refused an upload without touching the link.
    enum class StartResult { Started, Busy, EmptyFile, FileTooLarge };
    // Uploads `file` (its name goes into the firmware's name packets). An empty file or one too large for
    // the start command is refused; an upload already running refuses another. Without a link the upload
    // ends at once without a message.
    StartResult start(Target target, Bytes file, std::string name);

    // A reply from the device.
    void onReply(uint32_t value);
    // The host's timer: runs every timer due by now.
    void onTimers();
    // When onTimers() is due next (none: no timer runs).
    std::optional<int64_t> nextDueMs() const;

    bool running() const { return phase_ != Phase::Idle; }
    Phase phase() const { return phase_; }
    bool erasing() const { return eraseDue_.has_value(); }
    const UploadDisplay& display() const { return display_; }
    int64_t byteCount() const { return byteCount_; }
    int32_t reply() const { return reply_; }

  private:
    void armTimeout(int ms = kReplyTimeoutMs);
    void stopTimeout();
    void stopErase();
    bool send(const Bytes& bytes);  // false: the link failed and the upload has ended
    void replyTimeout();
    void eraseTick();
    void abandon();
    // Goes on with the phase whose awaited reply (or ending) has come.
    void advance();
    void afterHandshake();
    void afterDriverPreparation();
    void sendStart();
    void afterStartCommand();
    void transferStep();
    void sendNextPacket();
    void endTransfer();
    void finishBurn();
    void linkFailed();
    // The end of every upload: the resume byte unless the link failed, the keys, the message.
    void endStep(std::optional<std::string> message);
    void showProgress();
    void changed() { host_.displayChanged(); }

    UploadHost& host_;
    UploadDisplay display_;
    Phase phase_ = Phase::Idle;
    Target target_ = Target::Firmware;
    Bytes file_;
    std::string name_;

    int32_t reply_ = 0;
    int32_t timeoutReply_ = 0;
    int32_t sequence_ = 1;
    int64_t byteCount_ = 0;
    std::string resultText_;
    bool running_ = false;  // the transfer loop (or the burn phase) goes on
    bool burning_ = false;
    std::optional<int64_t> replyDue_;  // the reply time-out
    std::optional<int64_t> eraseDue_;  // the next erase tick
};

}  // namespace kv::upload
