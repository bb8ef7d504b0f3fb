/*
 * Builds the upload's packets and runs the upload as a phase machine. start() resets the state and
 * sends the update request. Each device reply (onReply) or due timer (onTimers) leaves a value in
 * reply_ and calls advance(), which hands control to the handler of the current phase. Each
 * handler stops the reply time-out, checks reply_, and then either ends the upload or sends the
 * next command, re-arms the time-out and sets timeoutReply_, the value one silent time-out stands
 * in for. running_ false makes advance move on without a reply, and endStep is the one way back to
 * Idle.
 */
#include "maintenance/upload_protocol.h"

#include <algorithm>

#include "link/command_records.h"

namespace kv::upload {

// --- Packets -----------------------------------------------------------------------------------------------

uint8_t headerByte(int32_t sequence) {
    // Only the low 7 bits of the sequence survive: sequence 130 gives 130 & 0x7F = 2, ORed with
    // the packet flag.
    return uint8_t(cmd::kPacketSequenceFlag | (uint32_t(sequence) & 0x7F));
}

Bytes startCommand(Target target, uint32_t size) {
    const uint8_t code = target == Target::Firmware ? cmd::kUploadStartFirmware : cmd::kUploadStartDriver;
    // The size goes lowest byte first: 0x00012345 is sent as 45 23 01 00 after the command code.
    return {code, uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
}

Bytes namePacket(int32_t sequence, std::string_view name) {
    Bytes packet(kNamePacketSize, 0);
    packet[0] = headerByte(sequence);
    // Packet 1 starts at character 4*1-2 = 2 and packet 3 at 10, so the three packets cover
    // characters 2..13; positions past the name's end stay 0.
    const size_t first = size_t(4 * sequence) - kNameFirst;
    for (size_t i = 0; i < 4; ++i) {
        if (first + i < name.size()) packet[1 + i] = uint8_t(name[first + i]);
    }
    return packet;
}

Bytes firmwarePacket(int32_t& sequence, std::span<const uint8_t> file, uint64_t offset) {
    Bytes packet(kFirmwarePacketSize, kFill);
    for (size_t g = 0; g < kFirmwareGroups; ++g) {
        // Each group takes five bytes, so group g starts at g*5 in the 320-byte packet; each
        // header counts the sequence up, leaving the caller's sequence 64 higher after one packet.
        uint8_t* group = packet.data() + g * (1 + kGroupBytes);
        group[0] = headerByte(sequence++);
        for (size_t i = 0; i < kGroupBytes; ++i) {
            const uint64_t at = offset + g * kGroupBytes + i;
            // Bytes past the file's end keep the 0xFF fill the packet was created with.
            if (at < file.size()) group[1 + i] = file[size_t(at)];
        }
    }
    return packet;
}

Bytes driverPacket(int32_t& sequence, std::span<const uint8_t> file, uint64_t offset) {
    Bytes packet(kDriverPacketSize, kFill);
    packet[0] = headerByte(sequence++);
    // Stops at the file's end, so a last short packet keeps 0xFF after its final file byte.
    for (size_t i = 0; i < kDataBytes && offset + i < file.size(); ++i)
        packet[1 + i] = file[size_t(offset + i)];
    return packet;
}

// --- The upload --------------------------------------------------------------------------------------------

UploadProtocol::UploadProtocol(UploadHost& host) : host_(host) {}

UploadProtocol::StartResult UploadProtocol::start(Target target, Bytes file, std::string name) {
    // Checked before any state is touched, so a refused start leaves a running upload undisturbed.
    if (running()) return StartResult::Busy;
    // An empty file would report success having sent nothing; the start command carries a 32-bit size.
    if (file.empty()) return StartResult::EmptyFile;
    if (file.size() > kMaxFileSize) return StartResult::FileTooLarge;
    target_ = target;
    file_ = std::move(file);
    name_ = std::move(name);
    // Every per-upload field is reset here because the same object runs one upload after another.
    burning_ = false;
    running_ = false;
    sequence_ = 1;
    byteCount_ = 0;
    reply_ = kAwaiting;
    timeoutReply_ = 0;
    resultText_.clear();
    display_.caption = text::kBytes;
    display_.count = 0;
    display_.progress = 0;
    phase_ = Phase::Handshake;
    display_.startEnabled = false;
    display_.closeEnabled = false;
    // Reported before the link check, so even the linkless path below reports a start before
    // endStep reports the end.
    host_.activeChanged(true);
    if (!host_.linkConnected()) {
        // Nothing has been asked of the device: the end step alone, without a message.
        endStep(std::nullopt);
        return StartResult::Started;
    }
    running_ = true;
    changed();
    // Armed before the send: a failed send runs endStep, which clears this timer again.
    armTimeout();
    // A failed send has already ended the upload through linkFailed, so nothing more is set up.
    if (!send({cmd::kUpdateRequest})) return StartResult::Started;
    // One silent time-out counts as the 85 the handshake waits for; a second one in a row abandons
    // the upload.
    timeoutReply_ = kReplyBusy;
    return StartResult::Started;
}

void UploadProtocol::onReply(uint32_t value) {
    if (phase_ == Phase::Idle) return;  // nothing awaits a reply
    reply_ = int32_t(value);
    // A real ready reply arms the time-out substitute again.
    if (timeoutReply_ == kAwaiting && reply_ == kReplyReady) timeoutReply_ = kReplyReady;
    // In the burn phase each 85 means another 4096 bytes burned: a count of 10000 goes to 5904,
    // then 1808, then 0, where it is clamped. reply_ goes back to awaiting, so advance keeps
    // waiting for the burn-done reply.
    if (reply_ == kReplyBusy && burning_) {
        stopTimeout();
        byteCount_ = std::max<int64_t>(0, byteCount_ - kBurnStep);
        display_.count = byteCount_;
        showProgress();
        changed();
        armTimeout(kBurnStepTimeoutMs);
        reply_ = kAwaiting;
    }
    advance();
}

void UploadProtocol::onTimers() {
    // Every timer due by now, the earlier first.
    for (;;) {
        // The clock is read again each round, since a handler can re-arm either timer.
        const int64_t now = host_.nowMs();
        const bool reply = replyDue_ && *replyDue_ <= now;
        const bool erase = eraseDue_ && *eraseDue_ <= now;
        if (!reply && !erase) break;
        // On a tie the erase tick runs first. Its next due time is moved on before eraseTick runs,
        // so a stopErase inside it clears the new value instead of being undone afterwards.
        if (erase && (!reply || *eraseDue_ <= *replyDue_)) {
            *eraseDue_ += kEraseTickMs;
            eraseTick();
        } else {
            replyTimeout();
        }
        // After either timer, advance lets the current phase act on a substituted reply or on
        // running_ having dropped.
        advance();
    }
    host_.timersChanged();
}

std::optional<int64_t> UploadProtocol::nextDueMs() const {
    if (replyDue_ && eraseDue_) return std::min(*replyDue_, *eraseDue_);
    return replyDue_ ? replyDue_ : eraseDue_;
}

void UploadProtocol::armTimeout(int ms) {
    // The due time is absolute on the host's steady clock; re-arming replaces any earlier
    // time-out.
    replyDue_ = host_.nowMs() + ms;
    host_.timersChanged();
}

void UploadProtocol::stopTimeout() {
    if (!replyDue_) return;
    replyDue_.reset();
    host_.timersChanged();
}

void UploadProtocol::stopErase() {
    if (!eraseDue_) return;
    eraseDue_.reset();
    host_.timersChanged();
}

bool UploadProtocol::send(const Bytes& bytes) {
    if (host_.write(bytes.data(), bytes.size())) return true;
    linkFailed();
    return false;
}

void UploadProtocol::replyTimeout() {
    stopTimeout();
    // The previous time-out already spent the substitute, so this second silent period ends the
    // upload.
    if (timeoutReply_ == kAwaiting) {
        abandon();
        return;
    }
    // Acts as if the device had sent the substitute, spends it, and arms a fresh time-out for the
    // following step.
    reply_ = timeoutReply_;
    timeoutReply_ = kAwaiting;
    armTimeout();
}

void UploadProtocol::eraseTick() {
    stopTimeout();
    // The erase counts up to 20 ticks of 1 s on the display. Each tick re-arms the 6 s reply
    // time-out, so that time-out cannot fire while the ticks run.
    if (display_.count < kEraseTicks) {
        ++display_.count;
        changed();
        armTimeout();
    } else if (timeoutReply_ == kAwaiting) {
        abandon();
    } else {
        reply_ = timeoutReply_;
        timeoutReply_ = kAwaiting;
        armTimeout();
        stopErase();
    }
}

void UploadProtocol::abandon() {
    // Only the state changes here; the following advance sees running_ false and lets the current
    // phase's handler end the upload.
    resultText_ = text::kTimeout;
    running_ = false;
    reply_ = kAbandoned;
    stopErase();
}

void UploadProtocol::advance() {
    // Each phase moves on only when reply_ holds a reply or substitute, or when running_ has
    // dropped; otherwise advance returns and the event loop waits.
    switch (phase_) {
        case Phase::Idle:
            return;
        case Phase::Handshake:
            if (reply_ != kAwaiting || !running_) afterHandshake();
            return;
        case Phase::DriverPreparation:
            if (reply_ != kAwaiting || !running_) afterDriverPreparation();
            return;
        case Phase::StartCommand:
            if (reply_ != kAwaiting || !running_) afterStartCommand();
            return;
        case Phase::Transfer:
            if (reply_ != kAwaiting || !running_) transferStep();
            return;
        case Phase::Burn:
            // kAwaiting (-1) has low byte 255, and onReply sets the 85 progress replies back to
            // kAwaiting, so neither ends the burn.
            if ((reply_ & 0xFF) == kBurnDoneLowByte || !running_) finishBurn();
            return;
    }
}

void UploadProtocol::afterHandshake() {
    stopTimeout();
    display_.targetsEnabled = false;
    changed();
    // Any other value, including the one abandon leaves, means the device did not enter update
    // mode.
    if (reply_ != kReplyBusy) {
        endStep(std::string(text::kDeviceSilent));
        return;
    }
    resultText_ = text::kNoTarget;
    // Firmware goes straight to the start command; the driver first needs its preparation command
    // answered with 0.
    if (target_ == Target::Firmware) {
        sendStart();
        return;
    }
    phase_ = Phase::DriverPreparation;
    reply_ = kAwaiting;
    armTimeout();
    if (!send({cmd::kDriverPrepare0, cmd::kDriverPrepare1})) return;
    // Set only after a successful send; one silent time-out then counts as the ready reply.
    timeoutReply_ = kReplyReady;
}

void UploadProtocol::afterDriverPreparation() {
    stopTimeout();
    if (reply_ != kReplyReady) {
        // The device is in update mode by now: the end step gives it back its streaming.
        endStep(std::string(text::kWiFiCpuSilent));
        return;
    }
    sendStart();
}

void UploadProtocol::sendStart() {
    phase_ = Phase::StartCommand;
    // This is the ending text if the transfer stops before success, including when the start
    // command is refused.
    resultText_ = text::kCannotLoad;
    display_.count = 0;
    changed();
    reply_ = kAwaiting;
    armTimeout();
    if (!send(startCommand(target_, uint32_t(file_.size())))) return;
    // One silent time-out counts as the erase-start reply 90.
    timeoutReply_ = kReplyErasing;
}

void UploadProtocol::afterStartCommand() {
    stopTimeout();
    phase_ = Phase::Transfer;
    // A 90 starts the erase: the tick timer first fires after 1 s, and reply_ waits for the
    // device's first ready or busy reply.
    if (reply_ == kReplyErasing) {
        display_.caption = text::kClearing;
        reply_ = kAwaiting;
        eraseDue_ = host_.nowMs() + kEraseTickMs;
        armTimeout();
    } else {
        // Any other reply becomes kStartRefused, which the advance below passes to transferStep as
        // an error reply.
        reply_ = kStartRefused;
    }
    display_.progress = 0;
    byteCount_ = 0;
    // A silent end of the erase, or a silent packet, counts once as the ready reply.
    timeoutReply_ = kReplyReady;
    changed();
    advance();
}

void UploadProtocol::transferStep() {
    stopTimeout();
    // Any reply during the erase ends the tick timer.
    stopErase();
    if (!running_) {
        endTransfer();
        return;
    }
    if (reply_ == kReplyBusy) {
        // Busy: wait again. The counter is a variable; the label only shows it.
        ++display_.count;
        changed();
        armTimeout();
        reply_ = kAwaiting;
        timeoutReply_ = kReplyReady;
        return;
    }
    if (reply_ == kReplyReady) {
        display_.count = byteCount_;
        showProgress();
        changed();
        // Example: a 600-byte driver file goes out from offsets 0, 256 and 512. After the third
        // ready reply byteCount_ is 768 >= 600 and the upload succeeds. The empty-file check in
        // start keeps the first ready reply from ending the transfer.
        if (byteCount_ >= int64_t(file_.size())) {
            running_ = false;
            resultText_ = text::kSuccess;
            endTransfer();
            return;
        }
        sendNextPacket();
        return;
    }
    // An error reply (or the refused start command).
    running_ = false;
    endTransfer();
}

void UploadProtocol::sendNextPacket() {
    Bytes packet;
    if (target_ == Target::Firmware) {
        // Firmware sends the three name packets first, as sequences 1 to 3; they do not add to
        // byteCount_.
        if (sequence_ <= kNamePackets) {
            packet = namePacket(sequence_, name_);
            ++sequence_;
        } else {
            // The first data packet goes out with sequence 4 and the second with 68, which
            // switches the caption; from 132 on the test no longer holds.
            if (sequence_ > 64 && sequence_ < 120) display_.caption = text::kSent;
            packet = firmwarePacket(sequence_, file_, uint64_t(byteCount_));
            byteCount_ += int64_t(kDataBytes);
        }
    } else {
        // The first driver packet has sequence 1, so the caption switches with the second one.
        if (sequence_ > 1 && sequence_ < 120) display_.caption = text::kSent;
        packet = driverPacket(sequence_, file_, uint64_t(byteCount_));
        byteCount_ += int64_t(kDataBytes);
    }
    changed();
    reply_ = kAwaiting;
    armTimeout();
    // The result is not checked, since a failed send has already run endStep.
    send(packet);
}

void UploadProtocol::endTransfer() {
    if (target_ != Target::Driver) {
        endStep(resultText_);
        return;
    }
    // The driver is burned whatever the transfer's outcome; the burn-done reply (or one time-out) ends it.
    phase_ = Phase::Burn;
    display_.caption = text::kLeftToBurn;
    changed();
    armTimeout();
    // running_ is set again so advance waits in the Burn phase instead of finishing at once.
    running_ = true;
    burning_ = true;
    // One silent time-out yields 15, whose bits 8-15 are 0, so finishBurn treats it as a burn with
    // no reported fault.
    timeoutReply_ = kBurnDoneLowByte;
    advance();
}

void UploadProtocol::finishBurn() {
    // For example, 0x020F gives 2 (not all bytes burned) and 0x010F gives 1 (activation failed).
    const int32_t outcome = (reply_ >> 8) & 0xFF;
    if (outcome == kBurnActivationFailed) {
        resultText_ = text::kActivationFailed;
    } else if (outcome == kBurnPartlyFailed) {
        resultText_ = text::kBurnFailed;
    } else {
        // Otherwise resultText_ keeps what the transfer set: success, or its error text.
        display_.count = 0;
    }
    endStep(resultText_);
}

void UploadProtocol::linkFailed() {
    running_ = false;
    // kLinkFailed in reply_ makes endStep skip the resume byte.
    reply_ = kLinkFailed;
    endStep(std::string(text::kLinkFailed));
}

void UploadProtocol::endStep(std::optional<std::string> message) {
    burning_ = false;
    running_ = false;
    // Both timers are dropped directly and reported with a single timersChanged call.
    replyDue_.reset();
    eraseDue_.reset();
    host_.timersChanged();
    phase_ = Phase::Idle;
    // The file's memory, capacity included, is released once the upload ends.
    file_.clear();
    file_.shrink_to_fit();
    // Once the update request went out the device waits for the resume byte, whatever the outcome, unless
    // the link itself failed (the receive thread then reconnects with the same byte). It goes before the
    // message: the device streams again while the operator reads it.
    if (reply_ != kLinkFailed) {
        const uint8_t resume = cmd::kHelloByte;
        host_.write(&resume, 1);  // a failure here changes nothing
    }
    display_.startEnabled = true;
    display_.closeEnabled = true;
    display_.targetsEnabled = true;
    changed();
    host_.activeChanged(false);
    host_.finished(message);
}

void UploadProtocol::showProgress() {
    const int64_t size = int64_t(file_.size());
    if (size <= 0) return;
    const int64_t clamped = std::clamp<int64_t>(byteCount_, 0, size);
    // Example: 1000 of 4000 bytes gives 100*1000/4000 = 25. A byteCount_ past the end after the
    // last short packet is clamped, giving 100.
    display_.progress = int(UploadDisplay::kProgressMax * clamped / size);
}

}  // namespace kv::upload
