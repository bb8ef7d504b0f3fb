// Byte layout of the link between the interface and the receiver's Wi-Fi bridge.
// Every offset and size of the stream and of a frame body is named here once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kv::proto {

// Default addresses of the real unit. Tests and demos always pass loopback addresses instead.
inline constexpr const char* kDefaultBridgeHost = "192.168.4.1";
inline constexpr uint16_t kDefaultBridgePort = 55555;
inline constexpr const char* kDefaultKroHost = "192.168.4.2";
inline constexpr uint16_t kDefaultKroPort = 55556;

// Time-outs of the link.
inline constexpr int kConnectTimeoutMs = 2000;
inline constexpr int kReadTimeoutMs = 3500;
inline constexpr int kPollMs = 111;
inline constexpr int kSendWaitMs = 666;

// Stream: 12-byte header (length, its complement, tag), then the body.
inline constexpr uint32_t kFrameLength = 3712;
inline constexpr uint32_t kFrameCheck = ~kFrameLength;  // 0xFFFFF17F
inline constexpr size_t kHeaderSize = 12;
inline constexpr size_t kBodySize = kFrameLength - kHeaderSize;  // 3700
inline constexpr uint32_t kUpdateReplyLength = 8;
inline constexpr int kFrameSlots = 32;

// The byte the interface writes after every connect; the identification report carries the same number.
inline constexpr uint8_t kHello = 0x12;

// Records the interface sends (their first byte), the codes of setting records and the single-byte commands.
inline constexpr uint8_t kParameterRecord = 0xF5;
inline constexpr uint8_t kButtonRecord = 0x01;
inline constexpr uint8_t kSelectionRecord = 0xC0;
inline constexpr uint8_t kKnobStepRecord = 0x02;
inline constexpr uint8_t kSettingRecord = 0x17;
inline constexpr uint8_t kSettingAntenna = 0xB2;
inline constexpr uint8_t kSettingSerial = 0xB3;
inline constexpr uint8_t kWiFiSetAndClose = 0x08;
inline constexpr uint8_t kUpdateRequest = 0x0A;  // the first byte of a software update

// Frame body.
inline constexpr size_t kReportHeaderOffset = 0;
inline constexpr size_t kReportWordsOffset = 4;
inline constexpr int kMaxReportWordsPerFrame = 124;
inline constexpr size_t kReportBlockMax = 496;  // bytes, length word included
inline constexpr size_t kReportBlockMin = 8;
inline constexpr size_t kAudioOffset = 496;
inline constexpr size_t kAudioSize = 2048;  // 512 stereo frames of 16-bit PCM
inline constexpr size_t kSpectrumOffset = 2544;
inline constexpr size_t kSpectrumPackedSize = 1152;  // 1024 values of 9 bits
inline constexpr size_t kSpectrumColumns = 1024;
inline constexpr size_t kSpectrumStatusOffset = 3696;
inline constexpr size_t kAudioFrameMinBody = 635;  // bodies above 634 bytes carry audio

// Report header word: bits 0-7 word count, bits 8-30 report number, bit 31 continuation.
inline constexpr uint32_t kReportNumberMask = 0x7FFFFF;
inline constexpr uint32_t kContinuationBit = 0x80000000u;

// Acknowledgement of a handled report block: 0x0D 0x00 r0 r1 r2.
inline constexpr uint8_t kAckByte = 0x0D;
inline constexpr size_t kAckSize = 5;

// Report item kinds (low byte of an item word).
inline constexpr uint8_t kItemParameter = 0xF5;
inline constexpr uint8_t kItemSelection = 0xC0;
inline constexpr uint8_t kItemPageOpen = 0xF6;
inline constexpr uint8_t kItemPageClose = 0xF7;
inline constexpr uint8_t kItemIdentification = 0x12;
inline constexpr uint8_t kItemKnobStep = 0x02;

// Audio format of the receiver: 40960 Hz, stereo, 16 bit.
inline constexpr int kAudioRate = 40960;
inline constexpr int kAudioChannels = 2;
inline constexpr int kAudioBits = 16;
inline constexpr int kFramesPerSecond = 80;

inline uint32_t readLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void writeLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

}  // namespace kv::proto
