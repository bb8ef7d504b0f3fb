/*
 * Drives PlaybackRing by hand against RecordingOut, a card that only logs what reaches it, so
 * every ring state can be reached without any timing. Tests call onOpen, onDone and onClose
 * directly in place of the card's notifications, feed numbered blocks through playBlock, and read
 * the ring's indices, queue count, buffer flags and underrun count. A parameterised table replays
 * sequences of blocks and returned buffers; the other tests cover the order of queued buffers, the
 * fill display, the volume mapping, what reaches the card while closed, and reopening.
 */
#include "audio/playback_ring.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace kv {
namespace {

// A card that only remembers what it was handed.
class RecordingOut : public AudioOut {
  public:
    AudioOpenResult open(AudioNotify) override { return AudioOpenResult::NoError; }
    bool isOpen() const override { return true; }
    void write(int buffer, const uint8_t* data, size_t bytes) override {
        writes.push_back(buffer);
        // A write of any size other than one buffer is logged as 0xFF, so it cannot pass for a
        // block's number.
        firstByte.push_back(bytes == PlaybackRing::kBufferBytes ? data[0] : 0xFF);
    }
    void setVolume(uint32_t v) override { volumes.push_back(v); }
    void pause() override { ++pauses; }
    void restart() override { ++restarts; }
    void reset() override {}
    void close() override {}

    std::vector<int> writes;
    std::vector<uint8_t> firstByte;
    std::vector<uint32_t> volumes;
    int pauses = 0, restarts = 0;
};

struct RingFixture : ::testing::Test {
    RecordingOut out;
    PlaybackRing ring{out};
    uint8_t next = 0;  // each block starts with its own number, so the card's bytes tell blocks apart

    void blocks(int n) {
        for (int i = 0; i < n; ++i) {
            std::array<uint8_t, PlaybackRing::kBufferBytes> b{};
            // The whole block carries its number, which wraps after 255.
            b.fill(next++);
            ring.playBlock(b.data());
        }
    }
    void done(int first, int last) {
        // Returns buffers first..last inclusive and in that order, as the card would.
        for (int i = first; i <= last; ++i) ring.onDone(i);
    }
};

// Ring states after sequences of blocks (B n) and returned buffers (D first..last).
struct Step {
    char op;
    int a, b;
};
struct RingCase {
    const char* name;
    std::vector<Step> steps;
    // Expected fill index, play index, buffers still with the card, whether the ring is playing,
    // and total writes to the card.
    int fill, play, queued;
    bool playing;
    size_t writes;
    uint64_t underruns = 0;  // times queueing stopped for want of buffers at the card
};

class RingSequence : public RingFixture, public ::testing::WithParamInterface<RingCase> {};

TEST_P(RingSequence, EndsInExpectedState) {
    const RingCase& c = GetParam();
    ring.onOpen();
    for (const Step& s : c.steps) {
        if (s.op == 'B') blocks(s.a);
        if (s.op == 'D') done(s.a, s.b);
    }
    EXPECT_EQ(ring.fillIndex(), c.fill);
    EXPECT_EQ(ring.playIndex(), c.play);
    EXPECT_EQ(ring.queued(), c.queued);
    EXPECT_EQ(ring.playing(), c.playing);
    EXPECT_EQ(out.writes.size(), c.writes);
    EXPECT_EQ(ring.underruns(), c.underruns);
}

// Reading the cases: the first 63 blocks only fill and the 64th queues all 64 buffers at once;
// with 61 returned the 3 left still play, while with 62 returned the last 2 stop queueing and
// count one underrun. In refillBlockedByQueuedBuffers 70 blocks refill buffers 0..61, fill stops
// at 62 behind the two still queued, and the rest are dropped. A repeated onDone(0) counts once,
// and -1 and 64 are ignored, leaving 63 queued.
INSTANTIATE_TEST_SUITE_P(
    Ring, RingSequence,
    ::testing::Values(
        RingCase{"first63OnlyFill", {{'B', 63, 0}}, 63, 0, 0, false, 0},
        RingCase{"block64QueuesWholeRing", {{'B', 64, 0}}, 0, 0, 64, true, 64},
        RingCase{"block65DroppedWhileAllQueued", {{'B', 65, 0}}, 0, 0, 64, true, 64},
        RingCase{"steadyStateRefillsAndQueues", {{'B', 64, 0}, {'D', 0, 4}, {'B', 5, 0}}, 5, 5, 64, true, 69},
        RingCase{"threeLeftStillPlays", {{'B', 64, 0}, {'D', 0, 60}}, 0, 0, 3, true, 64},
        RingCase{"twoLeftStopsQueueing", {{'B', 64, 0}, {'D', 0, 61}, {'B', 10, 0}}, 10, 0, 2, false, 64, 1},
        // The two buffers still with the card hold up the refill; once back, the ring fills and restarts.
        RingCase{"refillBlockedByQueuedBuffers",
                 {{'B', 64, 0}, {'D', 0, 61}, {'B', 70, 0}},
                 62,
                 0,
                 2,
                 false,
                 64,
                 1},
        RingCase{"underrunResumesAfterFullRing",
                 {{'B', 64, 0}, {'D', 0, 61}, {'B', 62, 0}, {'D', 62, 63}, {'B', 2, 0}},
                 0,
                 0,
                 64,
                 true,
                 128,
                 1},
        RingCase{"strayAndRepeatedDoneIgnored",
                 {{'B', 64, 0}, {'D', 0, 0}, {'D', 0, 0}, {'D', -1, -1}, {'D', 64, 64}},
                 0,
                 0,
                 63,
                 true,
                 64}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RingFixture, QueuesBuffersInRingOrderWithTheirBlocks) {
    ring.onOpen();
    blocks(64);
    ASSERT_EQ(out.writes.size(), 64u);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(out.writes[i], i);
        EXPECT_EQ(out.firstByte[i], i);
        // A queued buffer is both prepared and in the card's queue; once returned, kInQueue gives
        // way to kDone.
        EXPECT_EQ(ring.flags(i), PlaybackRing::kPrepared | PlaybackRing::kInQueue);
    }
    blocks(1);  // dropped: every buffer is with the card
    ring.onDone(0);
    EXPECT_EQ(ring.flags(0), PlaybackRing::kPrepared | PlaybackRing::kDone);
    blocks(1);  // block 65 refills buffer 0
    ASSERT_EQ(out.writes.size(), 65u);
    EXPECT_EQ(out.writes.back(), 0);
    // Byte 65, not 64: the block dropped while every buffer was with the card never reaches it.
    EXPECT_EQ(out.firstByte.back(), 65);
}

TEST_F(RingFixture, FillDisplayOncePerRoundWhileHealthyAndOnEveryBufferWhenLow) {
    std::vector<int> shown;
    ring.setFillListener([&](int p) { shown.push_back(p); });
    ring.onOpen();
    blocks(64);
    ring.onDone(0);  // play index 0: shown
    // The display shows queued buffers as a percentage of 64, rounded down: 63 queued gives 98.
    EXPECT_EQ(shown, std::vector<int>{63 * 100 / 64});
    blocks(1);    // play index 1
    done(1, 53);  // 64 -> 11 queued, play index 1: nothing shown
    EXPECT_EQ(shown.size(), 1u);
    done(54, 61);  // 10 ... 3 queued: 9..3 shown, the last ones below ten
    // After done(54) 10 remain and nothing shows; each later return shows, from 9·100/64 = 14 down
    // to 3·100/64 = 4.
    EXPECT_EQ(shown, (std::vector<int>{98, 14, 12, 10, 9, 7, 6, 4}));
    EXPECT_EQ(shown.back(), 3 * 100 / 64);
}

TEST(RingVolume, LevelToCardVolume) {
    struct {
        int level;
        uint16_t volume;
    } cases[] = {{0, 1}, {1, 1}, {23, 2}, {128, 261}, {255, 65534}};
    for (auto c : cases) EXPECT_EQ(PlaybackRing::volumeForLevel(c.level), c.volume) << c.level;
    for (int level = 1; level <= 255; ++level)  // never wraps to a quiet value on the way up
        EXPECT_GE(PlaybackRing::volumeForLevel(level), PlaybackRing::volumeForLevel(level - 1)) << level;
}

TEST_F(RingFixture, VolumeAndPauseReachTheCardOnlyWhileOpen) {
    ring.setVolume(128);
    ring.pause();
    blocks(64);
    // Before onOpen the volume, the pause and all 64 blocks stop at the ring.
    EXPECT_TRUE(out.volumes.empty());
    EXPECT_EQ(out.pauses, 0);
    EXPECT_TRUE(out.writes.empty());

    ring.onOpen();
    ring.setVolume(128);
    ring.pause();
    ring.restart();
    // A single volume call carries level 128's value 261 in both 16-bit halves.
    EXPECT_EQ(out.volumes, std::vector<uint32_t>{261u + 261u * 65536u});
    EXPECT_EQ(out.pauses, 1);
    EXPECT_EQ(out.restarts, 1);

    blocks(64);
    ring.onClose();
    ring.onDone(5);  // late notification after close
    // onClose empties the queue, and the late onDone leaves it empty.
    EXPECT_EQ(ring.queued(), 0);
    EXPECT_FALSE(ring.isOpen());
}

TEST_F(RingFixture, ReopenStartsAnEmptyRing) {
    ring.onOpen();
    blocks(64);
    ring.onClose();
    // onOpen after onClose starts a fresh ring instead of keeping the 64 buffers that were queued.
    ring.onOpen();
    EXPECT_EQ(ring.fillIndex(), 0);
    EXPECT_EQ(ring.playIndex(), 0);
    EXPECT_FALSE(ring.playing());
    for (int i = 0; i < PlaybackRing::kBuffers; ++i) EXPECT_EQ(ring.flags(i), PlaybackRing::kDone);
    blocks(63);
    EXPECT_EQ(out.writes.size(), 64u);  // nothing new queued before the ring is full again
}

}  // namespace
}  // namespace kv
