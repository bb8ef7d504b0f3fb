/*
 * Tests the functions that turn a receiver report, given as a type and a value, into the text of
 * one row on the Setup, System, Microphone, Undo or Wi-Fi page, and the formatters for memory
 * lines and DAB service names. Each apply function takes the state, the type, the value and a
 * NumberFormat, and returns an optional text. An empty result means the row keeps its text. Some
 * apply functions store the value in the TReceiverState, and others read fields of it
 * (Demodulator, TxFrequency, AgcAutoBit) to choose their text, so tests that depend on those
 * fields set them first.
 */
#include "dialogs/row_texts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv::rowtext {
namespace {

// One report and the exact text it must give. An empty text pointer stands for an empty optional.
struct Case {
    int type;
    int32_t value;
    const char* text;  // nullptr: the row keeps its text
};

// Runs every case in order against the same state, so a case sees whatever earlier cases stored.
// If an expected text is missing, the ASSERT returns from this helper and the remaining cases are
// skipped.
void expectTexts(const std::vector<Case>& cases, TReceiverState& s,
                 std::optional<QString> (*apply)(TReceiverState&, int, int32_t, const NumberFormat&)) {
    // The C locale fixes the decimal separator as a point on any machine.
    const NumberFormat nf{QLocale::c()};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " value " << c.value);
        const auto text = apply(s, c.type, c.value, nf);
        if (!c.text) {
            EXPECT_FALSE(text.has_value());
        } else {
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(*text, QString::fromUtf8(c.text));
        }
    }
}

// Worked examples from the table: type 0 reads 1..15 as "Auto" n−1 and 17..31 as "Speed" n−17, so
// 15 gives "Auto 14" and 31 gives "Speed 14". Type 4 reads 99 as "9.9 kHz" but 155 as "15 kHz", so
// the fraction is dropped from 100 up. Type 5 gives 25 as "250 Hz". Type 8 value 8, type 14 and
// type −1 give no text.
TEST(RowTexts, SetupRows) {
    TReceiverState s;
    expectTexts({{0, 0, "Auto Off"},
                 {0, 16, "     Off"},
                 {0, 1, "Auto 0"},
                 {0, 15, "Auto 14"},
                 {0, 17, "Speed 0"},
                 {0, 31, "Speed 14"},
                 {1, 0x10, "dBµV"},
                 {1, 0x00, "dBm"},
                 {3, 0x80, "50 µs"},
                 {3, 0xC0, "75 µs"},
                 {3, 0x40, "Off"},
                 {4, 99, "9.9 kHz"},
                 {4, 100, "10 kHz"},
                 {4, 155, "15 kHz"},
                 {5, 25, "250 Hz"},
                 {6, 0x02, "50 Ohm"},
                 {6, 0x04, "4 kOhm"},
                 {6, 0x06, "0 Ohm"},
                 {6, 0x00, "0 Ohm"},
                 {7, 3, "7 Hz/Bin"},
                 {8, 0, "Automatic"},
                 {8, 7, "174M ... 240M"},
                 {8, 8, nullptr},
                 {9, 0xFF, "Internal + External"},
                 {10, 0x00, "Off"},
                 {10, 0x50, "5 s"},
                 {11, int32_t(0x60000000), "1/4"},
                 {12, int32_t(0x80000000), "High"},
                 {12, 0, "Low"},
                 {13, 1, "       Track Frequency"},
                 {13, 5, "             No Action"},
                 {14, 1, nullptr},
                 {-1, 1, nullptr}},
                s, applySetupReport);
}

TEST(RowTexts, SetupStoresWhatItReads) {
    TReceiverState s;
    const NumberFormat nf{QLocale::c()};
    // With AgcAutoBit 3, bit 3 (0x08) is the automatic bit, so 0x08 reads "Automatic" and 0x04
    // reads "Manual".
    s.AgcAutoBit = 3;
    EXPECT_EQ(*applySetupReport(s, 2, 0x08, nf), "Automatic");
    EXPECT_EQ(s.OptionFlags, 0x08);
    EXPECT_EQ(*applySetupReport(s, 2, 0x04, nf), "Manual");
    applySetupReport(s, 8, 9, nf);  // no text, but stored
    EXPECT_EQ(s.RfFilterBand, 9);
    // Value 7 lies outside the 0..4 range checked below, and it is stored as 0.
    applySetupReport(s, 13, 7, nf);
    EXPECT_EQ(s.TouchAction, 0);
    // Types 10-12 each store the whole word: a type-12 report also changes the display rate.
    applySetupReport(s, 11, int32_t(0x20000000), nf);
    // The stored word 0x20000000 gives display rate 1. Overwriting the same word with the type-12
    // value then gives rate 0 and high priority together.
    EXPECT_EQ(s.SpectrumDisplayRate(), 1);
    applySetupReport(s, 12, int32_t(0x80000000), nf);
    EXPECT_EQ(s.SpectrumDisplayRate(), 0);
    EXPECT_TRUE(s.SpectrumPriorityHigh());
}

// A fixed width of 22 characters for every touch action from 0 to 4 keeps the row's text aligned.
TEST(RowTexts, TouchActionTextsAreAllTwentyTwoCharacters) {
    TReceiverState s;
    const NumberFormat nf{QLocale::c()};
    for (int v = 0; v <= 4; ++v) EXPECT_EQ(applySetupReport(s, 13, v, nf)->size(), 22) << v;
}

// Type 0 is shown relative to 2000 with an explicit sign (2010 gives "+10"). Type 1 is in tenths
// (−15 gives "−1.5"). Type 9 reads 0xF6 as the signed byte −10, giving "−1.0". Type 17 prints
// 0x1234 in decimal as "4660".
TEST(RowTexts, SystemRows) {
    TReceiverState s;
    expectTexts({{0, 1995, "-5"},       {0, 2000, "0"},           {0, 2010, "+10"},
                 {1, 0, "0.0"},         {1, -15, "-1.5"},         {1, 15, "+1.5"},
                 {4, 0xFFFF, "Noise"},  {4, 0x0012, "180"},       {5, int32_t(0x80000000), "NPR"},
                 {5, 0x00030000, "30"}, {6, 0xFF, "630"},         {7, 0, "Off"},
                 {9, 0xF6, "-1.0"},     {11, 1 << 22, " KEY In"}, {13, 3 << 26, "PTT Out"},
                 {14, 3 << 26, "9600"}, {15, 3 << 20, "12"},      {16, 2, "Standby"},
                 {16, 1, "Enabled"},    {17, 0x1234, "4660"},     {18, 1, nullptr}},
                s, applySystemReport);
}

// The same type-3 value 0x4B19 reads as "2.5" under demodulator 7 and as "75" under demodulator 8.
// deviationLabel follows the same field.
TEST(RowTexts, SystemDeviationFollowsTheDemodulator) {
    TReceiverState s;
    const NumberFormat nf{QLocale::c()};
    s.Demodulator = 7;  // FM-N
    EXPECT_EQ(*applySystemReport(s, 3, 0x4B19, nf), "2.5");
    EXPECT_EQ(deviationLabel(s), "FM-N Deviation (kHz):");
    s.Demodulator = 8;
    EXPECT_EQ(*applySystemReport(s, 3, 0x4B19, nf), "75");
    EXPECT_EQ(deviationLabel(s), "FM-W Deviation (kHz):");
}

// Each band uses a fresh state, and the same reading of 300 gives less the higher TxFrequency is:
// "13.0" at 100'000'000 and "5.0" at 1'300'000'000.
TEST(RowTexts, CorrectedPepByBand) {
    const std::vector<std::pair<int32_t, const char*>> cases = {
        {100'000'000, "13.0"}, {500'000'000, "11.0"}, {1'000'000'000, "7.0"}, {1'300'000'000, "5.0"}};
    for (const auto& [f, text] : cases) {
        TReceiverState s;
        s.TxFrequency = f;
        EXPECT_EQ(*applySystemReport(s, 7, 300, NumberFormat(QLocale::c())), text) << f;
    }
    EXPECT_EQ(correctedPep(100, 0), -70);
}

TEST(RowTexts, MicrophoneRows) {
    TReceiverState s;
    // The demodulator is set because the type-8 bandwidth text depends on it, as the next test
    // shows.
    s.Demodulator = 3;  // USB
    expectTexts({{0, 1, nullptr},
                 {1, 0x02, "5"},
                 {1, 0x01, "0"},
                 {4, 0x00FB0000, "-5"},
                 {4, 0x00050000, "+5"},
                 {5, 0xAE, "-82"},
                 {5, 0xAD, "Off"},
                 {6, 0x00, "Off"},
                 {6, 7 << 3, "2000"},
                 {7, 0x000, "3"},
                 {7, 0xF00, "93"},
                 {7, 0x1000, "AV 3"},
                 {8, 2 << 26, "2.7 kHz"},
                 {9, 0x40, "140"},
                 {9, 0, "Off"},
                 {10, 5, nullptr}},
                s, applyMicrophoneReport);
}

// The same word is read under each mode. Mode 6 gives "<=10". Modes 9, 25 and 41, which share
// their low four bits, give "2.9 kHz". Modes 0, 7, 8 and 11 give "3.8 kHz".
TEST(RowTexts, MicrophoneBandwidthByMode) {
    const NumberFormat nf{QLocale::c()};
    // Sets bit 24, puts 3 in bits 26–27 and puts 5 in bits 29–31.
    const int32_t word = int32_t((1u << 24) | (3u << 26) | (5u << 29));
    const std::vector<std::pair<uint8_t, const char*>> cases = {
        {6, "<=10"},     {0, "3.8 kHz"},  {11, "3.8 kHz"}, {9, "2.9 kHz"},
        {25, "2.9 kHz"}, {41, "2.9 kHz"}, {7, "3.8 kHz"},  {8, "3.8 kHz"}};
    for (const auto& [mode, text] : cases) {
        TReceiverState s;
        s.Demodulator = mode;
        EXPECT_EQ(*applyMicrophoneReport(s, 8, word, nf), text) << int(mode);
    }
}

// The low byte is the level and the next byte picks the word: 0x01 gives "available", 0x02 gives
// "empty" and 0x00 gives "Defaults!". Type 1 returns no text but still stores its low byte, 9, in
// UndoLevel.
TEST(RowTexts, UndoStoresEveryTypeButShowsTypeZero) {
    TReceiverState s;
    EXPECT_EQ(*applyUndoReport(s, 0, 0x0105), "5  available");
    EXPECT_EQ(*applyUndoReport(s, 0, 0x0207), "7  empty");
    EXPECT_EQ(*applyUndoReport(s, 0, 0x0005), "5  Defaults!");
    EXPECT_FALSE(applyUndoReport(s, 1, 0x0109).has_value());
    EXPECT_EQ(s.UndoLevel, 9);
}

// Type 2 zero-pads the number after the fixed prefix (7 gives "…007"). Type 1 prints the plain
// number, and type 4 gives no text.
TEST(RowTexts, WiFiNetworkName) {
    EXPECT_EQ(*wifiRowText(2, 7), "kVestra007");
    EXPECT_EQ(*wifiRowText(2, 42), "kVestra042");
    EXPECT_EQ(*wifiRowText(2, 123), "kVestra123");
    EXPECT_EQ(*wifiRowText(2, -5), "kVestra00-5");
    EXPECT_EQ(*wifiRowText(1, 11), "11");
    EXPECT_FALSE(wifiRowText(4, 1).has_value());
}

// Byte 0 is right-aligned to three places, followed by " C  S  ", bytes 1–4, a space and bytes
// 5–17. That makes 3 + 7 + 4 + 1 + 13 = 28 characters.
TEST(RowTexts, MemoryLine) {
    uint8_t data[20] = {7};
    std::memcpy(data + 1, "ABCD", 4);
    std::memcpy(data + 5, "0123456789XYZ", 13);
    data[18] = 'Q';  // bytes 18 and 19 are never shown
    data[19] = 'R';
    EXPECT_EQ(memoryLine(data), "  7 C  S  ABCD 0123456789XYZ");
    EXPECT_EQ(memoryLine(data).size(), 28);

    // Byte 1 is zero here, so the line ends after the fixed part, and the text in bytes 5 onward
    // never appears.
    uint8_t cut[20] = {255};
    std::memcpy(cut + 5, "hidden", 6);
    EXPECT_EQ(memoryLine(cut), "255 C  S  ");
}

TEST(RowTexts, DabServiceNames) {
    EXPECT_EQ(dabServiceName(0), "Slide Show");
    EXPECT_EQ(dabServiceName(2), "TPEG");
    EXPECT_EQ(dabServiceName(8), "Push Radio");
    EXPECT_EQ(dabServiceName(9), "Unknown");
    EXPECT_EQ(dabServiceName(74), "Journaline");
    // latin1Text reads at most the given count, needs no terminating zero, and stops at the first
    // zero byte.
    const uint8_t noEnd[3] = {'a', 'b', 'c'};
    EXPECT_EQ(latin1Text(noEnd, 3), "abc");
    const uint8_t early[3] = {'a', 0, 'c'};
    EXPECT_EQ(latin1Text(early, 3), "a");
}

}  // namespace
}  // namespace kv::rowtext
