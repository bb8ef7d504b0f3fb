// A bridge that stops reading: the send thread's write waits for room in the socket, and a touch on the UI
// thread still queues its record at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link/command_queue.h"
#include "link/command_records.h"
#include "link/send_thread.h"
#include "platform/tcp_client.h"
#include "support/loopback_server.h"

namespace kv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(StalledBridge, AppendReturnsAtOnceWhileAWriteWaitsForTheSocket) {
    test::LoopbackServer server;  // accepts, then never reads
    ASSERT_TRUE(server.ok());
    TcpClient client;
    client.setTarget("127.0.0.1", server.port());
    client.setWriteTimeout(5000);
    ASSERT_TRUE(client.connect(2000));
    ASSERT_TRUE(server.accept(2000));

    TCommandQueue queue;
    std::atomic<bool> closing{false};
    TSThread sender(queue, client, closing, 20);
    // Far more than the socket buffers of both ends hold (an item carries at most 65535 bytes).
    const std::vector<uint8_t> block(60000, 0x01);
    for (int i = 0; i < 400; ++i) queue.append(block, LimitPolicy::Always);
    sender.start();

    // The send thread is stuck in a write once the queue stops shrinking.
    size_t last = queue.count();
    auto steadySince = Clock::now();
    const auto giveUp = Clock::now() + 10s;
    while (Clock::now() - steadySince < 300ms && Clock::now() < giveUp) {
        std::this_thread::sleep_for(10ms);
        const size_t now = queue.count();
        if (now != last) {
            last = now;
            steadySince = Clock::now();
        }
    }
    ASSERT_GT(queue.count(), 0u) << "the peer took everything: the socket never filled";

    // Touches while the write waits (spread over more than the write's time-out would allow to hide).
    const std::vector<uint8_t> touch = cmd::buttonRecord(cmd::Button::B_Tune);
    auto worst = Clock::duration::zero();
    for (int i = 0; i < 10; ++i) {
        const auto start = Clock::now();
        EXPECT_EQ(queue.append(touch, LimitPolicy::Always), AppendResult::Queued);
        worst = std::max(worst, Clock::now() - start);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_LT(worst, 200ms) << "an append waited "
                            << std::chrono::duration_cast<std::chrono::milliseconds>(worst).count() << " ms";

    closing.store(true);
    server.closeConnection();  // ends the waiting write
    sender.stop();
    client.disconnect();
}

}  // namespace
}  // namespace kv
