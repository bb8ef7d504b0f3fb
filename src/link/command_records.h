// Every record the interface sends to the receiver is built here, and only here.
//
// Records:
//   parameter record   0xF5, code, page, value (32-bit little-endian)       7 bytes
//   short record       0xF5, code, page                                      3 bytes
//   button record      0x01, code low, code high (code = the key's Tag)       3 bytes
//   selection record   0xC0, field Tag, page, extra (the field's max length) 4 bytes
//   short selection    0xC0, value, page                                     3 bytes
//   knob step          0x02, signed step count                               2 bytes
//   setting record     0x17, setting code, one or two value bytes            3 or 4 bytes
//   single byte        the command byte alone                                1 byte
// Several records may share one queue item; they then go out back to back in one write.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "link/device_names.h"
#include "link/protocol.h"

namespace kv::cmd {

using Bytes = std::vector<uint8_t>;

// Record kinds (first byte).
using proto::kButtonRecord;
using proto::kKnobStepRecord;
using proto::kParameterRecord;
using proto::kSelectionRecord;
using proto::kSettingRecord;

// Page numbers: the screen or dialog a record belongs to.
using Page = kv::Page;

// Command codes of main-screen parameter records: the number of the report that echoes each (SBKH sends
// HeadphoneVolume, SBLSP LoudspeakerVolume, TB_Att AttGain, TB_Bright Brightness, TBWFH and TBWFL the
// waterfall's high and low).
using Param = report::Main;

// Codes of button records: the Tag of the key that sends them.
using Button = button::Code;

// Demodulator numbers (the entries' Tags of the demodulator panel).
enum class Demod : uint8_t {
    SYNC = 0,
    DSB = 1,
    LSB = 2,
    USB = 3,
    EUSB = 4,
    SBCW = 5,
    CW = 6,
    FM_N = 7,
    FM_W = 8,
    USBQ = 9,
    DSBQ = 10,
    AM_E = 11,
    LSBQ = 25,
    DIGI = 41,
};

// Setting codes of setting records.
using proto::kSettingAntenna;
using proto::kSettingSerial;

// Single-byte commands.
using proto::kWiFiSetAndClose;
inline constexpr uint8_t kHelloByte = proto::kHello;  // after each connect, and "resume" after an upload

// Bytes written straight to the socket by the update upload.
using proto::kUpdateRequest;
inline constexpr uint8_t kUploadStartFirmware = 0x0C;
inline constexpr uint8_t kUploadStartDriver = 0x09;
inline constexpr uint8_t kDriverPrepare0 = 0x0D;
inline constexpr uint8_t kDriverPrepare1 = 0x03;
inline constexpr uint8_t kPacketSequenceFlag = 0x80;

// Microphone track bars TB1..TB6 carry codes 10..15 on the Microphone page; the device counts from the top.
inline constexpr int kMicrophoneTrackMax = 63;
inline constexpr uint8_t kMicrophoneFirstCode = report::mike::Equaliser;

// --- Builders ---------------------------------------------------------------------------------------------

Bytes parameterRecord(uint8_t code, Page page, int32_t value);
inline Bytes parameterRecord(Param code, int32_t value) {
    return parameterRecord(static_cast<uint8_t>(code), Page::Main, value);
}
Bytes shortRecord(uint8_t code, Page page);
Bytes buttonRecord(uint16_t code);
inline Bytes buttonRecord(Button b) { return buttonRecord(static_cast<uint16_t>(b)); }
Bytes selectionRecord(uint8_t fieldTag, Page page, uint8_t extra);
Bytes shortSelectionRecord(uint8_t value, Page page);
Bytes knobStepRecord(int8_t steps);
Bytes settingRecord(uint8_t code, uint8_t value);
Bytes settingRecord16(uint8_t code, uint16_t value);  // low byte first
Bytes singleByte(uint8_t command);

// Concatenation of records into one item, in sending order.
Bytes join(std::initializer_list<Bytes> records);

// --- Records with a computed value
// --------------------------------------------------------------------------

// Tuning steps of the step panel, in 0.1 Hz.
inline constexpr int32_t kTuningSteps[] = {10,    100,    1000,   10000,  45000,  50000,   83333,
                                           90000, 100000, 125000, 250000, 500000, 1000000, 5000000};
// The step digit the device marks for a tuning step; nullopt for a step the panel does not offer.
// 8.3333 kHz sits between the 5 kHz and 9 kHz steps and gets their digit, 4.
std::optional<uint8_t> stepDigitFor(int32_t step);
// The step panel's item: the tuning step (its low three bytes, fourth byte 0), then the step digit.
Bytes tuningStepItem(int32_t step);
// Microphone track bar `index` 0..5 (TB1..TB6) at `position` 0..63 (clamped): value 63 - position.
Bytes microphoneLevelRecord(int index, int position);
// Knob steps from a drag across the spectrum: trunc((previousX - x) / 4), limited to -128..127;
// nullopt when that is 0 (nothing is sent).
std::optional<int8_t> dragSteps(int previousX, int x);
// Button code of a touch on a Memory dialog field; `kind` 0: 10, 1: 138, 2: 24 + 256 x tag, 3: 25 + 256 x
// tag.
uint16_t memoryTouchButton(int kind, uint8_t fieldTag);

// The frame acknowledgement: 0x0D, 0x00, then bits 0-7, 8-15, 16-23 of the report number.
Bytes frameAck(uint32_t reportNumber);
// Upload start: 0x0C (firmware) or 0x09 (driver), then the file size, 32-bit little-endian.
Bytes uploadStart(bool firmware, uint32_t size);

}  // namespace kv::cmd
