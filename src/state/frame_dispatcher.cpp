#include "state/frame_dispatcher.h"

#include <cstring>

#include "platform/dropped_errors.h"

namespace kv {

namespace {

constexpr int kRecordRefreshFrames = 32;

}  // namespace

FrameDispatcher::FrameDispatcher(TReceiverState& state, MainScreenModel& model, FrameHooks frameHooks,
                                 ReportHooks reportHooks, const QLocale& locale)
    : s_(state),
      m_(model),
      frameHooks_(std::move(frameHooks)),
      reportHooks_(std::move(reportHooks)),
      reports_(state, model, reportHooks_, locale),
      walker_(state, model, reportHooks_, reports_) {}

void FrameDispatcher::showQuality() {
    const uint32_t q = quality_.quality();
    m_.LWiFi.setText(QString::number(q) + QStringLiteral("%"));
    m_.C_WLAN.setFill(quality_.ready() ? colour::Green : colour::Red);
    m_.L_WLAN.setText(quality_.ready() ? QStringLiteral("WiFi ready!") : QStringLiteral("WiFi not stable!"));
}

void FrameDispatcher::audioAndSpectrum(const uint8_t* body, uint16_t length) {
    if (length < proto::kAudioFrameMinBody) return;
    if (frameHooks_.recorderPlaying && frameHooks_.recorderPlaying()) return;
    // Bodies shorter than the audio block's end carry no usable audio.
    const bool hasAudio = length >= proto::kAudioOffset + proto::kAudioSize;
    const uint8_t* audio = body + proto::kAudioOffset;
    if (hasAudio && frameHooks_.record) {
        frameHooks_.record(audio, proto::kAudioSize, quality_.frameCounter() % kRecordRefreshFrames == 0);
    }
    const bool playing = reportHooks_.audioOpen && reportHooks_.audioOpen() && (s_.AudioOutput & 2u);
    if (playing) {
        if (hasAudio && frameHooks_.play) frameHooks_.play(audio, proto::kAudioSize);
    } else {
        m_.PBWiFi.setValue(quality_.quality());
    }
    if (length >= proto::kBodySize && frameHooks_.spectrum) frameHooks_.spectrum(body, length);
}

void FrameDispatcher::acknowledge(uint32_t report) {
    ack_[2] = uint8_t(report);
    ack_[3] = uint8_t(report >> 8);
    ack_[4] = uint8_t(report >> 16);
    if (!frameHooks_.writeAck) return;
    try {
        frameHooks_.writeAck(ack_.data(), ack_.size());
        ++acknowledged_;
    } catch (...) {
        // A closed link: the receive thread reconnects.
        static DroppedErrors dropped("state: frames: acknowledgement");
        dropped.drop();
    }
}

void FrameDispatcher::handleFrame(const uint8_t* body, uint16_t seq, uint16_t length) {
    if (body == nullptr) return;
    if (quality_.count(seq)) showQuality();
    if (length == 0) return;
    try {
        audioAndSpectrum(body, length);
    } catch (...) {
        // A failing audio or spectrum path costs this frame's audio or line, not its reports.
        static DroppedErrors dropped("state: frames: audio or spectrum");
        dropped.drop();
    }
    if (!reassembly_.feed(body, length)) return;

    // Walk a copy: a hook may re-enter this handler, which reuses the reassembly buffer.
    const uint32_t report = reassembly_.reportNumber();
    const size_t blockLength = reassembly_.blockLength();
    std::array<uint8_t, proto::kReportBlockMax> block;
    std::memcpy(block.data(), reassembly_.block(), blockLength);
    const WalkResult result = walker_.walk(block.data(), blockLength);

    if (!result.failed) acknowledge(report);
    if (result.redrawWanted && frameHooks_.displayEvent) frameHooks_.displayEvent();
    // The message box comes last: its nested event loop may handle further frames, and by now this
    // frame's block is walked and acknowledged.
    if (result.message && reportHooks_.showMessage) {
        try {
            reportHooks_.showMessage(*result.message);
        } catch (...) {
            // Nothing to undo: the block is done.
            static DroppedErrors dropped("state: frames: message box");
            dropped.drop();
        }
    }
}

}  // namespace kv
