/*
 * Builds each record as a fresh vector headed by its kind byte; two-byte codes and values go low
 * byte first, and join() puts several records into one queue item. It also works out the values
 * some records carry before they are built.
 */
#include "link/command_records.h"

#include <algorithm>

#include "link/protocol.h"

namespace kv::cmd {

namespace {

void appendLe32(Bytes& b, uint32_t v) {
    uint8_t w[4];
    proto::writeLe32(w, v);
    b.insert(b.end(), w, w + 4);
}

}  // namespace

// The value is cast to uint32_t, so a negative value keeps its two's-complement bits: -1 goes out
// as four 0xFF bytes.
Bytes parameterRecord(uint8_t code, Page page, int32_t value) {
    Bytes b{kParameterRecord, code, static_cast<uint8_t>(page)};
    appendLe32(b, static_cast<uint32_t>(value));
    return b;
}

Bytes shortRecord(uint8_t code, Page page) { return {kParameterRecord, code, static_cast<uint8_t>(page)}; }

// Low byte first: code 792 gives 0x01, 24, 3.
Bytes buttonRecord(uint16_t code) {
    return {kButtonRecord, static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8)};
}

Bytes selectionRecord(uint8_t fieldTag, Page page, uint8_t extra) {
    return {kSelectionRecord, fieldTag, static_cast<uint8_t>(page), extra};
}

Bytes shortSelectionRecord(uint8_t value, Page page) {
    return {kSelectionRecord, value, static_cast<uint8_t>(page)};
}

Bytes knobStepRecord(int8_t steps) { return {kKnobStepRecord, static_cast<uint8_t>(steps)}; }

Bytes settingRecord(uint8_t code, uint8_t value) { return {kSettingRecord, code, value}; }

Bytes settingRecord16(uint8_t code, uint16_t value) {
    return {kSettingRecord, code, static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
}

Bytes singleByte(uint8_t command) { return {command}; }

Bytes join(std::initializer_list<Bytes> records) {
    Bytes out;
    for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

// Several steps share a digit; any step not listed, including 0 and negatives, gives nullopt.
std::optional<uint8_t> stepDigitFor(int32_t step) {
    switch (step) {
        case 10:
            return 0;
        case 100:
            return 1;
        case 1000:
            return 2;
        case 10000:
        case 45000:
        case 125000:
            return 3;
        case 50000:
        case 83333:  // 8.3333 kHz: between the 5 kHz and 9 kHz steps, same digit
        case 90000:
        case 100000:
        case 250000:
            return 4;
        case 500000:
        case 1000000:
            return 5;
        case 5000000:
            return 6;
        default:
            return std::nullopt;
    }
}

Bytes tuningStepItem(int32_t step) {
    // The step goes out in its low three bytes; the fourth value byte is always 0.
    Bytes item = parameterRecord(Param::TuningStep, step & 0xFFFFFF);
    // An unlisted step still sends a digit record, with digit 0; step 83333 gives the TuningStep
    // record with 83333 followed by the StepDigit record with 4.
    const Bytes digit = parameterRecord(Param::StepDigit, stepDigitFor(step).value_or(0));
    item.insert(item.end(), digit.begin(), digit.end());
    return item;
}

Bytes microphoneLevelRecord(int index, int position) {
    // Both inputs are clamped, so index 7 acts as 5 (code 15), and position 20 sends 43 because
    // the device counts from the top.
    index = std::clamp(index, 0, 5);
    position = std::clamp(position, 0, kMicrophoneTrackMax);
    return parameterRecord(static_cast<uint8_t>(kMicrophoneFirstCode + index), Page::Microphone,
                           kMicrophoneTrackMax - position);
}

std::optional<int8_t> dragSteps(int previousX, int x) {
    // The drag moves 4 pixels a step, opposite in sign: from 100 to 90 gives 2, from 90 to 100
    // gives -2, and a 3-pixel move gives 0, so nothing is sent.
    const int steps = std::clamp((previousX - x) / 4, -128, 127);  // integer division truncates toward 0
    if (steps == 0) return std::nullopt;
    return static_cast<int8_t>(steps);
}

// Any kind other than 0, 1 or 2 takes the last form; kind 2 with tag 3 gives 24 + 768 = 792, and
// every tag fits uint16_t.
uint16_t memoryTouchButton(int kind, uint8_t fieldTag) {
    switch (kind) {
        case 0:
            return 10;
        case 1:
            return static_cast<uint16_t>(Button::MemoryFieldTouch);
        case 2:
            return static_cast<uint16_t>(24 + 256 * fieldTag);
        default:
            return static_cast<uint16_t>(25 + 256 * fieldTag);
    }
}

Bytes frameAck(uint32_t reportNumber) {
    return {proto::kAckByte, 0x00, static_cast<uint8_t>(reportNumber),
            static_cast<uint8_t>(reportNumber >> 8), static_cast<uint8_t>(reportNumber >> 16)};
}

Bytes uploadStart(bool firmware, uint32_t size) {
    Bytes b{firmware ? kUploadStartFirmware : kUploadStartDriver};
    appendLe32(b, size);
    return b;
}

}  // namespace kv::cmd
