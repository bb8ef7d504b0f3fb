// The link's health figures against the simulated receiver's fault switches: each fault shows up as
// exactly the lost frames, link losses and skipped bytes it causes, through the real TCP client and
// receive thread on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "link/command_queue.h"
#include "link/link_stats.h"
#include "link/receive_thread.h"
#include "platform/tcp_client.h"
#include "sim/simulator.h"
#include "support/link_fakes.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;

struct SimLink {
    sim::Simulator sim;
    TcpClient client;
    TCommandQueue queue;
    test::RecordingHooks hooks;
    LinkStats stats;
    std::atomic<bool> closing{false};
    std::unique_ptr<TWLAN> wlan;

    // Starts the simulated receiver at 200 frames a second with the given faults, then the receiver.
    explicit SimLink(std::initializer_list<const char*> faults) {
        sim::SimOptions o;
        o.framesPerSecond = 200;
        o.rotator = false;
        std::string error;
        for (const char* f : faults) EXPECT_TRUE(sim::parseFault(f, o.faults, error)) << error;
        EXPECT_TRUE(sim.start(o, &error)) << error;
        client.setTarget("127.0.0.1", sim.tcpPort());
        ReceiveTiming t;
        t.connectTimeoutMs = 500;
        wlan = std::make_unique<TWLAN>(client, queue, hooks, stats, closing, t);
        hooks.release = [this](int s) { wlan->releaseSlot(s); };
        wlan->start();
    }
    ~SimLink() {
        closing = true;
        wlan->stop();
        sim.stop();
    }
    static bool waitFor(const std::function<bool()>& done, int ms = 10000) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (Clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Stops the receiver after its stream ended: everything sent has been read and counted.
    void stopSimulatorAndDrain() {
        sim.stop();
        EXPECT_TRUE(waitFor([&] { return stats.losses(LinkLoss::PeerClosed) >= 1; }));
        wlan->stop();
    }
};

TEST(LinkStatsSim, FramesLostOnTheAirAreCountedExactly) {
    SimLink link({"skip=3@10"});  // after every 10th frame 3 numbers are missing
    ASSERT_TRUE(SimLink::waitFor([&] { return link.stats.frames() >= 100; }));
    link.stopSimulatorAndDrain();
    const LinkFigures f = link.stats.snapshot(LinkStats::steadyNs());
    // One session streamed (a connection made while the simulator stopped gets no frame): frames 0..n-1
    // with a gap of 3 after each 10th.
    EXPECT_EQ(f.lostTotal, 3 * ((f.frames - 1) / 10));
    EXPECT_EQ(f.longestGap, 3u);
    EXPECT_EQ(f.lostLastMinute, f.lostTotal);
    EXPECT_EQ(f.bytesSkipped, 0u);
    EXPECT_EQ(f.lossesTotal[size_t(LinkLoss::Silence)], 0u);
    EXPECT_EQ(f.lossesTotal[size_t(LinkLoss::PeerClosed)], 1u);  // the simulator's end
}

TEST(LinkStatsSim, ASixteenBitWrapIsNoLoss) {
    SimLink link({"first-tag=65500"});
    ASSERT_TRUE(SimLink::waitFor([&] { return link.stats.frames() >= 80; }));  // across 65535 -> 0
    link.wlan->stop();
    const LinkFigures f = link.stats.snapshot(LinkStats::steadyNs());
    EXPECT_GE(f.frames, 80u);
    EXPECT_EQ(f.lostTotal, 0u);
    EXPECT_EQ(f.longestGap, 0u);
    bool wrapped = false;
    for (const auto& frame : link.hooks.frames()) wrapped = wrapped || frame.tag < 100;
    EXPECT_TRUE(wrapped);
}

TEST(LinkStatsSim, GarbageIsSkippedByteForByteAndLosesNoFrame) {
    SimLink link({"garbage=37/4", "split=random"});  // 37 bytes before every 4th frame, in random pieces
    ASSERT_TRUE(SimLink::waitFor([&] { return link.stats.frames() >= 60; }));
    link.stopSimulatorAndDrain();
    const LinkFigures f = link.stats.snapshot(LinkStats::steadyNs());
    EXPECT_EQ(f.lostTotal, 0u);
    // Garbage stands before frames 4, 8, ... of the session; each burst is followed by its frame.
    EXPECT_EQ(f.bytesSkipped, 37 * ((f.frames - 1) / 4));
    EXPECT_EQ(link.hooks.frames().size(), f.frames);
}

TEST(LinkStatsSim, AStallLongerThanTheIdleLimitIsOneReconnectBySilence) {
    SimLink link({"stall=1200@20"});
    // The stall drops the link; the new session streams from frame number 0 again.
    ASSERT_TRUE(SimLink::waitFor([&] { return link.stats.snapshot(LinkStats::steadyNs()).connects >= 2; }));
    const uint64_t before = link.stats.frames();
    // (Each session stalls after 20 frames; stop before the second stall.)
    ASSERT_TRUE(SimLink::waitFor([&] { return link.stats.frames() >= before + 10; }));
    link.wlan->stop();
    const LinkFigures f = link.stats.snapshot(LinkStats::steadyNs());
    EXPECT_EQ(f.connects, 2u);
    EXPECT_EQ(f.lossesTotal[size_t(LinkLoss::Silence)], 1u);
    ASSERT_EQ(f.reconnectCount, 1);
    EXPECT_EQ(f.reconnects[0].cause, LinkLoss::Silence);
    EXPECT_EQ(f.lostTotal, 0u);
    EXPECT_EQ(f.bytesSkipped, 0u);
}

TEST(LinkStatsSim, APeerThatClosesIsOneReconnectEach) {
    SimLink link({"close-after=30"});
    ASSERT_TRUE(SimLink::waitFor([&] { return link.stats.snapshot(LinkStats::steadyNs()).connects >= 3; }));
    link.wlan->stop();
    const LinkFigures f = link.stats.snapshot(LinkStats::steadyNs());
    // Every session but the one still running ended by the peer's close.
    EXPECT_EQ(f.lossesTotal[size_t(LinkLoss::PeerClosed)], f.connects - 1);
    EXPECT_EQ(f.lossesTotal[size_t(LinkLoss::Silence)], 0u);
    EXPECT_EQ(f.lossesTotal[size_t(LinkLoss::ReadError)], 0u);
    EXPECT_EQ(f.lostTotal, 0u);
    EXPECT_GE(f.frames, 30 * (f.connects - 1));  // 30 frames in each closed session
    EXPECT_LE(f.frames, 30 * f.connects);
}

}  // namespace
}  // namespace kv
