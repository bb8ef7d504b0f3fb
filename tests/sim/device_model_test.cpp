/*
 * Drives DeviceModel the way the link would: raw command bytes go through CommandParser, each
 * parsed Command is applied, and the reports the model queues are read back and checked along with
 * its state. The Device helper starts a session and drains that session's reports, so each send
 * returns only the reports caused by its own bytes. Time-driven behaviour, such as the DAB search,
 * pictures, antenna and level reports, is reached by calling tick and then copying and clearing
 * the report queue by hand. Frequencies are in units of 0.1 Hz: the direct entry "14,2" MHz yields
 * 142'000'000.
 */
#include "sim/device_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "report_reader.h"

namespace kv::sim {
namespace {

// A long record: 0xF5, code, page, then the value as four little-endian bytes. A negative value
// goes through uint32_t, so -10 is sent as F6 FF FF FF.
std::vector<uint8_t> recordBytes(uint8_t code, uint8_t page, int32_t v) {
    auto u = uint32_t(v);
    return {0xF5, code, page, uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}
// A key record: 0x01, then the key code low byte first, so 4621 (0x120D) becomes 01 0D 12.
std::vector<uint8_t> button(uint16_t code) { return {0x01, uint8_t(code), uint8_t(code >> 8)}; }
// A selection record for row `tag` on `page` with a trailing zero byte; the model answers with
// selectionItem(tag, page).
std::vector<uint8_t> select(uint8_t tag, uint8_t page) { return {0xC0, tag, page, 0}; }
// The signed count goes out as one byte, so -6 is sent as 0xFA; throughout these tests two counts
// make one detent.
std::vector<uint8_t> knob(int8_t n) { return {0x02, uint8_t(n)}; }

// A model that has been through a session start, with its reports drained.
struct Device {
    DeviceModel m{3};
    Device() {
        m.startSession();
        m.reports().clear();
    }
    // A fresh parser per call, so the bytes of an incomplete command never carry into the next
    // send. Clearing after the copy makes each call return only what its own commands produced.
    std::vector<ReportItem> send(std::vector<uint8_t> bytes) {
        CommandParser p;
        std::vector<Command> cmds;
        p.feed(bytes.data(), bytes.size(), cmds);
        for (const auto& c : cmds) m.apply(c);
        std::vector<ReportItem> out(m.reports().begin(), m.reports().end());
        m.reports().clear();
        return out;
    }
    // Joins the records into one buffer so that they are parsed and applied in a single send.
    std::vector<ReportItem> sendAll(std::initializer_list<std::vector<uint8_t>> list) {
        std::vector<uint8_t> all;
        for (const auto& b : list) all.insert(all.end(), b.begin(), b.end());
        return send(all);
    }
};

bool has(const std::vector<ReportItem>& items, const ReportItem& want) {
    return std::find(items.begin(), items.end(), want) != items.end();
}
// Unlike has, which needs every word equal, this matches the first word only, where parameterWord
// and the other report words sit.
bool hasWord(const std::vector<ReportItem>& items, uint32_t word) {
    return std::any_of(items.begin(), items.end(), [&](const ReportItem& i) { return i[0] == word; });
}
// Gives nullptr when `items` holds no main report n; the tests rely on this both to require a
// report and to require its absence.
const ReportItem* main(const std::vector<ReportItem>& items, int n) { return test::findMain(items, n); }

TEST(DeviceModel, SessionStartReportsTheWholeState) {
    DeviceModel m(3);
    m.startSession();
    std::vector<ReportItem> items(m.reports().begin(), m.reports().end());
    for (int n : {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                  18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 32, 33, 34, 35, 36, 43, 46})
        EXPECT_NE(main(items, n), nullptr) << "main report " << n;
    // Inclusive ranges: every row from `from` to `to` of the page must be reported at session
    // start.
    struct PageRows {
        int page, from, to;
    };
    for (PageRows p :
         {PageRows{1, 0, 13}, {2, 0, 17}, {3, 0, 0}, {4, 1, 15}, {5, 0, 9}, {10, 1, 3}, {15, 1, 7}})
        for (int t = p.from; t <= p.to; ++t) {
            if (p.page == 15 && t == 2) continue;  // list rows only once a search found programmes
            EXPECT_TRUE(hasWord(items, parameterWord(uint8_t(t), uint8_t(p.page)))) << p.page << "/" << t;
        }
    // This report is found by the low byte 0x12 of its first word alone and must be exactly two
    // words long.
    auto id =
        std::find_if(items.begin(), items.end(), [](const ReportItem& i) { return (i[0] & 0xFF) == 0x12; });
    ASSERT_NE(id, items.end());
    EXPECT_EQ(id->size(), 2u);
    // Every report fits a block.
    for (const auto& i : items) EXPECT_LE(i.size() * 4, 492u);
}

TEST(DeviceModel, MainRecordsAreAppliedAndReported) {
    struct Case {
        std::vector<uint8_t> cmd;
        int report;
        uint32_t value;
    } cases[] = {
        {recordBytes(0, 0, 140'740'000), 0, 140'740'000},
        {recordBytes(1, 0, 8), 1, 8},
        {recordBytes(2, 0, 3), 2, 4500},  // LSB: code 3 is 4.5 kHz
        {recordBytes(20, 0, 200), 20, 200},
        {recordBytes(21, 0, 17), 21, 17},
        {recordBytes(26, 0, 30), 26, 30},
        {recordBytes(27, 0, 4), 27, 4},
        {recordBytes(28, 0, 55), 28, 55},
        {recordBytes(32, 0, 10000), 32, 10000},
        {recordBytes(35, 0, 99), 35, 99},
        {recordBytes(36, 0, 11), 36, 11},
    };
    for (const auto& c : cases) {
        Device d;
        auto out = d.send(c.cmd);
        const ReportItem* r = main(out, c.report);
        ASSERT_NE(r, nullptr) << "report " << c.report;
        EXPECT_EQ((*r)[1], c.value) << "report " << c.report;
    }
}

TEST(DeviceModel, TuningMovesSpanAndPassbandColumnsTogether) {
    Device d;
    auto out = d.send(recordBytes(0, 0, 60'700'000));
    const ReportItem* f = main(out, 0);
    const ReportItem* pb = main(out, 33);
    ASSERT_TRUE(f && pb);
    // Words 2 and 3 are the span's ends. At 60'700'000 the span runs from 59'880'800 to
    // 61'519'200: 1024 columns of 1600 units, with the tuned frequency 512 columns in.
    int32_t start = int32_t((*f)[2]), end = int32_t((*f)[3]);
    EXPECT_EQ(((*f)[1]), 60'700'000u);
    EXPECT_EQ(end - start, 1024 * 1600) << "160 Hz per column";
    EXPECT_EQ(60'700'000 - start, 512 * 1600) << "tuned frequency in the middle";
    // LSB 3 kHz: the passband lies left of the centre column, about 19 columns wide.
    int left = int((*pb)[1] & 0xFFFF) + 1, right = int((*pb)[1] >> 16) + 1;
    EXPECT_LT(left, 512);
    EXPECT_LE(right, 513);
    EXPECT_NEAR(right - left, 3000 / 160, 1);
}

TEST(DeviceModel, SelectionThenKnobChangesTheSelectedSetting) {
    struct Case {
        uint8_t tag;
        int8_t count;
        int report;
        int32_t expected;
    } cases[] = {
        {0, +2, 0, 71'501'000},  // one detent: one 100 Hz step
        {0, -6, 0, 71'497'000},
        {3, +4, 3, 20},      // shift by 10 Hz a detent
        {5, -2, 5, 0xFFF6},  // notch position -10 (low 16 bits)
        {8, +2, 8, 1},
        {11, +2, 11, 11},
        {13, -2, 13, 3},
        {32, +2, 32, 10000},  // tuning step to 1 kHz
        {24, +2, 24, 71'501'000},
    };
    // Each case selects its tag on page 0 and then turns the knob. The expected values imply a
    // start of 71'500'000 with a 100 Hz step: +2 counts, one detent, give 71'501'000, and -6
    // counts, three detents down, give 71'497'000.
    for (const auto& c : cases) {
        Device d;
        auto sel = d.send(select(c.tag, 0));
        EXPECT_TRUE(has(sel, selectionItem(c.tag, 0))) << int(c.tag);
        auto out = d.send(knob(c.count));
        const ReportItem* r = main(out, c.report);
        ASSERT_NE(r, nullptr) << "tag " << int(c.tag);
        EXPECT_EQ((*r)[1], uint32_t(c.expected)) << "tag " << int(c.tag);
    }
}

TEST(DeviceModel, HalfDetentsAddUpAndLimitsHold) {
    Device d;
    // Counts are kept between sends: one count alone reports nothing, and the second count
    // completes the detent and tunes.
    EXPECT_TRUE(d.send(knob(1)).empty()) << "half a detent changes nothing yet";
    auto out = d.send(knob(1));
    ASSERT_NE(main(out, 0), nullptr);
    d.send(select(16, 0));  // grid opacity 35, up to 100 by fives
    // From 35 in steps of five, 13 detents reach 100; the remaining 17 of the 30 turns must leave
    // it there.
    for (int i = 0; i < 30; ++i) d.send(knob(2));
    EXPECT_EQ(d.m.state().gridOpacity, 100);
    EXPECT_TRUE(d.send(knob(2)).empty()) << "a setting at its limit reports nothing";
    // A value of 5 lies far below the lowest frequency, 100'000 (10 kHz), and is raised to that
    // frequency rather than refused.
    d.send(recordBytes(0, 0, 5));
    EXPECT_EQ(d.m.state().frequency, 100'000) << "frequency held at the bottom of the range";
}

TEST(DeviceModel, KeysActAndReport) {
    Device d;
    // Key 12 toggles tune mode: the first press reports selection 19, and the second press returns
    // the selection to tag 0.
    auto tune = d.send(button(12));
    EXPECT_TRUE(has(tune, selectionItem(19, 0)));
    auto tx = d.send(knob(2));
    EXPECT_NE(main(tx, 0), nullptr);
    EXPECT_NE(main(tx, 24), nullptr) << "in tune mode the transmit frequency follows";
    auto untune = d.send(button(12));
    EXPECT_TRUE(has(untune, selectionItem(0, 0)));

    auto stereo = d.send(button(23));
    ASSERT_NE(main(stereo, 43), nullptr);
    EXPECT_TRUE((*main(stereo, 43))[1] & 0x20);
    auto lock = d.send(button(34));
    ASSERT_NE(main(lock, 34), nullptr);
    EXPECT_TRUE((*main(lock, 34))[1] & (1u << 29));
    auto avg = d.send(button(21));
    ASSERT_NE(main(avg, 33), nullptr);
    EXPECT_EQ((*main(avg, 33))[3], 3u) << "Average -> Max Hold";
    auto notch = d.send(button(35));
    EXPECT_TRUE(hasWord(notch, parameterWord(10, 1))) << "automatic notch lives in the settings word";
    // Five detents of 10 Hz leave the shift at 50, so that key 0 has a value to reset to zero.
    d.send(select(3, 0));
    d.send(knob(10));
    auto zero = d.send(button(0));
    ASSERT_NE(main(zero, 3), nullptr);
    EXPECT_EQ((*main(zero, 3))[1], 0u);
}

TEST(DeviceModel, DialogKeysOpenTheirPageAndCloseKeysCloseIt) {
    struct Case {
        uint16_t open, close;
        uint8_t page;
    } cases[] = {{2829, 266, 1},   {3085, 523, 2},  {3341, 779, 3}, {3597, 1034, 4},
                 {4365, 2570, 10}, {4621, 5387, 5}, {4877, 10, 13}};
    // Each open key must report pageOpenItem first, and after its close key openPage must be back
    // to 0.
    for (const auto& c : cases) {
        Device d;
        auto open = d.send(button(c.open));
        ASSERT_FALSE(open.empty());
        EXPECT_EQ(open.front(), pageOpenItem(c.page)) << int(c.page);
        auto close = d.send(button(c.close));
        EXPECT_TRUE(has(close, pageCloseItem(c.page))) << int(c.page);
        EXPECT_EQ(d.m.state().openPage, 0);
    }
    // Opening another page closes the open one first.
    Device d;
    d.send(button(2829));
    // Opening page 2 over page 1 must report page 1's close before page 2's open, in that order.
    auto other = d.send(button(3085));
    ASSERT_GE(other.size(), 2u);
    EXPECT_EQ(other[0], pageCloseItem(1));
    EXPECT_EQ(other[1], pageOpenItem(2));
}

TEST(DeviceModel, PageRowsFollowTheKnob) {
    struct Case {
        uint16_t open;
        uint8_t page, row;
        int8_t count;
        uint32_t expected;
    } cases[] = {
        {2829, 1, 1, 2, 0x13},  // level units: the dBuV bit beside the two AGC bits
        // The display rate moves in the shared word; the report carries all of it.
        {2829, 1, 11, 2, 1u << 29 | 3u << 4 | 4u << 8 | 1u << 20 | 1u << 24 | 2u << 26},
        {3085, 2, 2, -2, 49},
        {3085, 2, 17, 4, 4713},  // the serial number, 4711 at the start
        {3597, 4, 2, 2, 61},
        {3597, 4, 5, 2, uint32_t(-82) & 0xFF},
        {4365, 10, 1, 2, 7},
    };
    // Each case opens its page, selects the row and turns the knob, then finds the value by the
    // row's parameter word. Row 17 of page 2 shows the arithmetic: 4711 plus two detents of one
    // gives 4713.
    for (const auto& c : cases) {
        Device d;
        d.send(button(c.open));
        auto sel = d.send(select(c.row, c.page));
        EXPECT_TRUE(has(sel, selectionItem(c.row, c.page)));
        auto out = d.send(knob(c.count));
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const ReportItem& i) { return i[0] == parameterWord(c.row, c.page); });
        ASSERT_NE(it, out.end()) << int(c.page) << "/" << int(c.row);
        EXPECT_EQ((*it)[1], c.expected) << int(c.page) << "/" << int(c.row);
        EXPECT_EQ(main(out, 0), nullptr) << "the knob does not tune while a page is open";
    }
}

TEST(DeviceModel, DirectEntryTunesInKilohertzOrMegahertz) {
    struct Case {
        std::vector<uint16_t> keys;
        int32_t frequency;
    } cases[] = {
        {{1, 4, 2, 0, 0, 9482}, 142'000'000},
        {{1, 4, 13, 2, 999, 13578}, 142'000'000},  // "14,2" MHz; an unknown key changes nothing
        {{9, 9, 9, 12, 12, 12, 6, 9, 3, 9482}, 6'930'000},
        {{5, 13, 5, 9482}, 55'000},  // 5.5 kHz is below the range: nothing happens
    };
    // Key 4621 opens the entry page (5) before the digits are typed. Key 9482 takes the number in
    // kHz and key 13578 in MHz, so 14200 kHz and "14,2" MHz both give 142'000'000. In the third
    // case the three key-12 presses leave none of the nines, and 693 kHz gives 6'930'000.
    for (const auto& c : cases) {
        Device d;
        d.send(button(4621));
        int32_t before = d.m.state().frequency;
        for (uint16_t k : c.keys) d.send(button(k));
        // A result under 100'000, as in the 5.5 kHz case, leaves the frequency as it was. In every
        // case the entry buffer ends empty.
        int32_t want = c.frequency < 100'000 ? before : c.frequency;
        EXPECT_EQ(d.m.state().frequency, want);
        EXPECT_TRUE(d.m.state().entry.empty());
    }
}

TEST(DeviceModel, MemoryStoreRecallAndUndo) {
    Device d;
    d.send(recordBytes(0, 0, 50'000'000));
    d.send(button(4621));
    // Store in row 9 (the S column), tune elsewhere, recall row 9 (its text).
    d.sendAll({select(9, 5), button(138)});
    EXPECT_TRUE(d.m.state().memory[9].used);
    d.send(button(5387));  // Escape with no entry closes the page
    EXPECT_EQ(d.m.state().openPage, 0);
    d.send(recordBytes(0, 0, 60'000'000));
    d.send(button(4621));
    // With row 9 selected again, key 10 recalls it and brings back 50'000'000 over the 60'000'000
    // set before.
    d.sendAll({select(9, 5), button(10)});
    EXPECT_EQ(d.m.state().frequency, 50'000'000);
    d.send(button(1290));

    // Undo goes back to 60 MHz, the level before the recall.
    auto open = d.send(button(3341));
    ASSERT_FALSE(open.empty());
    // Key 778 on page 3 carries out the undo; besides restoring the frequency it must close page 3
    // and send main report 46.
    auto ok = d.send(button(778));
    EXPECT_EQ(d.m.state().frequency, 60'000'000);
    EXPECT_TRUE(has(ok, pageCloseItem(3)));
    EXPECT_NE(main(ok, 46), nullptr);
}

// Text starts at word 2, four characters per word with the lowest byte first, and ends at the
// first zero byte. For list rows the caller drops word 0 first, so their text starts at word 3 of
// the original item.
std::string dabText(const ReportItem& i) {
    std::string t;
    for (size_t w = 2; w < i.size(); ++w)
        for (int b = 0; b < 4; ++b) t.push_back(char(i[w] >> (8 * b)));
    return t.substr(0, t.find('\0'));
}

TEST(DeviceModel, DabSearchFillsTheListPlaysAndSendsPictures) {
    Device d;
    d.send(button(4621));
    // Key 17674 starts the DAB search: page 5 closes and page 15 opens in the same send.
    auto out = d.send(button(17674));
    EXPECT_TRUE(has(out, pageCloseItem(5)));
    EXPECT_TRUE(has(out, pageOpenItem(15)));
    // The search walks band III, then lists the first ensemble and plays its first programme.
    std::vector<ReportItem> seen;
    // 400 ticks 0.0125 apart carry the model through the search. Reports are collected after every
    // tick, since the search's progress shows only in them.
    for (int frame = 0; frame < 400; ++frame) {
        d.m.tick(frame * 0.0125, {}, nullptr);
        seen.insert(seen.end(), d.m.reports().begin(), d.m.reports().end());
        d.m.reports().clear();
    }
    std::vector<std::string> edit, rows;
    for (const auto& i : seen) {
        // Row 1 of page 15 is the edit text, showing first the search and then the programme; row
        // 2 carries the list rows.
        if (i[0] == parameterWord(1, 15)) edit.push_back(dabText(i));
        if (i[0] == parameterWord(2, 15)) rows.push_back(dabText(ReportItem(i.begin() + 1, i.end())));
    }
    ASSERT_GE(edit.size(), 2u);
    EXPECT_EQ(edit.front().rfind("Search ", 0), 0u);
    EXPECT_EQ(edit.back(), "Programme 1");
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].rfind("KV Classic", 0), 0u);
    ASSERT_NE(d.m.dabProgramme(), nullptr);
    // A tap on the third row plays it and a picture follows: header, then data adding up to its size.
    d.send({0xF5, 2, 15});
    EXPECT_EQ(d.m.state().dabSelected, 2);
    // A single tick far later, at 100.0, is enough for the picture to be queued.
    d.m.tick(100.0, {}, nullptr);
    std::vector<ReportItem> items(d.m.reports().begin(), d.m.reports().end());
    d.m.reports().clear();
    const ReportItem* header = main(items, 58);
    ASSERT_NE(header, nullptr);
    // The header's low 28 bits give the picture's size in bytes. Each data item (59, 0) holds its
    // byte count in word 1, followed by that many bytes padded to whole words: 10 bytes need 2 + 3
    // = 5 words.
    size_t size = (*header)[1] & 0x0FFFFFFF, got = 0;
    for (const auto& i : items)
        if (i[0] == parameterWord(59, 0)) {
            EXPECT_EQ(i.size(), 2 + (i[1] + 3) / 4);
            got += i[1];
        }
    EXPECT_EQ(got, size);
    EXPECT_EQ(size, 54u + 64u * 48u * 3u);
    // The knob on the channel field tunes the next ensemble: nothing plays until a row is tapped.
    d.send(select(0, 15));
    // With the channel field selected, one detent moves to the next ensemble. Nothing plays, and
    // the edit row names the channel instead.
    auto next = d.send(knob(2));
    EXPECT_EQ(d.m.dabProgramme(), nullptr);
    auto edit2 = std::find_if(next.begin(), next.end(),
                              [](const ReportItem& i) { return i[0] == parameterWord(1, 15); });
    ASSERT_NE(edit2, next.end());
    EXPECT_EQ(dabText(*edit2).rfind("Channel ", 0), 0u);
    // A jump of the receiver (a tap on the spectrum) ends DAB reception.
    auto jump = d.send(recordBytes(0, 0, 100'000'000));
    EXPECT_TRUE(has(jump, pageCloseItem(15)));
}

TEST(DeviceModel, LoopAntennaKnobRelaysAndStatusIsReported) {
    Device d;
    // The fields reach the reports as checked below: 40 and 10 combine as 40 | 10 << 8 in report
    // 55, 0x13 goes to report 56, and 0x0100007F rides along in both.
    AntennaStatus a{true, true, 10, 40, 0x0100007F, 0x13, 1};
    d.m.tick(0.0, {}, &a);
    std::vector<ReportItem> first(d.m.reports().begin(), d.m.reports().end());
    d.m.reports().clear();
    EXPECT_TRUE(has(first, parameterItem(55, 0, {40 | 10 << 8, 0x0100007F})));
    EXPECT_TRUE(has(first, parameterItem(56, 0, {0x13, 0x0100007F})));
    // A three-byte selection of tag 1 on page 0x10 gives the knob to the antenna, so four counts
    // produce relay item 12.
    auto sel = d.send({0xC0, 1, 0x10});
    EXPECT_TRUE(has(sel, selectionItem(1, 0x10)));
    auto relay = d.send(knob(4));
    EXPECT_TRUE(has(relay, relayItem(12)));
    // Selecting tag 0 on page 0x10 releases the knob.
    auto off = d.send({0xC0, 0, 0x10});
    auto tune = d.send(knob(2));
    EXPECT_NE(main(tune, 0), nullptr) << "released, the knob tunes again";
    AntennaStatus gone{};
    d.m.tick(0.1, {}, &gone);
    std::vector<ReportItem> after(d.m.reports().begin(), d.m.reports().end());
    EXPECT_TRUE(has(after, parameterItem(57, 0, {0})));
}

TEST(DeviceModel, MeasuredLevelIsReportedWhenItChanges) {
    Device d;
    // Report 40 gives the level -73.0 as -730, in tenths of a dB. The next level, -73.2, differs
    // by only 0.2 and goes unreported.
    d.m.tick(0.0, {-73.0, 20}, nullptr);
    std::vector<ReportItem> items(d.m.reports().begin(), d.m.reports().end());
    d.m.reports().clear();
    ASSERT_NE(main(items, 40), nullptr);
    EXPECT_EQ(int32_t((*main(items, 40))[1]), -730);
    d.m.tick(0.0125, {-73.2, 20}, nullptr);
    std::vector<ReportItem> same(d.m.reports().begin(), d.m.reports().end());
    EXPECT_EQ(main(same, 40), nullptr) << "a change below half a dB is not reported";
}

}  // namespace
}  // namespace kv::sim

namespace kv::sim {
namespace {

TEST(DeviceModel, RandomCommandBytesNeverCrashOrGrowTheQueueWithoutBound) {
    DeviceModel m(9);
    m.startSession();
    CommandParser p;
    std::vector<Command> cmds;
    // A fixed seed with a linear congruential step makes every run feed the same bytes.
    uint32_t x = 99;
    size_t most = 0;
    for (int round = 0; round < 3000; ++round) {
        uint8_t bytes[64];
        for (auto& b : bytes) {
            x = x * 1664525u + 1013904223u;
            // Mostly the bytes that start commands, so that many of them are well formed.
            static const uint8_t starts[] = {0xF5, 0x01, 0xC0, 0x02, 0x17, 0x08, 0x0D};
            // x >> 29 is below 3 for three of its eight values, so about 3 bytes in 8 are command
            // start bytes.
            b = (x >> 29) < 3 ? starts[(x >> 8) % 7] : uint8_t(x >> 16);
        }
        cmds.clear();
        p.feed(bytes, sizeof bytes, cmds);
        for (const auto& c : cmds) m.apply(c);
        m.tick(round * 0.0125, {-90.0 + (round % 40), round % 64}, nullptr);
        most = std::max(most, m.reports().size());
        for (const auto& item : m.reports()) ASSERT_LE(item.size() * 4, 492u);
    }
    // Nothing drains the queue in this test, yet it may grow to 4096 plus 400 items and no
    // further.
    EXPECT_LE(most, 4096u + 400u);
    const auto& s = m.state();
    EXPECT_GE(s.frequency, 100'000);
    EXPECT_LE(s.frequency, 2'000'000'000);
    EXPECT_GE(s.resolutionIndex, 0);
    EXPECT_LT(s.resolutionIndex, int(kResolutionCodes.size()));
    EXPECT_LT(s.bandwidthCode, bandwidthCodeCount(s.demod));
}

}  // namespace
}  // namespace kv::sim
