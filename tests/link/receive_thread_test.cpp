// The receive thread's passes against a scripted client: connect steps, idle rules, drops and frames.
#include "link/receive_thread.h"

#include <gtest/gtest.h>

#include "link/command_queue.h"
#include "link/command_records.h"
#include "platform/log.h"
#include "support/link_fakes.h"

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;

struct Receiver {
    test::ScriptedClient client;
    TCommandQueue queue;
    test::RecordingHooks hooks;
    std::atomic<bool> closing{false};
    LinkStats stats;
    TWLAN wlan;
    explicit Receiver(ReceiveTiming t = fastTiming()) : wlan(client, queue, hooks, stats, closing, t) {
        hooks.release = [this](int s) { wlan.releaseSlot(s); };
    }
    static ReceiveTiming fastTiming() {
        ReceiveTiming t;
        t.retryGapMs = 0;
        return t;
    }
};

TEST(ReceiveThread, ConnectPassClearsTheQueueAndSaysHello) {
    Receiver r;
    r.queue.append(cmd::buttonRecord(cmd::Button::B_Tune), LimitPolicy::Refuse);
    r.queue.append(cmd::knobStepRecord(2), LimitPolicy::Refuse);
    r.client.inputBuffer().append(Bytes{1, 2, 3}.data(), 3);
    r.wlan.pass();
    EXPECT_EQ(r.client.connectCalls, 1);
    EXPECT_TRUE(r.client.isConnected());
    EXPECT_EQ(r.queue.count(), 0u);  // commands from while the link was down are never replayed
    EXPECT_EQ(r.client.writes(), (std::vector<Bytes>{{0x12}}));
    EXPECT_EQ(r.client.inputBuffer().size(), 0u);
    EXPECT_EQ(r.hooks.resets(), 0);

    // Items appended after the connect go out normally.
    r.queue.append(cmd::buttonRecord(cmd::Button::B_Zero), LimitPolicy::Refuse);
    EXPECT_EQ(r.queue.sendPending(r.client), 1u);
}

TEST(ReceiveThread, FailedConnectResetsTheIndicatorsEveryAttempt) {
    Receiver r;
    r.client.acceptConnect = false;
    for (int i = 0; i < 3; ++i) r.wlan.pass();
    EXPECT_EQ(r.client.connectCalls, 3);
    EXPECT_EQ(r.hooks.resets(), 3);
    EXPECT_TRUE(r.client.writes().empty());
}

// How many empty polls the link survives: 5 while frames flow, 80 before the first frame.
TEST(ReceiveThread, IdleRules) {
    struct Case {
        const char* name;
        bool streaming;
        int survives;
    };
    for (const Case& c : {Case{"streaming", true, 5}, Case{"before the first frame", false, 80}}) {
        SCOPED_TRACE(c.name);
        Receiver r;
        r.wlan.pass();  // connect
        if (c.streaming) {
            r.client.script.push_back(test::makeFrame(1));
            r.wlan.pass();
            ASSERT_TRUE(r.wlan.framesFlowing());
        }
        for (int i = 0; i < c.survives; ++i) r.wlan.pass();
        EXPECT_TRUE(r.client.isConnected());
        EXPECT_EQ(r.hooks.resets(), 0);
        r.wlan.pass();
        EXPECT_FALSE(r.client.isConnected());
        EXPECT_EQ(r.hooks.resets(), 1);

        // The next pass reconnects at once and says hello again.
        r.wlan.pass();
        EXPECT_TRUE(r.client.isConnected());
        EXPECT_EQ(r.client.connectCalls, 2);
        EXPECT_EQ(r.wlan.idleCount(), 0);
        EXPECT_EQ(r.client.writes().size(), 2u);
    }
}

TEST(ReceiveThread, DataResetsTheIdleCount) {
    Receiver r;
    r.wlan.pass();
    r.client.script.push_back(test::makeFrame(1));
    r.wlan.pass();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 5; ++i) r.wlan.pass();
        r.client.script.push_back(test::makeFrame(2 + round));
        r.wlan.pass();
    }
    EXPECT_TRUE(r.client.isConnected());
    EXPECT_EQ(r.hooks.frames().size(), 4u);
}

// Leftover bytes that never complete (a partial word) do not count as data on later polls.
TEST(ReceiveThread, StaleRemainderDoesNotKeepASilentLinkAlive) {
    Receiver r;
    r.wlan.pass();
    Bytes stream = test::makeFrame(1);
    stream.push_back(0x80);
    r.client.script.push_back(stream);
    r.wlan.pass();
    ASSERT_EQ(r.hooks.frames().size(), 1u);
    ASSERT_EQ(r.client.inputBuffer().size(), 1u);
    for (int i = 0; i < 6; ++i) r.wlan.pass();
    EXPECT_FALSE(r.client.isConnected());
    EXPECT_EQ(r.client.inputBuffer().size(), 0u);
}

TEST(ReceiveThread, ReadFailureDropsTheLink) {
    Receiver r;
    r.wlan.pass();
    r.client.script.push_back(std::nullopt);
    r.wlan.pass();
    EXPECT_FALSE(r.client.isConnected());
    EXPECT_EQ(r.hooks.resets(), 1);
    r.wlan.pass();
    EXPECT_EQ(r.client.connectCalls, 2);
}

// The log tells each change of the link once: the first failed connect of a series, each connect, each drop
// with its cause. Repeated failures and a steady stream write nothing.
TEST(ReceiveThread, LogTellsConnectsAndDropsWithTheirCauseOnce) {
    LogCapture log;
    Receiver r;
    r.client.acceptConnect = false;
    for (int i = 0; i < 5; ++i) r.wlan.pass();
    r.client.acceptConnect = true;
    r.wlan.pass();
    r.client.script.push_back(test::makeFrame(1));
    r.wlan.pass();
    for (int i = 0; i < 3; ++i) {
        r.client.script.push_back(test::makeFrame(2 + i));
        r.wlan.pass();
    }
    for (int i = 0; i < 6; ++i) r.wlan.pass();  // silence while frames were flowing
    r.wlan.pass();                              // reconnect
    r.client.script.push_back(std::nullopt);    // a read fails
    r.wlan.pass();
    r.wlan.pass();                 // reconnect
    r.client.closesByPeer = true;  // the peer closes
    r.client.script.push_back(std::nullopt);
    r.wlan.pass();
    r.wlan.pass();                 // reconnect
    r.client.setConnected(false);  // a write failed and marked the connection broken
    r.client.acceptConnect = false;
    for (int i = 0; i < 3; ++i) r.wlan.pass();
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "link: cannot connect to the bridge; trying again until it answers",
                  "link: connected to the bridge",
                  "link: disconnected from the bridge: no data for 666 ms while frames were flowing",
                  "link: connected to the bridge",
                  "link: disconnected from the bridge: a read failed",
                  "link: connected to the bridge",
                  "link: disconnected from the bridge: the bridge closed the connection",
                  "link: connected to the bridge",
                  "link: disconnected from the bridge: a write failed",
                  "link: cannot connect to the bridge; trying again until it answers",
              }));
    // The link's figures get the same events, each loss with its cause, in order.
    const LinkFigures f = r.stats.snapshot(LinkStats::steadyNs());
    EXPECT_EQ(f.connects, 4u);
    std::vector<LinkLoss> causes;
    for (int i = 0; i < f.reconnectCount; ++i) causes.push_back(f.reconnects[size_t(i)].cause);
    EXPECT_EQ(causes,
              (std::vector<LinkLoss>{LinkLoss::ConnectFailed, LinkLoss::Silence, LinkLoss::ReadError,
                                     LinkLoss::PeerClosed, LinkLoss::WriteError, LinkLoss::ConnectFailed}));
    EXPECT_EQ(f.frames, 4u);
}

TEST(ReceiveThread, ClosingDropsAtOnceAndDoesNotReconnect) {
    Receiver r;
    r.wlan.pass();
    r.client.script.push_back(test::makeFrame(1));
    r.closing = true;
    r.wlan.pass();  // data arrived, but the program closes: dropped, nothing handed on
    EXPECT_FALSE(r.client.isConnected());
    EXPECT_TRUE(r.hooks.frames().empty());
    r.wlan.pass();
    EXPECT_EQ(r.client.connectCalls, 1);
}

// The frames-flowing state survives a reconnect: a device that stays silent after the new connect is
// dropped after 6 polls, not 81.
TEST(ReceiveThread, FramesFlowingSurvivesAReconnect) {
    Receiver r;
    r.wlan.pass();
    r.client.script.push_back(test::makeFrame(1));
    r.wlan.pass();
    for (int i = 0; i < 6; ++i) r.wlan.pass();
    ASSERT_FALSE(r.client.isConnected());
    r.wlan.pass();  // reconnect
    ASSERT_TRUE(r.client.isConnected());
    for (int i = 0; i < 6; ++i) r.wlan.pass();
    EXPECT_FALSE(r.client.isConnected());
}

TEST(ReceiveThread, FrameCutAcrossPollsAndAResetOnReconnect) {
    Receiver r;
    r.wlan.pass();
    const Bytes f = test::makeFrame(9);
    r.client.script.push_back(Bytes(f.begin(), f.begin() + 1000));  // half a frame, then the link fails
    r.client.script.push_back(std::nullopt);
    r.wlan.pass();
    r.wlan.pass();
    ASSERT_FALSE(r.client.isConnected());
    r.wlan.pass();  // reconnect: a header is expected again
    r.client.script.push_back(Bytes(f.begin(), f.begin() + 3001));
    r.client.script.push_back(Bytes(f.begin() + 3001, f.end()));
    r.wlan.pass();
    EXPECT_TRUE(r.hooks.frames().empty());
    r.wlan.pass();
    ASSERT_EQ(r.hooks.frames().size(), 1u);
    EXPECT_TRUE(r.hooks.frames()[0].bodyIntact);
}

}  // namespace
}  // namespace kv
