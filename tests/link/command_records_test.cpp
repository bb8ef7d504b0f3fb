// The bytes of the records the interface sends, checked against the receiver's literal examples.
#include "link/command_records.h"

#include <gtest/gtest.h>

namespace kv::cmd {
namespace {

using B = Bytes;

// Each case pairs a built record with the exact bytes the receiver expects.
TEST(CommandRecords, LiteralBytes) {
    struct Case {
        const char* name;
        Bytes built;
        Bytes expected;
    };
    // Parameter records are 0xF5, an id, a page byte, then the value as four little-endian bytes:
    // 71000000 = 0x043B5FC0 gives C0 5F 3B 04, and −2 gives FE FF FF FF. A tuning-step item joins
    // two parameter records: step 10000 = 0x2710 under id 0x20, then id 0x1B with the step digit.
    // Microphone levels use id 10 + slider and send 63 − position, so 20 gives 43. The 16-bit
    // setting, the frame acknowledgement and the upload length are also written low byte first.
    const std::vector<Case> cases = {
        {"B_Setup", buttonRecord(Button::B_Setup), B{0x01, 0x0D, 0x0B}},
        {"B_Zero", buttonRecord(Button::B_Zero), B{0x01, 0x00, 0x00}},
        {"Memory Discover DAB", buttonRecord(Button::MemoryDiscoverDab), B{0x01, 0x0A, 0x45}},
        {"FM-W", parameterRecord(Param::Demodulator, static_cast<int>(Demod::FM_W)),
         B{0xF5, 0x01, 0x00, 0x08, 0x00, 0x00, 0x00}},
        {"SBLSP at 200", parameterRecord(Param::LoudspeakerVolume, 200), B{0xF5, 0x15, 0x00, 0xC8, 0, 0, 0}},
        {"negative frequency", parameterRecord(Param::Frequency, -2),
         B{0xF5, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"frequency 7.1 MHz", parameterRecord(Param::Frequency, 71000000),
         B{0xF5, 0, 0, 0xC0, 0x5F, 0x3B, 0x04}},
        {"1 kHz step", tuningStepItem(10000),
         B{0xF5, 0x20, 0x00, 0x10, 0x27, 0x00, 0x00, 0xF5, 0x1B, 0x00, 0x03, 0x00, 0x00, 0x00}},
        {"500 kHz step", tuningStepItem(5000000),
         B{0xF5, 0x20, 0x00, 0x40, 0x4B, 0x4C, 0x00, 0xF5, 0x1B, 0x00, 0x06, 0x00, 0x00, 0x00}},
        {"microphone TB1 at 0", microphoneLevelRecord(0, 0), B{0xF5, 10, 4, 63, 0, 0, 0}},
        {"microphone TB6 at 63", microphoneLevelRecord(5, 63), B{0xF5, 15, 4, 0, 0, 0, 0}},
        {"microphone TB3 at 20", microphoneLevelRecord(2, 20), B{0xF5, 12, 4, 43, 0, 0, 0}},
        {"DAB programme 3", shortRecord(3, Page::Dab), B{0xF5, 3, 15}},
        {"EFreq1 selected with Tune held", selectionRecord(19, Page::Main, 12), B{0xC0, 19, 0, 12}},
        {"loop antenna knob", shortSelectionRecord(1, Page::LoopAntenna), B{0xC0, 1, 16}},
        {"knob +2", knobStepRecord(2), B{0x02, 0x02}},
        {"knob -2", knobStepRecord(-2), B{0x02, 0xFE}},
        {"antenna", settingRecord(kSettingAntenna, 1), B{0x17, 0xB2, 1}},
        {"serial 0x1234", settingRecord16(kSettingSerial, 0x1234), B{0x17, 0xB3, 0x34, 0x12}},
        {"Wi-Fi set", singleByte(kWiFiSetAndClose), B{0x08}},
        {"memory touch", join({selectionRecord(4, Page::Memory, 0), buttonRecord(memoryTouchButton(2, 4))}),
         B{0xC0, 4, 5, 0, 0x01, 24, 4}},
        {"acknowledgement", frameAck(0x7A5B3C), B{0x0D, 0x00, 0x3C, 0x5B, 0x7A}},
        {"firmware upload start", uploadStart(true, 0x00012345), B{0x0C, 0x45, 0x23, 0x01, 0x00}},
        {"driver upload start", uploadStart(false, 7), B{0x09, 7, 0, 0, 0}},
    };
    // Failures are labelled by name, so the table order does not matter.
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.name;
}

// The digit follows the decade: 10 gives 0 and 1000 gives 2. Steps between decades do not follow a
// plain logarithm, though: 45000 and 125000 give 3, while 50000 and 83333 give 4.
TEST(CommandRecords, StepDigits) {
    const std::vector<std::pair<int32_t, int>> table = {
        {10, 0},    {100, 1},   {1000, 2},   {10000, 3},  {45000, 3},  {125000, 3},  {50000, 4},
        {83333, 4}, {90000, 4}, {100000, 4}, {250000, 4}, {500000, 5}, {1000000, 5}, {5000000, 6}};
    for (auto [step, digit] : table) EXPECT_EQ(stepDigitFor(step), std::optional<uint8_t>(digit)) << step;
    // Every entry of kTuningSteps must have a digit. An arbitrary value such as 12345 has none.
    for (int32_t step : kTuningSteps) EXPECT_TRUE(stepDigitFor(step).has_value()) << step;
    EXPECT_FALSE(stepDigitFor(12345).has_value());
}

// A move of three pixels or fewer gives no step. Each further four pixels is one step, counted
// positive when x decreases: 50 to 10 is 40 pixels, which gives 10. Large moves clamp to the int8
// range, 127 and −128.
TEST(CommandRecords, DragSteps) {
    const std::vector<std::tuple<int, int, std::optional<int8_t>>> table = {
        {100, 100, std::nullopt}, {100, 97, std::nullopt}, {100, 96, int8_t(1)},    {100, 104, int8_t(-1)},
        {100, 103, std::nullopt}, {0, -2000, int8_t(127)}, {0, 2000, int8_t(-128)}, {50, 10, int8_t(10)}};
    for (auto [prev, x, want] : table) EXPECT_EQ(dragSteps(prev, x), want) << prev << " -> " << x;
}

}  // namespace
}  // namespace kv::cmd
