// The link's health figures from frame numbers, arrival times and link losses, on an injected clock.
#include "link/link_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kSecond = 1000 * kMs;
constexpr int64_t kOrigin = 1000 * kSecond;  // an arbitrary steady-clock reading

TEST(LinkStats, SequenceGapsCountExactlyTheMissingNumbers) {
    struct Case {
        const char* name;
        std::vector<uint16_t> sequence;
        uint64_t lost;
        uint32_t longest;
    };
    const std::vector<Case> cases = {
        {"consecutive", {1, 2, 3, 4}, 0, 0},
        {"three missing", {1, 2, 6, 7}, 3, 3},
        {"two gaps", {10, 12, 13, 20}, 1 + 6, 6},
        {"16-bit wrap is no loss", {65533, 65534, 65535, 0, 1}, 0, 0},
        {"gap across the wrap", {65534, 65535, 2}, 2, 2},
        {"a repeated number is no loss", {5, 5, 6}, 0, 0},
        {"numbering that went back is no loss", {500, 10, 11}, 0, 0},
        {"largest forward step", {0, 32767}, 32766, 32766},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkStats stats(kOrigin);
        int64_t t = kOrigin;
        for (uint16_t s : c.sequence) stats.frameArrived(s, t += 12 * kMs);
        const LinkFigures f = stats.snapshot(t);
        EXPECT_EQ(f.frames, c.sequence.size());
        EXPECT_EQ(f.lostTotal, c.lost);
        EXPECT_EQ(f.longestGap, c.longest);
    }
}

TEST(LinkStats, ANewConnectionStartsTheNumberingAfresh) {
    LinkStats stats(kOrigin);
    stats.connected();
    stats.frameArrived(400, kOrigin + 10 * kMs);
    stats.frameArrived(401, kOrigin + 20 * kMs);
    stats.connected();  // the device numbers from 0 again
    stats.frameArrived(0, kOrigin + 2 * kSecond);
    stats.frameArrived(1, kOrigin + 2 * kSecond + 12 * kMs);
    const LinkFigures f = stats.snapshot(kOrigin + 3 * kSecond);
    EXPECT_EQ(f.lostTotal, 0u);
    EXPECT_EQ(f.connects, 2u);
    // The time across the reconnection is no inter-arrival time of the stream.
    EXPECT_EQ(f.intervalSamples, 2u);
    EXPECT_EQ(f.intervalP99Us, 12'000u);
}

TEST(LinkStats, HistoryPerSecondLastMinuteAndTenMinutes) {
    LinkStats stats(kOrigin);
    uint16_t seq = 0;
    // Seconds 0 and 1: 80 frames each; second 1 loses 5 frames (numbers skipped once).
    for (int second = 0; second < 2; ++second) {
        for (int i = 0; i < 80; ++i) {
            if (second == 1 && i == 40) seq += 5;
            stats.frameArrived(seq++, kOrigin + second * kSecond + i * 12'500'000);
        }
    }
    LinkFigures f = stats.snapshot(kOrigin + 2 * kSecond + 100 * kMs);  // during second 2
    EXPECT_EQ(f.framesPerSecond, 80u);                                  // second 1, the last complete
    const size_t last = LinkFigures::kHistorySeconds - 1;
    EXPECT_EQ(f.fpsHistory[last], 0u);  // second 2, running, nothing yet
    EXPECT_EQ(f.fpsHistory[last - 1], 80u);
    EXPECT_EQ(f.lostHistory[last - 1], 5u);
    EXPECT_EQ(f.fpsHistory[last - 2], 80u);
    EXPECT_EQ(f.lostHistory[last - 2], 0u);
    EXPECT_EQ(f.lostLastMinute, 5u);
    EXPECT_EQ(f.lostTotal, 5u);

    f = stats.snapshot(kOrigin + 1 * kSecond + 500 * kMs);  // during second 1: second 0 is complete
    EXPECT_EQ(f.framesPerSecond, 80u);

    // A minute later the loss has left the last minute but not the total or the 10-minute plot.
    f = stats.snapshot(kOrigin + 62 * kSecond);
    EXPECT_EQ(f.lostLastMinute, 0u);
    EXPECT_EQ(f.lostTotal, 5u);
    EXPECT_EQ(f.lostHistory[last - 61], 5u);
    // Ten minutes later the plot has forgotten it too; a bucket reused for a later second starts empty.
    stats.frameArrived(seq++, kOrigin + 601 * kSecond);
    f = stats.snapshot(kOrigin + 601 * kSecond + 1);
    uint32_t frames = 0, lost = 0;
    for (size_t i = 0; i <= last; ++i) frames += f.fpsHistory[i], lost += f.lostHistory[i];
    EXPECT_EQ(frames, 1u);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(f.lostTotal, 5u);
    EXPECT_EQ(f.frames, 161u);
}

TEST(LinkStats, InterArrivalMedianAndP99OverTheLastTenSeconds) {
    LinkStats stats(kOrigin);
    int64_t t = kOrigin;
    uint16_t seq = 0;
    stats.frameArrived(seq++, t);
    for (int i = 0; i < 20; ++i) stats.frameArrived(seq++, t += 400 * kMs);  // more than 10 s ago below
    t += 11 * kSecond;
    stats.frameArrived(seq++, t);  // an 11-s interval ending now
    const int64_t longOneArrived = t;
    for (int i = 0; i < 97; ++i) stats.frameArrived(seq++, t += 12'500'000);
    for (int i = 0; i < 2; ++i) stats.frameArrived(seq++, t += 300 * kMs);

    // 100 samples: 97 of 12.5 ms, two of 300 ms, one of 11 s. The 99th percentile is the smallest time
    // that 99 of them do not exceed.
    LinkFigures f = stats.snapshot(t);
    ASSERT_EQ(f.intervalSamples, 100u);
    EXPECT_EQ(f.intervalMedianUs, 12'500u);
    EXPECT_EQ(f.intervalP99Us, 300'000u);

    // Once the 11-s interval ended more than 10 s ago it leaves the window.
    f = stats.snapshot(longOneArrived + 10 * kSecond + kMs);
    EXPECT_EQ(f.intervalSamples, 99u);
    EXPECT_EQ(f.intervalP99Us, 300'000u);
    EXPECT_EQ(f.intervalMedianUs, 12'500u);
    // Ten seconds of silence empty it.
    f = stats.snapshot(t + 10 * kSecond + kMs);
    EXPECT_EQ(f.intervalSamples, 0u);
    EXPECT_EQ(f.intervalP99Us, 0u);
}

TEST(LinkStats, LinkLossesOfTheLastHourWithTimeAndCause) {
    LinkStats stats(kOrigin);
    stats.linkLost(LinkLoss::Silence, kOrigin + 1 * kSecond, 1'000);
    stats.linkLost(LinkLoss::PeerClosed, kOrigin + 1800 * kSecond, 2'000);
    stats.linkLost(LinkLoss::ReadError, kOrigin + 3000 * kSecond, 3'000);
    stats.linkLost(LinkLoss::ConnectFailed, kOrigin + 3500 * kSecond, 4'000);
    LinkFigures f = stats.snapshot(kOrigin + 3601 * kSecond + kMs);
    ASSERT_EQ(f.reconnectCount, 3);  // the first is more than an hour old
    EXPECT_EQ(f.reconnects[0].cause, LinkLoss::PeerClosed);
    EXPECT_EQ(f.reconnects[0].wallMs, 2'000);
    EXPECT_EQ(f.reconnects[1].cause, LinkLoss::ReadError);
    EXPECT_EQ(f.reconnects[2].cause, LinkLoss::ConnectFailed);
    EXPECT_EQ(f.lossesTotal[size_t(LinkLoss::Silence)], 1u);
    EXPECT_EQ(stats.losses(LinkLoss::PeerClosed), 1u);

    // Fixed memory: only the last 64 losses are kept, oldest first.
    LinkStats many(kOrigin);
    for (int i = 0; i < 100; ++i) many.linkLost(LinkLoss::WriteError, kOrigin + i * kSecond, i);
    f = many.snapshot(kOrigin + 100 * kSecond);
    ASSERT_EQ(f.reconnectCount, LinkFigures::kMaxEvents);
    EXPECT_EQ(f.reconnects[0].wallMs, 100 - LinkFigures::kMaxEvents);
    EXPECT_EQ(f.reconnects[size_t(LinkFigures::kMaxEvents - 1)].wallMs, 99);
    EXPECT_EQ(many.losses(LinkLoss::WriteError), 100u);
}

TEST(LinkStats, OneLineForTheLog) {
    LinkStats stats(kOrigin);
    stats.frameArrived(1, kOrigin + 10 * kMs);
    stats.frameArrived(4, kOrigin + 20 * kMs);
    stats.bytesSkipped(12);
    stats.linkLost(LinkLoss::Silence, kOrigin + 30 * kMs, 0);
    LinkFigures f = stats.snapshot(kOrigin + 40 * kMs);
    f.commandsRefused = 3;
    f.ringFillPercent = 50;
    const std::string line = formatLinkFigures(f);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    for (const char* field : {"frames=2 ", "lost=2 ", "longest_gap=2 ", "interval_median_ms=10.0 ",
                              "reconnects_last_hour=1 (silence=1 ", "skipped_bytes=12 ",
                              "commands_refused=3 ", "ring_fill=50% "}) {
        EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
    }
}

}  // namespace
}  // namespace kv
