// Queue items, the limit policies and the send thread's draining.
#include "link/command_queue.h"

#include <gtest/gtest.h>

#include <chrono>

#include "link/command_records.h"
#include "link/send_thread.h"
#include "support/link_fakes.h"

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;

// A command string holds one char16_t per payload byte, then the byte count, then two zeros:
// {0x12} becomes {0x12, 1, 0, 0}.
TEST(CommandString, LayoutAndBytesSent) {
    const auto one = TCommandString::fromPayload(Bytes{0x12});
    EXPECT_EQ(one.chars(), (std::vector<char16_t>{0x12, 1, 0, 0}));
    EXPECT_EQ(one.payload(), (Bytes{0x12}));

    const Bytes two = cmd::tuningStepItem(10000);
    const auto item = TCommandString::fromPayload(two);
    // The 14 bytes of the tuning-step item, plus the count and the two zeros, give 17.
    EXPECT_EQ(item.length(), 17u);
    EXPECT_EQ(item.payload(), two);

    struct Case {
        const char* name;
        std::vector<char16_t> chars;
        Bytes sent;
    };
    // When read back, only the low 8 bits of each char are sent. The count is taken from the third
    // char from the end and is clamped to the chars before it. With fewer than three chars,
    // nothing is sent.
    const std::vector<Case> cases = {
        {"high bits ignored", {0x1F5, 0xAB01, 2, 0, 0}, {0xF5, 0x01}},
        {"count beyond the payload is clamped", {0x01, 0x02, 9, 0, 0}, {0x01, 0x02}},
        {"count smaller than the payload", {0x01, 0x02, 0x03, 1, 0, 0}, {0x01}},
        {"too short to carry a count", {0x05, 0}, {}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TCommandString::fromChars(c.chars).payload(), c.sent) << c.name;
}

// With the queue full, Refuse and Drop both turn the item away, and each refusal adds to
// turnedAway. Always still queues past kLimit. After clear, a Drop append is queued again.
TEST(CommandQueue, LimitPolicies) {
    TCommandQueue q;
    const Bytes item = cmd::buttonRecord(cmd::Button::B_Tune);
    for (size_t i = 0; i < TCommandQueue::kLimit; ++i)
        ASSERT_EQ(q.append(item, LimitPolicy::Refuse), AppendResult::Queued);
    EXPECT_EQ(q.append(item, LimitPolicy::Refuse), AppendResult::Refused);
    EXPECT_EQ(q.append(item, LimitPolicy::Drop), AppendResult::Dropped);
    EXPECT_EQ(q.count(), TCommandQueue::kLimit);
    EXPECT_EQ(q.turnedAway(), 2u);  // the link panel's "Commands refused"
    EXPECT_EQ(q.append(item, LimitPolicy::Always), AppendResult::Queued);
    EXPECT_EQ(q.count(), TCommandQueue::kLimit + 1);
    EXPECT_TRUE(q.sendEvent().isSet());
    q.clear();
    EXPECT_EQ(q.count(), 0u);
    EXPECT_FALSE(q.sendEvent().isSet());  // else the send thread would wake at once forever
    EXPECT_EQ(q.append(item, LimitPolicy::Drop), AppendResult::Queued);
}

// sendPending returns how many items it wrote. With the link down it writes nothing and leaves the
// event unset. A failed write leaves the count unchanged, so nothing is lost before the next
// successful pass.
TEST(CommandQueue, SendsInOrderKeepsItemsWhileDownAndAfterAFailedWrite) {
    TCommandQueue q;
    test::ScriptedClient client;
    const Bytes a = cmd::buttonRecord(cmd::Button::B_Setup), b = cmd::knobStepRecord(2),
                c = cmd::parameterRecord(cmd::Param::LoudspeakerVolume, 200);
    q.append(a, LimitPolicy::Refuse);
    q.append(b, LimitPolicy::Drop);

    // Link down: nothing written, nothing lost.
    EXPECT_EQ(q.sendPending(client), 0u);
    EXPECT_EQ(q.count(), 2u);
    EXPECT_FALSE(q.sendEvent().isSet());

    // A failed write keeps that item at the head.
    client.setConnected(true);
    client.failWrites = true;
    EXPECT_EQ(q.sendPending(client), 0u);
    EXPECT_EQ(q.count(), 2u);

    client.failWrites = false;
    q.append(c, LimitPolicy::Always);
    EXPECT_EQ(q.sendPending(client), 3u);
    EXPECT_EQ(client.writes(), (std::vector<Bytes>{a, b, c}));  // one write per item, oldest first
    EXPECT_EQ(q.count(), 0u);
}

// While held, items stay queued and nothing is written. Letting go sets the send event, so the
// waiting items go out in the order they were added.
TEST(CommandQueue, HeldItemsWaitAndGoOutInOrderOnceLetGo) {
    TCommandQueue q;
    test::ScriptedClient client;
    client.setConnected(true);
    const Bytes a = cmd::buttonRecord(cmd::Button::B_Setup), b = cmd::knobStepRecord(1);
    q.hold(true);
    q.append(a, LimitPolicy::Refuse);
    q.append(b, LimitPolicy::Refuse);
    EXPECT_EQ(q.sendPending(client), 0u);
    EXPECT_TRUE(client.writes().empty());
    EXPECT_EQ(q.count(), 2u);
    q.hold(false);
    EXPECT_TRUE(q.sendEvent().isSet());  // the send thread wakes for what waited
    EXPECT_EQ(q.sendPending(client), 2u);
    EXPECT_EQ(client.writes(), (std::vector<Bytes>{a, b}));
}

// With a 60-second wait, only the event set by append can bring the write within the 5-second
// check. stop must also return well before that wait runs out.
TEST(SendThread, WakesOnAppendAndStopsWithoutWaitingOutItsTimeout) {
    TCommandQueue q;
    test::ScriptedClient client;
    client.setConnected(true);
    std::atomic<bool> closing{false};
    TSThread sender(q, client, closing, /*waitMs=*/60000);  // only SendEvent can wake it in time
    sender.start();
    q.append(cmd::buttonRecord(cmd::Button::B_Zero), LimitPolicy::Refuse);
    ASSERT_TRUE(client.waitWrites(1, 5000));
    EXPECT_EQ(client.writes()[0], (Bytes{0x01, 0x00, 0x00}));

    const auto t0 = std::chrono::steady_clock::now();
    sender.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_FALSE(sender.running());
}

// The thread is never started. pass is called directly, and because closing is already set it
// returns false without writing the queued item, even though the client is connected.
TEST(SendThread, EndsOnceClosing) {
    TCommandQueue q;
    test::ScriptedClient client;
    client.setConnected(true);
    std::atomic<bool> closing{true};
    TSThread sender(q, client, closing, 0);
    q.append(cmd::knobStepRecord(-2), LimitPolicy::Drop);
    EXPECT_FALSE(sender.pass());
    EXPECT_TRUE(client.writes().empty());
}

}  // namespace
}  // namespace kv
