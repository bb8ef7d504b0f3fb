// The frame cutter over chunked streams, garbage, bad headers, update replies and a lagging consumer.
#include "link/frame_cutter.h"

#include <gtest/gtest.h>

#include <random>

#include "support/link_fakes.h"

namespace kv {
namespace {

using test::append;
using test::makeFrame;
using test::makeReply;

struct Cutter {
    test::RecordingHooks hooks;
    LinkStats stats;
    FrameCutter cutter{hooks, stats};
    InputBuffer in;
    Cutter() {
        hooks.release = [this](int s) { cutter.releaseSlot(s); };
    }
    void feed(const std::vector<uint8_t>& bytes) {
        in.append(bytes.data(), bytes.size());
        cutter.feed(in);
    }
    std::vector<uint16_t> tags() {
        std::vector<uint16_t> t;
        for (const auto& f : hooks.frames()) t.push_back(f.tag);
        return t;
    }
};

std::vector<uint8_t> framesStream(uint32_t firstTag, int count) {
    std::vector<uint8_t> s;
    for (int i = 0; i < count; ++i) append(s, makeFrame(firstTag + static_cast<uint32_t>(i)));
    return s;
}

// Every chunking delivers every frame whole, in order, in consecutive slots, and never earlier than its
// last byte: after each piece exactly floor(delivered / 3712) frames have been handed on.
TEST(FrameCutter, EveryChunkingDeliversWholeFramesInOrder) {
    const size_t frameSize = proto::kFrameLength;
    const std::vector<size_t> pieces = {1,  2,   3,    4,    5,    7,    8,    11,   12,
                                        13, 100, 1001, 3700, 3711, 3712, 3713, 5000, 3 * 3712};
    const std::vector<uint8_t> stream = framesStream(100, 3);
    for (size_t piece : pieces) {
        SCOPED_TRACE(piece);
        Cutter c;
        for (size_t at = 0; at < stream.size(); at += piece) {
            const size_t n = std::min(piece, stream.size() - at);
            c.feed(std::vector<uint8_t>(stream.begin() + at, stream.begin() + at + n));
            ASSERT_EQ(c.hooks.frames().size(), (at + n) / frameSize);
        }
        const auto frames = c.hooks.frames();
        ASSERT_EQ(frames.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(frames[i].slot, i);
            EXPECT_EQ(frames[i].tag, 100 + i);
            EXPECT_EQ(frames[i].length, proto::kBodySize);
            EXPECT_EQ(frames[i].packed, uint32_t(100 + i) << 16 | 3700u);
            EXPECT_TRUE(frames[i].bodyIntact);
        }
        EXPECT_EQ(c.in.size(), 0u);
        EXPECT_EQ(c.cutter.resyncs(), 0u);
    }
}

TEST(FrameCutter, RandomChunkingOverManyFramesWrapsTheSlots) {
    std::mt19937 rng(7);
    const std::vector<uint8_t> stream = framesStream(65530, 70);  // tags cross 65535
    Cutter c;
    for (size_t at = 0; at < stream.size();) {
        const size_t n =
            std::min<size_t>(std::uniform_int_distribution<size_t>(1, 9000)(rng), stream.size() - at);
        c.feed(std::vector<uint8_t>(stream.begin() + at, stream.begin() + at + n));
        at += n;
    }
    const auto frames = c.hooks.frames();
    ASSERT_EQ(frames.size(), 70u);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].slot, static_cast<int>(i % 32));
        EXPECT_EQ(frames[i].tag, static_cast<uint16_t>(65530 + i));  // only the low 16 bits
        EXPECT_TRUE(frames[i].bodyIntact);
    }
    EXPECT_EQ(c.cutter.slotIndex(), 70 % 32);
}

TEST(FrameCutter, HeaderInPiecesWaitsForTheTagWord) {
    Cutter c;
    const auto frame = makeFrame(5);
    c.feed(std::vector<uint8_t>(frame.begin(), frame.begin() + 8));  // length and check only
    EXPECT_FALSE(c.cutter.bodyInProgress());
    EXPECT_EQ(c.in.size(), 8u);  // kept, not consumed
    c.feed(std::vector<uint8_t>(frame.begin() + 8, frame.end()));
    ASSERT_EQ(c.hooks.frames().size(), 1u);
    EXPECT_EQ(c.hooks.frames()[0].tag, 5);
    EXPECT_TRUE(c.hooks.frames()[0].bodyIntact);
}

// Garbage before and between frames: the cutter finds the next valid header wherever it starts and
// takes that frame whole. The bad-header cases name what a lying header looks like.
TEST(FrameCutter, FindsTheNextFrameAfterGarbageOrABadHeader) {
    struct Case {
        const char* name;
        std::vector<uint8_t> junk;
    };
    std::vector<uint8_t> partialPattern = {0x80, 0x0E, 0x00, 0x00, 0x7F, 0xF1};  // header start, cut short
    std::vector<uint8_t> wrongCheck = makeFrame(9, 3712, 3712);  // word 1 = 3712, not its complement
    std::vector<uint8_t> hugeLength = makeFrame(9, 0xFFFFFFF0u, ~0xFFFFFFF0u);  // lies about its length
    std::vector<uint8_t> shortLength = makeFrame(9, 16, ~16u);
    std::vector<uint8_t> replyWhileHidden = makeReply(85);  // not a reply: the update dialog is hidden
    const std::vector<Case> cases = {
        {"one byte", {0xAA}},
        {"three bytes", {1, 2, 3}},
        {"one word", {0, 0, 0, 0}},
        {"thirteen bytes", std::vector<uint8_t>(13, 0x80)},
        {"header start cut short", partialPattern},
        {"wrong check word", wrongCheck},
        {"huge length", hugeLength},
        {"short length", shortLength},
        {"8-byte message with the update dialog hidden", replyWhileHidden},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (size_t piece : {size_t(1), size_t(5), size_t(64), size_t(100000)}) {
            SCOPED_TRACE(piece);
            Cutter c;
            std::vector<uint8_t> stream = makeFrame(1);
            append(stream, k.junk);
            append(stream, makeFrame(2));
            append(stream, makeFrame(3));
            for (size_t at = 0; at < stream.size(); at += piece)
                c.feed(std::vector<uint8_t>(stream.begin() + at,
                                            stream.begin() + std::min(stream.size(), at + piece)));
            EXPECT_EQ(c.tags(), (std::vector<uint16_t>{1, 2, 3}));
            for (const auto& f : c.hooks.frames()) EXPECT_TRUE(f.bodyIntact);
            EXPECT_GE(c.cutter.resyncs(), 1u);
            EXPECT_TRUE(c.hooks.replies().empty());
            // Exactly the junk was skipped, and no frame number is missing.
            EXPECT_EQ(c.stats.skipped(), k.junk.size());
            EXPECT_EQ(c.stats.frames(), 3u);
            EXPECT_EQ(c.stats.lost(), 0u);
        }
    }
}

TEST(FrameCutter, GarbageFloodKeepsTheBufferSmallAndPostsNothing) {
    Cutter c;
    std::mt19937 rng(3);
    std::vector<uint8_t> junk(64 * 1024);
    for (int round = 0; round < 32; ++round) {
        for (auto& b : junk) b = static_cast<uint8_t>(rng());
        c.feed(junk);
        EXPECT_LT(c.in.size(), 8u);
    }
    EXPECT_TRUE(c.hooks.frames().empty());
    c.feed(makeFrame(77));
    c.feed(makeFrame(78));
    EXPECT_EQ(c.tags(), (std::vector<uint16_t>{77, 78}));
    EXPECT_EQ(c.stats.skipped(), 32u * junk.size());
}

TEST(FrameCutter, UpdateRepliesWhileTheDialogIsVisible) {
    Cutter c;
    c.hooks.dialogVisible = true;
    c.feed(makeFrame(1));
    EXPECT_TRUE(c.cutter.framesFlowing());

    // Replies in one buffer are handed on in order; a reply stops the frames-flowing state.
    std::vector<uint8_t> replies = makeReply(85);
    append(replies, makeReply(0));
    c.feed(replies);
    EXPECT_EQ(c.hooks.replies(), (std::vector<uint32_t>{85, 0}));
    EXPECT_FALSE(c.cutter.framesFlowing());

    // A frame after a reply is still cut.
    c.feed(makeFrame(2));
    EXPECT_EQ(c.tags(), (std::vector<uint16_t>{1, 2}));

    // Low byte 15: streaming resumes and whatever followed in the same buffer is discarded.
    std::vector<uint8_t> last = makeReply(0x10F);
    append(last, makeFrame(3));
    c.feed(last);
    EXPECT_EQ(c.hooks.replies().back(), 0x10Fu);
    EXPECT_TRUE(c.cutter.framesFlowing());
    EXPECT_EQ(c.in.size(), 0u);
    EXPECT_EQ(c.tags(), (std::vector<uint16_t>{1, 2}));
    c.feed(makeFrame(4));
    EXPECT_EQ(c.tags(), (std::vector<uint16_t>{1, 2, 4}));
}

// A consumer that lags: held slots are never overwritten; frames that find the next slot held are dropped.
TEST(FrameCutter, HeldSlotIsNeverOverwritten) {
    Cutter c;
    c.hooks.holdSlots = true;
    c.feed(framesStream(0, 33));
    auto frames = c.hooks.frames();
    ASSERT_EQ(frames.size(), 32u);
    EXPECT_EQ(c.cutter.framesDropped(), 1u);
    EXPECT_EQ(c.cutter.slotIndex(), 0);
    EXPECT_TRUE(c.cutter.framesFlowing());

    c.cutter.releaseSlot(0);
    c.feed(makeFrame(40));
    frames = c.hooks.frames();
    ASSERT_EQ(frames.size(), 33u);
    EXPECT_EQ(frames.back().slot, 0);
    EXPECT_EQ(frames.back().tag, 40);
    EXPECT_TRUE(frames.back().bodyIntact);
    EXPECT_EQ(c.cutter.framesDropped(), 1u);
}

TEST(FrameCutter, NewConnectionExpectsAHeader) {
    Cutter c;
    const auto frame = makeFrame(1);
    c.feed(std::vector<uint8_t>(frame.begin(), frame.begin() + 2000));
    EXPECT_TRUE(c.cutter.bodyInProgress());
    c.cutter.resetStream();
    c.in.clear();
    c.feed(makeFrame(2));
    EXPECT_EQ(c.tags(), (std::vector<uint16_t>{2}));
    EXPECT_TRUE(c.hooks.frames()[0].bodyIntact);
}

}  // namespace
}  // namespace kv
