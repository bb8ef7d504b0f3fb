/*
 * Checks FrameBuilder, which fills one frame body of proto::kBodySize bytes from a report queue
 * plus 1024 audio samples, 1024 spectrum heights and a status word, and checks the nine-bit
 * spectrum packing it uses. The body's first word is a header: its low byte counts report words
 * and the bits from 8 up hold the block number. test::ReportReader reads bodies back into blocks,
 * and acknowledging a block's number frees the builder to send further queued items. Builder
 * options set the words per frame, the number of frames before an unacknowledged block is resent,
 * and the number used before the first.
 */
#include "sim/frame_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "report_reader.h"

namespace kv::sim {
namespace {

using test::ReportReader;

struct Frames {
    std::vector<int16_t> audio = std::vector<int16_t>(1024, 0);
    std::vector<uint16_t> heights = std::vector<uint16_t>(1024, 0);
    std::vector<uint8_t> body = std::vector<uint8_t>(proto::kBodySize);
    // The low byte is the frame's count of report words, zero when no report is sent.
    uint32_t header() const { return proto::readLe32(body.data()); }
    void build(FrameBuilder& b, std::deque<ReportItem>& q, uint32_t status = 0) {
        b.build(q, audio.data(), heights.data(), status, body.data());
    }
};

TEST(SpectrumPacking, RoundTripsAndPacksFromTheLeastSignificantBit) {
    std::vector<uint16_t> h(1024), back(1024);
    std::mt19937 rng(7);
    // Heights up to 320 fit in the nine bits packed per height.
    for (auto& v : h) v = uint16_t(rng() % 321);
    h[0] = 0x1FF;  // all nine bits: the first word's bits 0-8
    h[3] = 0x155;  // bits 27..35: crosses from word 0 into word 1
    std::vector<uint8_t> packed(proto::kSpectrumPackedSize);
    packSpectrum(h.data(), packed.data());
    // Height 3 starts at bit 3 × 9 = 27. Its low five bits, 0x15, are the top of word 0, and its
    // high four bits, 0xA, are the bottom of word 1.
    EXPECT_EQ(proto::readLe32(packed.data()) & 0x1FF, 0x1FFu);
    EXPECT_EQ(proto::readLe32(packed.data()) >> 27, 0x155u & 0x1F);
    EXPECT_EQ(proto::readLe32(packed.data() + 4) & 0xF, 0x155u >> 5);
    unpackSpectrum(packed.data(), back.data());
    EXPECT_EQ(back, h);
}

TEST(FrameBuilder, PutsAudioSpectrumAndStatusWhereTheInterfaceReadsThem) {
    FrameBuilder b;
    Frames f;
    std::deque<ReportItem> q;
    f.audio[0] = -2;
    f.audio[1023] = 0x1234;
    f.heights[1023] = 320;
    f.build(b, q, 0x80000123u);
    EXPECT_EQ(f.header(), 0u) << "no report: the header word says no words";
    // -2 is written FE FF, and the last sample's 0x1234 ends at byte 2047, so samples are 16-bit
    // little-endian from kAudioOffset.
    EXPECT_EQ(f.body[proto::kAudioOffset], 0xFE);
    EXPECT_EQ(f.body[proto::kAudioOffset + 1], 0xFF);
    EXPECT_EQ(f.body[proto::kAudioOffset + 2047], 0x12);
    EXPECT_EQ(proto::readLe32(f.body.data() + proto::kSpectrumStatusOffset), 0x80000123u);
    std::vector<uint16_t> h(1024);
    unpackSpectrum(f.body.data() + proto::kSpectrumOffset, h.data());
    EXPECT_EQ(h[1023], 320);
}

TEST(FrameBuilder, SplitsLongBlocksOverTwoFramesAndKeepsBlocksWithinLimits) {
    // Blocks of every size from one small item to more than one block's worth.
    for (int words : {1, 2, 10, 61, 62, 63, 100, 123, 200, 400}) {
        // A limit of 62 words per frame forces any longer block into two frames. Resending is put
        // off by 1000 frames so that only the splitting is seen.
        FrameBuilder b({.maxWordsPerFrame = 62, .resendAfterFrames = 1000});
        Frames f;
        ReportReader reader;
        std::deque<ReportItem> q;
        // One-value parameter items take two words each and the selection item one, so `words` is
        // the exact word count: 63 = 31 × 2 + 1.
        for (int i = 0; i < words / 2; ++i) q.push_back(parameterItem(3, 0, {uint32_t(i)}));
        if (words % 2) q.push_back(selectionItem(1, 0));  // an item word alone
        size_t queued = q.size();
        size_t received = 0;
        for (int frame = 0; frame < 200 && received < queued; ++frame) {
            f.build(b, q);
            uint32_t h = f.header();
            uint32_t n = h & 0xFF;
            if (n) {
                ASSERT_LE(n, 124u);
                // Only a block's first frame lacks the continuation bit. Its second word is the
                // block's length in bytes, between 8 and 496, and that frame stays within the
                // 62-word limit.
                if (!(h & proto::kContinuationBit)) {
                    uint32_t len = proto::readLe32(f.body.data() + 4);
                    EXPECT_GE(len, 8u);
                    EXPECT_LE(len, 496u);
                    EXPECT_LE(n, 62u);
                }
            }
            if (auto blk = reader.frame(f.body.data())) {
                EXPECT_FALSE(blk->overran);
                received += blk->items.size();
                // Acknowledging each block lets the builder take the next items from the queue.
                b.acknowledge(blk->number);
            }
        }
        EXPECT_EQ(received, queued) << words << " words";
    }
}

TEST(FrameBuilder, NumbersNeverRepeatThePreviousAndWrapToOne) {
    // Resending after two frames, with every third block left unacknowledged, makes resends
    // happen.
    FrameBuilder b({.maxWordsPerFrame = 124, .resendAfterFrames = 2});
    Frames f;
    std::deque<ReportItem> q;
    uint32_t previous = 0;
    std::vector<uint32_t> seen;
    // Acknowledge some blocks, leave others to be resent.
    for (int i = 0; i < 60; ++i) {
        if (q.empty()) q.push_back(parameterItem(3, 0, {uint32_t(i)}));
        f.build(b, q);
        uint32_t h = f.header();
        if ((h & 0xFF) == 0) continue;
        // The number sits above the header's low byte. It must never be zero and never equal the
        // number before it, resends included.
        uint32_t r = (h >> 8) & proto::kReportNumberMask;
        EXPECT_NE(r, 0u);
        EXPECT_NE(r, previous);
        previous = r;
        seen.push_back(r);
        if (i % 3 != 0) b.acknowledge(r);
    }
    EXPECT_GT(b.resends(), 0u);
    EXPECT_GE(seen.size(), 15u);

    // At the top of the number range the next number after 2^23-1 is 1.
    FrameBuilder top({.numberBefore = kMaxReportNumber - 1});
    std::deque<ReportItem> one;
    Frames g;
    std::vector<uint32_t> numbers;
    // Each block is acknowledged at once, so the three numbers come from three fresh blocks:
    // 2^23-1, then 1 and 2, with zero never used.
    for (uint32_t i = 0; i < 3; ++i) {
        one.push_back(parameterItem(3, 0, {i}));
        g.build(top, one);
        numbers.push_back((g.header() >> 8) & proto::kReportNumberMask);
        top.acknowledge(numbers.back());
    }
    EXPECT_EQ(numbers, (std::vector<uint32_t>{kMaxReportNumber, 1, 2}));
}

TEST(FrameBuilder, ResendsAnUnacknowledgedBlockUnderANewNumberWithTheSameItems) {
    FrameBuilder b({.maxWordsPerFrame = 124, .resendAfterFrames = 3});
    Frames f;
    ReportReader reader;
    // This item stays unacknowledged to provoke a resend.
    std::deque<ReportItem> q{parameterItem(0, 0, {70'000'000, 1, 2})};
    f.build(b, q);
    auto first = reader.frame(f.body.data());
    ASSERT_TRUE(first);
    // No acknowledgement: three quiet frames, then the same items again under another number.
    q.push_back(parameterItem(3, 0, {5}));
    std::optional<test::Block> again;
    // Up to five frames are built, and the resend due after three quiet ones must come among them.
    for (int i = 0; i < 5 && !again; ++i) {
        f.build(b, q);
        again = reader.frame(f.body.data());
    }
    ASSERT_TRUE(again);
    EXPECT_NE(again->number, first->number);
    EXPECT_EQ(again->items, first->items);
    EXPECT_EQ(q.size(), 1u) << "newer items wait until the block is acknowledged";
    b.acknowledge(first->number);  // a late acknowledgement of the old number changes nothing
    EXPECT_TRUE(b.inFlight());
    b.acknowledge(again->number);
    EXPECT_FALSE(b.inFlight());
    f.build(b, q);
    auto next = reader.frame(f.body.data());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->items.front(), parameterItem(3, 0, {5}));
}

TEST(FrameBuilder, FaultBlocksAreTheRepeatedNumberAndTheOverrunningReport) {
    FrameBuilder b;
    Frames f;
    ReportReader reader;
    std::deque<ReportItem> q{parameterItem(3, 0, {5})};
    f.build(b, q);
    auto blk = reader.frame(f.body.data());
    ASSERT_TRUE(blk);
    b.acknowledge(blk->number);
    // The next block reuses the acknowledged number, which the reader must reject.
    b.injectRepeatedNumber();
    f.build(b, q);
    EXPECT_EQ((f.header() >> 8) & proto::kReportNumberMask, blk->number);
    EXPECT_FALSE(reader.frame(f.body.data())) << "the interface drops the repeated number";
    // The next block declares a length shorter than the words it carries, which the reader flags
    // as overran.
    b.injectTruncatedItem();
    f.build(b, q);
    uint32_t h = f.header();
    uint32_t len = proto::readLe32(f.body.data() + 4);
    EXPECT_GT((h & 0xFF) * 4, len) << "more words in the frame than the block's length";
    auto bad = reader.frame(f.body.data());
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->overran);
}

}  // namespace
}  // namespace kv::sim
