// The frame handler: link quality, body length thresholds, report block checks and reassembly,
// acknowledgement, display wake-up, failures, bounds of the item walk and re-entry from the message box.
#include <gtest/gtest.h>

#include <stdexcept>

#include "state/link_quality.h"
#include "state_rig.h"

namespace kv::test {
namespace {

// The acknowledgement is 0x0D, 0x00 and then the low three bytes of the report number, least
// significant first, so 0x123456 gives 0D 00 56 34 12. Bits above the 24th are dropped.
Bytes ackFor(uint32_t r) { return {0x0D, 0x00, uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16)}; }

// ---- link quality ----

struct QualityCase {
    const char* name;
    std::vector<uint16_t> seqs;
    QString text;
};

// Each case gets a fresh Rig, so no window carries over from the case before. The frames carry
// four zero bytes and a length of 0, so only the link quality path runs and nothing is
// acknowledged.
TEST(StateLinkQuality, WindowFigures) {
    // Counts from `from` to `to` by `step`, pushing each number `repeat` times. range(2, 80, 2)
    // gives 40 numbers against a window of 80, which shows as 50%.
    auto range = [](int from, int to, int step, int repeat = 1) {
        std::vector<uint16_t> s;
        for (int i = from; i <= to; i += step)
            for (int k = 0; k < repeat; ++k) s.push_back(uint16_t(i));
        return s;
    };
    const QualityCase cases[] = {
        {"first frame at 80 closes a window of one frame", {80}, "1%"},
        {"every number once", range(1, 80, 1), "100%"},
        {"every second number", range(2, 80, 2), "50%"},
        {"duplicated frames are capped", range(1, 80, 1, 2), "100%"},
        {"signed wrap from 32767 to -32768", {32767, 0x8000}, "0%"},
    };
    for (const auto& c : cases) {
        Rig rig;
        // The sequence number is the second argument, and the zero length keeps the frame out of
        // the report walk.
        for (uint16_t s : c.seqs) rig.dispatcher->handleFrame(Bytes(4).data(), s, 0);
        EXPECT_EQ(rig.model.LWiFi.Text, c.text) << c.name;
        // A single window never makes the link ready, because readiness needs more good windows
        // than one, as the next test shows.
        EXPECT_EQ(rig.model.L_WLAN.Text, "WiFi not stable!") << c.name;
        EXPECT_EQ(rig.model.C_WLAN.Fill, colour::Red) << c.name;
        EXPECT_TRUE(rig.acks.empty()) << c.name;
    }
}

TEST(StateLinkQuality, ReadyNeedsElevenGoodWindowsAndOneBadTakesItAway) {
    Rig rig;
    uint16_t s = 0;
    // Each call advances the shared counter `s` by `step` per frame across eighty numbers. So
    // window(1) sends 80 consecutive numbers and window(20) sends 4 frames, and 4 of 80 is 5%.
    auto window = [&](int step) {
        for (int i = 0; i < 80; i += step) {
            s = uint16_t(s + step);
            rig.dispatcher->handleFrame(Bytes(4).data(), s, 0);
        }
    };
    // Ten full windows still leave the link "not stable"; the eleventh switches it to ready.
    for (int w = 0; w < 10; ++w) window(1);
    EXPECT_EQ(rig.model.L_WLAN.Text, "WiFi not stable!");
    window(1);
    EXPECT_EQ(rig.model.L_WLAN.Text, "WiFi ready!");
    EXPECT_EQ(rig.model.C_WLAN.Fill, colour::Green);
    // After eleven good windows the counter reads 10 and stays there, as the next window shows.
    EXPECT_EQ(rig.dispatcher->linkQuality().goodWindows(), 10);
    window(1);  // held at ten
    EXPECT_EQ(rig.dispatcher->linkQuality().goodWindows(), 10);
    window(20);  // 4 frames for 80 numbers: 5 %
    EXPECT_EQ(rig.model.LWiFi.Text, "5%");
    EXPECT_EQ(rig.model.L_WLAN.Text, "WiFi not stable!");
    EXPECT_EQ(rig.model.C_WLAN.Fill, colour::Red);
    // One poor window drops the counter straight to zero rather than lowering it by one.
    EXPECT_EQ(rig.dispatcher->linkQuality().goodWindows(), 0);
}

// ---- body length thresholds and the recorder ----

TEST(StateFrameDispatcher, BodyLengthThresholds) {
    struct Case {
        uint16_t length;
        bool acked;
        int audio;
        int spectra;
    };
    // A length of 0 is not acknowledged, and 16 and up are. At 635 there is still no audio, while
    // at 2544 a frame is recorded and played. Of the lengths tested, only 3700 also yields a
    // spectrum.
    const Case cases[] = {{0, false, 0, 0},   {16, true, 0, 0},   {634, true, 0, 0}, {635, true, 0, 0},
                          {2544, true, 1, 0}, {3699, true, 1, 0}, {3700, true, 1, 1}};
    for (const auto& c : cases) {
        Rig rig;
        // An open audio device with output 2 lets the program play frames itself; output 1 does
        // not, as a later test shows.
        rig.audioOpen = true;
        rig.state.AudioOutput = 2;
        const Words w = block({F5(3), 7});
        // The body is padded to 3700 bytes, so every tested length lies inside the buffer. The
        // dispatcher only sees c.length.
        rig.frame(body(header(w.size(), 1), w, 3700), c.length);
        EXPECT_EQ(!rig.acks.empty(), c.acked) << c.length;
        // Shift is set by report 3 whenever the frame is acknowledged, so the walk and the
        // acknowledgement go together across all thresholds.
        EXPECT_EQ(rig.state.Shift, c.acked ? 7 : 0) << c.length;
        EXPECT_EQ(rig.recorded, c.audio) << c.length;
        EXPECT_EQ(rig.played, c.audio) << c.length;
        EXPECT_EQ(rig.spectra, c.spectra) << c.length;
    }
}

TEST(StateFrameDispatcher, RecorderPlaybackStopsAudioAndSpectrumButNotReports) {
    Rig rig;
    rig.audioOpen = true;
    rig.state.AudioOutput = 2;
    rig.recorderPlaying = true;
    // While the recorder plays back, the audio and spectrum paths are skipped, but the report
    // still sets Shift and is acknowledged.
    rig.send({F5(3), 9});
    EXPECT_EQ(rig.recorded + rig.played + rig.spectra, 0);
    EXPECT_EQ(rig.state.Shift, 9);
    EXPECT_EQ(rig.acks.size(), 1u);
}

TEST(StateFrameDispatcher, WithoutPlaybackTheBarShowsLinkQuality) {
    Rig rig;
    rig.audioOpen = true;
    rig.state.AudioOutput = 1;  // internal loudspeaker: the program does not play
    // A header of 0 is a refused report header, so these frames exercise only audio and link
    // quality.
    for (uint16_t s = 1; s <= 80; ++s) rig.dispatcher->handleFrame(body(0, {}).data(), s, 3700);
    EXPECT_EQ(rig.played, 0);
    EXPECT_EQ(rig.recorded, 80);
    // Three refreshes come out of eighty frames, so the bar is not redrawn on every frame.
    EXPECT_EQ(rig.refreshes, 3);  // frame counter 32 and 64, and 0 when the window closed
    EXPECT_EQ(rig.model.PBWiFi.Value, 100);
}

// ---- report header checks and reassembly ----

TEST(StateFrameDispatcher, RejectedReportHeaders) {
    const Words w = block({F5(3), 5});
    struct Case {
        const char* name;
        uint32_t header;
        size_t length;
    };
    // n is the word count and r the report number. 125 words exceed the 124-word maximum, and 124
    // words cannot fit in a 400-byte body.
    const Case cases[] = {
        {"n = 0", header(0, 7), 3700},
        {"n = 125", header(125, 7), 3700},
        {"r = 0", header(w.size(), 0), 3700},
        {"words past the body", header(124, 7), 400},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.frame(body(c.header, w, c.length));
        EXPECT_TRUE(rig.acks.empty()) << c.name;
        EXPECT_EQ(rig.state.Shift, 0) << c.name;
    }
    // The second block reuses report number 7. It is dropped without being walked or acknowledged
    // again, and it is counted as a repeat.
    Rig rig;  // a repeated report number is not handled twice
    rig.frame(body(header(w.size(), 7), w));
    rig.frame(body(header(3, 7), block({F5(3), 6})));
    EXPECT_EQ(rig.state.Shift, 5);
    EXPECT_EQ(rig.acks, std::vector<Bytes>{ackFor(7)});
    // The link panel counts the acknowledgement and the repeated block.
    EXPECT_EQ(rig.dispatcher->acknowledged(), 1u);
    EXPECT_EQ(rig.dispatcher->reassembly().repeats(), 1u);
}

TEST(StateFrameDispatcher, FullBlockInOneFrameAndAcknowledgementBytes) {
    Rig rig;
    Words items;
    for (int i = 0; i < 61; ++i) items.insert(items.end(), {F5(3), uint32_t(i)});
    // 61 pairs give 122 words; with the empty item that is 123, and the length word makes 124
    // words, or 496 bytes, which is the largest header count accepted.
    items.push_back(0);  // an empty item: 123 item words, 496 bytes with the length word
    const Words w = block(items);
    ASSERT_EQ(w.size(), 124u);
    rig.frame(body(header(124, 0x123456), w));
    EXPECT_EQ(rig.state.Shift, 60);
    EXPECT_EQ(rig.acks, std::vector<Bytes>{(Bytes{0x0D, 0x00, 0x56, 0x34, 0x12})});
}

TEST(StateFrameDispatcher, BlockAcrossTwoFrames) {
    Rig rig;
    Words items;
    for (int i = 0; i < 61; ++i) items.insert(items.end(), {F5(3), uint32_t(i)});
    items.push_back(0);
    const Words w = block(items);
    // The 124-word block is split into 60 words and 64 words. After the first part, 496 − 240 =
    // 256 bytes are still due, which is the 4 * 64 checked next.
    const Words first(w.begin(), w.begin() + 60), rest(w.begin() + 60, w.end());
    rig.frame(body(header(60, 9), first));
    EXPECT_TRUE(rig.acks.empty());
    EXPECT_EQ(rig.dispatcher->reassembly().bytesPending(), 4 * 64);
    // A first part while one is pending is dropped; the pending block still completes.
    rig.frame(body(header(3, 10), block({F5(8), 33})));
    // The third header argument marks a continuation of the pending block with the same report
    // number.
    rig.frame(body(header(64, 9, true), rest));
    EXPECT_EQ(rig.state.Shift, 60);
    EXPECT_EQ(rig.state.DnrLevel, 0);
    // A third part is never accepted.
    rig.frame(body(header(2, 9, true), {F5(3), 1}));
    EXPECT_EQ(rig.state.Shift, 60);
    EXPECT_EQ(rig.acks, std::vector<Bytes>{ackFor(9)});
}

TEST(StateFrameDispatcher, DroppedParts) {
    struct Case {
        const char* name;
        std::vector<Bytes> frames;
    };
    // The first word of a block is its byte length, and it must lie between 8 and 496. In the last
    // case, 14 bytes are announced and 4 arrive, and the continuation then brings 12 bytes where
    // 10 are still due.
    const Case cases[] = {
        {"continuation without a pending block", {body(header(3, 4, true), block({F5(3), 5}))}},
        {"length below 8", {body(header(3, 4), {4, F5(3), 5})}},
        {"length above 496", {body(header(3, 4), {500, F5(3), 5})}},
        {"block longer than two frames",
         {body(header(2, 4), {40, F5(3)}), body(header(2, 4, true), {5, F5(3)}),
          body(header(2, 4, true), {5, 0})}},
        {"length not a whole number of words after the continuation",
         {body(header(1, 4), {14}), body(header(3, 4, true), {F5(3), 5, 0})}},
    };
    for (const auto& c : cases) {
        Rig rig;
        for (const Bytes& f : c.frames) rig.frame(f);
        EXPECT_TRUE(rig.acks.empty()) << c.name;
        EXPECT_EQ(rig.state.Shift, 0) << c.name;
        // A dropped part leaves nothing pending, so the next block starts clean.
        EXPECT_EQ(rig.dispatcher->reassembly().bytesPending(), 0) << c.name;
    }
}

// ---- display event and failures ----

TEST(StateFrameDispatcher, DisplayEventAtMostOncePerFrameAndOnlyForMarks) {
    struct Case {
        const char* name;
        Words items;
        int events;
    };
    // Three marking reports in one block still wake the display once. Report 4 marks its field
    // without waking, and report 0 stays quiet when the frequency it carries equals the stored
    // one.
    const Case cases[] = {
        {"several marking reports", {F5(3), 1, F5(8), 2, F5(1), 3}, 1},
        {"notch width marks without waking", {F5(4), 100}, 0},
        {"reports without marks", {F5(19), 10, F5(46), 2, F5(43), 0x20}, 0},
        {"same frequency as stored", {F5(0), 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.send(c.items);
        EXPECT_EQ(rig.displayEvents, c.events) << c.name;
        EXPECT_EQ(rig.acks.size(), 1u) << c.name;
    }
    Rig rig;
    rig.send({F5(4), 100});
    EXPECT_EQ(rig.model.Marks[tag::ENotchW], 1);
}

TEST(StateFrameDispatcher, FailingHandlerSkipsRestAndAcknowledgement) {
    Rig rig;
    // The grid handler is the one called for report 9.
    rig.onGrid = [] { throw std::runtime_error("grid"); };
    rig.send({F5(3), 5, F5(9), 64, F5(3), 9});
    // The report 3 ahead of the failing report 9 has been applied, while the report 3 after it has
    // not, because a throwing handler ends the walk.
    EXPECT_EQ(rig.state.Shift, 5);
    EXPECT_TRUE(rig.acks.empty());
    EXPECT_EQ(rig.displayEvents, 1);  // report 3 had marked its field
    // The block's report number is recorded even though the block was not acknowledged.
    EXPECT_EQ(rig.dispatcher->reassembly().lastReportNumber(), 1u);
}

TEST(StateFrameDispatcher, FailingHooksOutsideTheWalkAreIgnored) {
    Rig rig;
    rig.onSpectrum = [] { throw std::runtime_error("spectrum"); };
    rig.onAck = [] { throw std::runtime_error("closed"); };
    rig.onMessage = [](const QString&) { throw std::runtime_error("box"); };
    // Report 54 makes the dispatcher show a message, so this one block drives all three throwing
    // hooks.
    rig.send({F5(3), 5, F5(54), 1});
    rig.send({F5(3), 6});
    EXPECT_EQ(rig.state.Shift, 6);
    // The exceptions from the spectrum, acknowledgement and message hooks stay in those hooks:
    // both blocks are still walked, acknowledged and counted.
    EXPECT_EQ(rig.acks.size(), 2u);
    EXPECT_EQ(rig.displayEvents, 2);
    EXPECT_EQ(rig.spectra, 2);
}

// ---- the walk never reads past its block ----

struct CountingPages : DialogPages {
    // Records each page and the number of words handed to showReport, so a walk that passed words
    // from beyond an item would show up here.
    std::vector<std::pair<int, size_t>> calls;
    void showReport(int page, uint8_t, WordView values) override { calls.emplace_back(page, values.size()); }
};

TEST(StateItemWalk, ItemRunningPastTheBlockEndsTheWalk) {
    struct Case {
        const char* name;
        Words tail;  // the last item, with fewer words than it needs
    };
    const Case cases[] = {
        {"report 0 with two of three words", {F5(0), 1000, 2000}},
        {"report 47 with four of five words", {F5(47), 0x41414141, 0x42424242, 0, 0}},
        {"report 49 with one word", {F5(49), 0x41414141}},
        {"report 59 announcing 1000 bytes", {F5(59), 1000, 1, 2}},
        {"report 59 announcing 2^32 - 1 bytes", {F5(59), 0xFFFFFFFF, 1}},
        {"memory page report with three words", {F5(1, 5), 1, 2}},
        {"DAB page report with a huge count", {F5(1, 15), 0xFFFFFFFF, 1}},
        {"report without value word", {F5(60)}},
        {"identification without value word", {0x12}},
    };
    for (const auto& c : cases) {
        Rig rig;
        CountingPages pages;
        rig.dispatcher->setDialogPages(&pages);
        // A big earlier block leaves words behind in the reassembly area.
        Words filler;
        // 120 words of filler leave stale data in the reassembly area. An item that read past its
        // own block would find plausible words there instead of zeros.
        for (int i = 0; i < 60; ++i) filler.insert(filler.end(), {F5(8), 7});
        rig.send(filler);
        // Prepares the picture receiver for 4000 bytes, so any bytes wrongly passed to it would
        // show in received().
        rig.dispatcher->reports().picture().header(4000, 0);
        rig.send(cat({{F5(3), 11}, c.tail}));
        EXPECT_EQ(rig.state.Shift, 11) << c.name;
        EXPECT_EQ(rig.state.Frequency, 0) << c.name;
        EXPECT_EQ(rig.model.LPTY.Text, "") << c.name;
        EXPECT_EQ(rig.model.LRDS.Text, "") << c.name;
        EXPECT_EQ(rig.dispatcher->reports().picture().received(), 0) << c.name;
        EXPECT_TRUE(pages.calls.empty()) << c.name;
        // An item that runs past the block ends the walk, but the block is still acknowledged,
        // which makes two acknowledgements in all.
        EXPECT_EQ(rig.acks.size(), 2u) << c.name;
    }
}

TEST(StateItemWalk, ItemKindsAndWordCounts) {
    struct Case {
        const char* name;
        Words items;
        int16_t shift;  // Shift after the block ends with report 3 = 77 (or stops before it)
    };
    // In most cases the item's last word is 0x33, which is an unknown kind that ends the walk. If
    // the walk took one word too few, it would stop on 0x33 before report 3; if it took one too
    // many, it would swallow report 3. Either way Shift would not be 77. For report 59, a count of
    // 5 bytes rounds up to two words, which with the count word makes three.
    const Case cases[] = {
        {"empty items", {0, 0x55, 0x5A}, 77},
        {"reports without handler use one word", {F5(29), 1, F5(38), 1, F5(60), 1, F5(255), 1}, 77},
        {"unknown kind ends the walk", {0x33}, 0},
        {"knob step, selection, page open and close use no word", {0x02, 0xC0, 0xF6, 0xF7}, 77},
        {"identification uses one word", {0x12, F5(3)}, 77},
        {"report 47 with v = 0 uses one word", {F5(47), 0}, 77},
        {"report 47 with v not 0 uses five", cat({{F5(47)}, textWords("NEWS", 5)}), 77},
        {"report 59 with c = 5 uses three", {F5(59), 5, 0xF5F5F5F5, 0x33}, 77},
        {"page report uses one word", {F5(2, 2), 0x33}, 77},
        {"memory page report uses five", {F5(1, 5), 1, 2, 3, 4, 0x33}, 77},
        {"DAB page report with count 3 uses four", {F5(1, 15), 3, 1, 2, 0x33}, 77},
        {"page without form uses one word", {F5(1, 7), 0x33}, 77},
        {"relay page uses one word", {F5(0, 0x10), 0x33}, 77},
        {"page 0x10 with a fine byte is page 0", {F5(0, 0x10, 1), 0x33}, 77},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.send(cat({c.items, {F5(3), 77}}));
        EXPECT_EQ(rig.state.Shift, c.shift) << c.name;
        EXPECT_EQ(rig.acks.size(), 1u) << c.name;
    }
}

TEST(StateItemWalk, DialogPagesGetTheirWords) {
    Rig rig;
    CountingPages pages;
    rig.dispatcher->setDialogPages(&pages);
    rig.send({F5(1, 2), 9, F5(1, 5), 1, 2, 3, 4, 5, F5(4, 0x1F), 0, F5(1, 15), 3, 1, 2, 3, F5(1, 0x17), 0});
    // Each pair is the page and the number of words passed to showReport, in block order.
    const std::vector<std::pair<int, size_t>> expected{{2, 1}, {5, 5}, {15, 1}, {15, 4}, {7, 1}};
    EXPECT_EQ(pages.calls, expected);
}

TEST(StateItemWalk, SetupAudioOutputReportRestylesTheBar) {
    Rig rig;
    struct SetAudio : DialogPages {
        TReceiverState* s;
        // Sets the audio output from the report's first value. This is what lets the dispatcher
        // restyle the bar within the same frame.
        void showReport(int, uint8_t, WordView v) override { s->AudioOutput = uint8_t(v[0]); }
    } pages;
    pages.s = &rig.state;
    rig.dispatcher->setDialogPages(&pages);
    rig.audioOpen = true;
    rig.send({F5(9, 1), 2});
    // Output 2 with audio open gives the playback style, and output 1 gives the plain style.
    EXPECT_EQ(rig.model.PBWiFi.Style, "ProgressBar1Style1");
    rig.send({F5(9, 1), 1});
    EXPECT_EQ(rig.model.PBWiFi.Style, "progressbarstyle");
}

TEST(StateItemWalk, LoopAntennaRelay) {
    Rig rig;
    rig.send({F5(0, 0x10), 0x1234});  // antenna off: 0 is relayed
    // With the state report 55 has set, the relayed value is the low byte 0x34 of 0x1234.
    rig.send({F5(55), 0x0500, 0x0100007F, F5(0, 0x10), 0x1234});
    EXPECT_EQ(rig.relays, (std::vector<int>{0, 0x34}));
    EXPECT_EQ(rig.acks.size(), 2u);
    rig.relayFails = true;
    // A failed relay ends the walk: report 3 after it is not applied and the block is not
    // acknowledged.
    rig.send({F5(0, 0x10), 1, F5(3), 5});
    EXPECT_EQ(rig.acks.size(), 2u);
    EXPECT_EQ(rig.state.Shift, 0);
}

TEST(StateItemWalk, PageItemsGoToTheHandler) {
    struct Recorder : PageItemHandler {
        std::vector<std::pair<uint32_t, size_t>> calls;
        int answer = 0;
        // `following` holds the words after the item inside the block. The return value is how
        // many of them the item consumes.
        int handleItem(uint32_t item, WordView following, bool& redraw) override {
            calls.emplace_back(item, following.size());
            redraw = true;
            return uint8_t(item) == 0x12 ? 1 : answer;
        }
    } items;
    Rig rig;
    rig.dispatcher->setPageItemHandler(&items);
    // 0xF6F6 consumes none and sees five words after it. The item ending in 0x12 consumes one
    // word, so 0xABCD is skipped. Report 46 then sets UndoLevel.
    rig.send({0x0000F6F6, 0x12345612, 0xABCD, 0x000100C0, F5(46), 1});
    const std::vector<std::pair<uint32_t, size_t>> expected{
        {0x0000F6F6, 5}, {0x12345612, 4}, {0x000100C0, 2}};
    EXPECT_EQ(items.calls, expected);
    EXPECT_EQ(rig.state.UndoLevel, 1);
    // All three items asked for a redraw, yet the display is woken only once.
    EXPECT_EQ(rig.displayEvents, 1);
    // Asking for more words than remain ends the walk before report 46, but the block is still
    // acknowledged.
    items.answer = 50;  // more words than there are: the walk ends
    rig.send({0x02, F5(46), 2});
    EXPECT_EQ(rig.state.UndoLevel, 1);
    EXPECT_EQ(rig.acks.size(), 2u);
    // kFailed ends the walk and also withholds the acknowledgement.
    items.answer = PageItemHandler::kFailed;
    rig.send({0x02, F5(46), 3});
    EXPECT_EQ(rig.state.UndoLevel, 1);
    EXPECT_EQ(rig.acks.size(), 2u);
}

TEST(StateItemWalk, PartOfAWordAtTheBlockEndIsNoItem) {
    struct Steps : PageItemHandler {
        int calls = 0;
        int handleItem(uint32_t, WordView, bool&) override { return ++calls, 0; }
    } steps;
    Rig rig;
    rig.dispatcher->setPageItemHandler(&steps);
    // 14 bytes: the length word, report 3 with its value, and two bytes of a knob step item.
    rig.frame(body(header(4, 1), {14, F5(3), 11, 0x02}));
    EXPECT_EQ(rig.state.Shift, 11);
    EXPECT_EQ(steps.calls, 0);
    EXPECT_EQ(rig.acks.size(), 1u);
}

// ---- the message box and re-entry ----

TEST(StateFrameDispatcher, MessageBoxReenteringTheHandlerLeavesTheBlockWhole) {
    Rig rig;
    int nested = 0;
    // This message hook delivers new frames from inside the handler, the way they would arrive
    // while a message box is open.
    rig.onMessage = [&](const QString&) {
        if (nested++ == 0) {
            // The whole block is walked and acknowledged before the box opens.
            EXPECT_EQ(rig.state.Shift, 111);
            EXPECT_EQ(rig.state.DnrLevel, 1);
            EXPECT_EQ(rig.acks.size(), 1u);
            // Frames keep arriving while the box is open: a block split over two frames and a
            // second message.
            const Words w = block({F5(3), 222, F5(54), 0, F5(8), 4});
            // The nested block has seven words, including its length word, and is split after the
            // third. It also carries report 54 with 0, which triggers the second message while
            // `nested` is already 1, so the re-entry happens only once.
            rig.frame(body(header(3, 50), Words(w.begin(), w.begin() + 3)));
            rig.frame(body(header(4, 50, true), Words(w.begin() + 3, w.end())));
        }
    };
    // Report 54 with the value 1 gives "Options NOT set!", and report 24 sets TxFrequency.
    rig.send({F5(54), 1, F5(3), 111, F5(24), 5, F5(8), 1});
    EXPECT_EQ(rig.messages, (std::vector<QString>{"Options NOT set!", "Options set successfully!"}));
    EXPECT_EQ(rig.state.Shift, 222);  // the older block did not overwrite the newer value afterwards
    EXPECT_EQ(rig.state.DnrLevel, 4);
    EXPECT_EQ(rig.state.TxFrequency, 5);
    // The outer block is acknowledged before the nested one, which matches the check made inside
    // the hook.
    EXPECT_EQ(rig.acks, (std::vector<Bytes>{ackFor(1), ackFor(50)}));
}

}  // namespace
}  // namespace kv::test
