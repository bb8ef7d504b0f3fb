/*
 * Checks that CommandParser turns a byte stream into Command values. Each kind must decode the
 * same way whether its bytes arrive in one feed call or one at a time. Several commands in one
 * buffer must come out separately, with a stray byte reported as Unknown. Random input must never
 * leave more than six bytes pending. Multi-byte values in the cases are little-endian, and signed
 * where the bytes say so.
 */
#include "sim/command_parser.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::sim {
namespace {

using K = Command::Kind;

// One command's bytes and the fields they should decode to; button is checked only for the Button
// kind, code for every other kind.
struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    K kind;
    uint8_t code;
    uint8_t page;
    int32_t value;
    uint16_t button;
};

// Worked values: 10 27 reads as 0x2710 = 10000, FF FF FF FF as −1, 0D 0B as button 13 + 256 × 11 =
// 2829, 39 30 as 0x3039 = 12345 and FE as −2. The F5 prefix appears in both seven-byte and
// three-byte forms.
const Case kCases[] = {
    {"1 kHz step record", {0xF5, 0x20, 0x00, 0x10, 0x27, 0x00, 0x00}, K::Record, 32, 0, 10000, 0},
    {"negative frequency value", {0xF5, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, K::Record, 0, 0, -1, 0},
    {"equaliser record", {0xF5, 0x0A, 0x04, 0x3F, 0, 0, 0}, K::Record, 10, 4, 63, 0},
    {"DAB programme choice", {0xF5, 0x03, 0x0F}, K::ShortRecord, 3, 15, 0, 0},
    {"Setup key", {0x01, 0x0D, 0x0B}, K::Button, 0, 0, 0, 2829},
    {"Zero key", {0x01, 0x00, 0x00}, K::Button, 0, 0, 0, 0},
    {"field selection", {0xC0, 0x05, 0x00, 0x07}, K::Selection, 5, 0, 0, 0},
    {"loop antenna knob", {0xC0, 0x01, 0x10}, K::ShortSelection, 1, 16, 0, 0},
    {"knob down", {0x02, 0xFE}, K::KnobStep, 0, 0, -2, 0},
    {"antenna setting", {0x17, 0xB2, 0x01}, K::Setting, 0xB2, 0, 1, 0},
    {"serial number setting", {0x17, 0xB3, 0x39, 0x30}, K::Setting, 0xB3, 0, 12345, 0},
    {"Wi-Fi set", {0x08}, K::Single, 0x08, 0, 0, 0},
    {"hello", {0x12}, K::Single, 0x12, 0, 0, 0},
    {"acknowledgement", {0x0D, 0x00, 0x56, 0x34, 0x12}, K::Ack, 0, 0, 0x123456, 0},
};

// Feeding one byte per call checks that a partial command is held across calls; a pendingBytes of
// zero shows nothing is left over once it completes.
TEST(CommandParser, DecodesEveryKindWholeAndByteByByte) {
    for (const auto& c : kCases) {
        for (bool bytewise : {false, true}) {
            CommandParser p;
            std::vector<Command> out;
            if (bytewise) {
                for (uint8_t b : c.bytes) p.feed(&b, 1, out);
            } else {
                p.feed(c.bytes.data(), c.bytes.size(), out);
            }
            ASSERT_EQ(out.size(), 1u) << c.what;
            EXPECT_EQ(out[0].kind, c.kind) << c.what;
            EXPECT_EQ(out[0].bytes, c.bytes) << c.what;
            EXPECT_EQ(p.pendingBytes(), 0u) << c.what;
            if (c.kind == K::Button) {
                EXPECT_EQ(out[0].button, c.button) << c.what;
            } else {
                EXPECT_EQ(out[0].code, c.code) << c.what;
            }
            EXPECT_EQ(out[0].page, c.page) << c.what;
            EXPECT_EQ(out[0].value, c.value) << c.what;
        }
    }
}

TEST(CommandParser, SeparatesRecordsSentInOneItemAndSkipsUnknownBytes) {
    // The step panel's two records in one write, a stray byte, then a memory row tap (selection + button).
    std::vector<uint8_t> bytes{0xF5, 0x20, 0x00, 0x10, 0x27, 0x00, 0x00, 0xF5, 0x1B, 0x00, 0x03,
                               0x00, 0x00, 0x00, 0x77, 0xC0, 0x03, 0x05, 0x00, 0x01, 0x18, 0x03};
    CommandParser p;
    std::vector<Command> out;
    p.feed(bytes.data(), bytes.size(), out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].code, 32);
    EXPECT_EQ(out[1].code, 27);
    EXPECT_EQ(out[1].value, 3);
    EXPECT_EQ(out[2].kind, K::Unknown);
    EXPECT_EQ(out[3].kind, K::Selection);
    EXPECT_EQ(out[4].button, 24 + 256 * 3);
}

// A fixed-seed linear congruential generator makes the run repeatable; pending bytes must stay
// under seven, the longest command in the cases.
TEST(CommandParser, GarbageNeverGrowsTheKeptBytes) {
    CommandParser p;
    std::vector<Command> out;
    uint32_t x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        uint8_t b = uint8_t(x >> 16);
        p.feed(&b, 1, out);
        ASSERT_LT(p.pendingBytes(), 7u);
    }
    EXPECT_FALSE(out.empty());
}

}  // namespace
}  // namespace kv::sim
