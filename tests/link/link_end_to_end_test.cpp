// The real threads and TCP client against a small server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "link/command_queue.h"
#include "link/command_records.h"
#include "link/receive_thread.h"
#include "link/send_thread.h"
#include "platform/tcp_client.h"
#include "support/link_fakes.h"
#include "support/loopback_server.h"

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

struct Link {
    TcpClient client;
    TCommandQueue queue;
    test::RecordingHooks hooks;
    std::atomic<bool> closing{false};
    LinkStats stats;
    TWLAN wlan;
    TSThread sender;
    Link(uint16_t port, ReceiveTiming t)
        : wlan(client, queue, hooks, stats, closing, t), sender(queue, client, closing) {
        client.setTarget("127.0.0.1", port);
        hooks.release = [this](int s) { wlan.releaseSlot(s); };
    }
    void start() {
        wlan.start();
        sender.start();
    }
    ~Link() {
        closing = true;
        sender.stop();
        wlan.stop();
    }
};

ReceiveTiming quickPolls() {
    ReceiveTiming t;
    t.pollMs = 60;  // the idle rules count polls; shorter polls keep the silence test short
    return t;
}

TEST(LinkEndToEnd, StreamCommandsSilenceAndReconnect) {
    test::LoopbackServer server;
    ASSERT_TRUE(server.ok());
    Link link(server.port(), quickPolls());
    link.start();

    ASSERT_TRUE(server.accept(5000));
    Bytes got;
    ASSERT_TRUE(server.read(1, got));
    EXPECT_EQ(got, (Bytes{0x12}));

    // Frames in ragged pieces arrive whole and in order.
    Bytes stream;
    for (uint32_t tag = 1; tag <= 40; ++tag) test::append(stream, test::makeFrame(tag));
    std::mt19937 rng(11);
    for (size_t at = 0; at < stream.size();) {
        const size_t n =
            std::min<size_t>(std::uniform_int_distribution<size_t>(1, 6000)(rng), stream.size() - at);
        ASSERT_TRUE(server.send(stream.data() + at, n));
        at += n;
    }
    ASSERT_TRUE(link.hooks.waitFrames(40, 5000));
    const auto frames = link.hooks.frames();
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].tag, i + 1);
        EXPECT_EQ(frames[i].slot, static_cast<int>(i % 32));
        EXPECT_TRUE(frames[i].bodyIntact);
    }

    // A command reaches the device through the send thread.
    EXPECT_EQ(link.queue.append(cmd::buttonRecord(cmd::Button::B_Setup), LimitPolicy::Refuse),
              AppendResult::Queued);
    ASSERT_TRUE(server.read(3, got));
    EXPECT_EQ(got, (Bytes{0x01, 0x0D, 0x0B}));

    // Silence while streaming: the link is dropped, the indicators reset, and a new connection follows.
    EXPECT_TRUE(server.waitPeerClosed(5000));
    EXPECT_TRUE(link.hooks.waitResets(1, 5000));
    ASSERT_TRUE(server.accept(5000));
    ASSERT_TRUE(server.read(1, got));
    EXPECT_EQ(got, (Bytes{0x12}));
    ASSERT_TRUE(server.send(test::makeFrame(41)));
    ASSERT_TRUE(link.hooks.waitFrames(41, 5000));
    EXPECT_EQ(link.hooks.frames().back().tag, 41);
}

TEST(LinkEndToEnd, RefusedConnectionIsRetriedAtOnce) {
    const uint16_t port = test::closedPort();
    Link link(port, ReceiveTiming{});
    link.start();
    ASSERT_TRUE(link.hooks.waitResets(2, 5000));  // every refused attempt resets the indicators
    const auto t0 = Clock::now();
    test::LoopbackServer server(8, port);
    ASSERT_TRUE(server.ok());
    ASSERT_TRUE(server.accept(5000));
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2));  // well under one connect time-out
    Bytes got;
    ASSERT_TRUE(server.read(1, got));
    EXPECT_EQ(got, (Bytes{0x12}));
    // The refused attempts were paced, not a busy loop flooding the UI with indicator resets.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    EXPECT_LT(link.hooks.resets(), 50 + elapsed / 20);
}

TEST(LinkEndToEnd, ShutdownDuringAConnectAttemptIsQuick) {
    test::HangingListener listener;
    if (!listener.ok()) GTEST_SKIP() << "this system completes every loopback connect";
    ReceiveTiming t;
    t.connectTimeoutMs = 20000;  // far beyond the limit: only the interrupt can end the attempt in time
    Link link(listener.port(), t);
    link.start();
    // Let the attempt begin; the limit below holds however far it got.
    link.hooks.waitResets(1, 200);
    const auto t0 = Clock::now();
    link.closing = true;
    link.sender.stop();
    link.wlan.stop();
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(2500));
    EXPECT_EQ(link.wlan.connects(), 0u);
    EXPECT_FALSE(link.client.isConnected());
}

}  // namespace
}  // namespace kv
