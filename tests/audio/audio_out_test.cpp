#include "platform/audio_out.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <vector>

#include "audio/playback_ring.h"
#include "platform/audio_out_alsa.h"
#include "platform/audio_out_null.h"

namespace kv {
namespace {

// What a card reported, in the order it arrived.
struct Log {
    std::vector<std::string> events;
    std::vector<int> done;
    AudioNotify notify() {
        return {[this] { events.push_back("opened"); },
                [this](int b) {
                    events.push_back("done");
                    done.push_back(b);
                },
                [this] { events.push_back("closed"); }};
    }
};

// Runs the event loop until `until` holds or a generous time-out passes; returns whether it held.
template <class F>
bool spinUntil(F until, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!until() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return until();
}

// Counts the timer events the event loop delivers while it is installed.
struct TimerEventCount : QObject {
    int events = 0;
    TimerEventCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerEventCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Timer) ++events;
        return false;
    }
};

void spinFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(AudioOutFactory, KnowsItsBackends) {
    EXPECT_NE(dynamic_cast<NullAudioOut*>(makeAudioOut("null").get()), nullptr);
    EXPECT_NE(dynamic_cast<AlsaAudioOut*>(makeAudioOut("alsa").get()), nullptr);
    EXPECT_NE(dynamic_cast<AlsaAudioOut*>(makeAudioOut("alsa:plughw:0,0").get()), nullptr);
    for (const char* bad : {"", "alsa:", "pulse", "Null"}) EXPECT_EQ(makeAudioOut(bad), nullptr) << bad;
}

TEST(NullAudioOut, ReturnsBuffersInOrderAtThePaceOfTheAudio) {
    NullAudioOut out;
    Log log;
    std::vector<uint8_t> heard;
    out.setSink([&](const uint8_t* d, size_t n) { heard.push_back(n == 2048 ? d[0] : 0); });
    ASSERT_EQ(out.open(log.notify()), AudioOpenResult::NoError);
    EXPECT_TRUE(log.events.empty());  // "opened" follows from the event loop, not inside open
    ASSERT_TRUE(spinUntil([&] { return !log.events.empty(); }));
    EXPECT_EQ(log.events, std::vector<std::string>{"opened"});

    std::vector<std::vector<uint8_t>> buffers;
    const std::vector<int> order{3, 1, 4, 1, 5, 9, 2, 6};
    for (int b : order) buffers.emplace_back(2048, uint8_t(b));
    QElapsedTimer t;
    t.start();
    TimerEventCount wakes;
    for (size_t i = 0; i < order.size(); ++i) out.write(order[i], buffers[i].data(), 2048);
    ASSERT_TRUE(spinUntil([&] { return log.done.size() == order.size(); }));
    EXPECT_GE(t.elapsed(), 80);  // 8 x 12.5 ms = 100 ms of audio; loose for a loaded machine
    // One wake-up a buffer (a late one returns several): a buffer's end falls between two milliseconds,
    // and a timer that fires before it must not fire again and again until it has passed.
    EXPECT_LE(wakes.events, int(order.size()) + 2);
    EXPECT_EQ(log.done, order);
    EXPECT_EQ(heard, std::vector<uint8_t>(order.begin(), order.end()));
    EXPECT_EQ(out.pending(), 0u);

    out.close();
    EXPECT_TRUE(spinUntil([&] { return log.events.back() == "closed"; }));
    EXPECT_FALSE(out.isOpen());
}

TEST(NullAudioOut, PauseHoldsBuffersAndResetReturnsThem) {
    NullAudioOut out;
    Log log;
    out.open(log.notify());
    std::vector<uint8_t> data(2048);
    out.setVolume(261 + 261 * 65536);
    EXPECT_EQ(out.volume(), 261u + 261u * 65536u);

    out.pause();
    for (int b = 0; b < 3; ++b) out.write(b, data.data(), data.size());
    spinFor(100);
    EXPECT_TRUE(log.done.empty());
    out.restart();
    ASSERT_TRUE(spinUntil([&] { return log.done.size() == 3; }));
    EXPECT_EQ(log.done, (std::vector<int>{0, 1, 2}));

    log.done.clear();
    out.pause();
    for (int b = 10; b < 14; ++b) out.write(b, data.data(), data.size());
    out.reset();  // every queued buffer comes back, in order, paused or not
    out.close();
    ASSERT_TRUE(spinUntil([&] { return log.events.back() == "closed"; }));
    EXPECT_EQ(log.done, (std::vector<int>{10, 11, 12, 13}));
    EXPECT_EQ(out.pending(), 0u);
}

// The ring on a card that really takes its time: filled, played out, and stopped at the underrun.
TEST(NullAudioOut, PlaysTheRingAndReturnsItInTheUiThread) {
    NullAudioOut out;
    PlaybackRing ring(out);
    std::vector<int> fill;
    ring.setFillListener([&](int p) { fill.push_back(p); });
    std::vector<uint8_t> heard;
    out.setSink([&](const uint8_t* d, size_t) { heard.push_back(d[0]); });
    ASSERT_EQ(out.open(ring.notifications()), AudioOpenResult::NoError);
    ASSERT_TRUE(spinUntil([&] { return ring.isOpen(); }));
    ring.setVolume(128);
    EXPECT_EQ(out.volume(), 261u * 65537u);

    std::vector<uint8_t> block(PlaybackRing::kBufferBytes);
    std::vector<uint8_t> sent;
    for (int i = 0; i < 64; ++i) {
        block[0] = uint8_t(i);
        sent.push_back(uint8_t(i));
        ring.playBlock(block.data());
    }
    EXPECT_EQ(ring.queued(), 64);
    EXPECT_EQ(out.pending(), 64u);
    ASSERT_TRUE(spinUntil([&] { return ring.queued() == 0; }));
    EXPECT_FALSE(ring.playing());
    EXPECT_EQ(heard, sent);
    EXPECT_EQ(fill.front(), 98);  // first buffer back at play index 0
    EXPECT_EQ(fill.back(), 0);

    out.close();
    ASSERT_TRUE(spinUntil([&] { return !ring.isOpen(); }));
}

TEST(AlsaAudioOut, MissingDeviceFailsCleanly) {
    for (const char* name : {"hw:97,0", "kv_no_such_pcm"}) {
        AlsaAudioOut out(name);
        Log log;
        AudioOpenResult r = out.open(log.notify());
        EXPECT_TRUE(r == AudioOpenResult::BadDeviceId || r == AudioOpenResult::NoDriver) << name << int(r);
        EXPECT_FALSE(out.isOpen());
        std::vector<uint8_t> data(2048);
        out.write(0, data.data(), data.size());  // ignored while closed
        out.close();
        spinFor(20);
        EXPECT_TRUE(log.events.empty());
    }
}

TEST(AlsaAudioOut, OpenErrorsMapToResults) {
    struct {
        int err;
        bool configuring;
        AudioOpenResult result;
    } cases[] = {
        {-EBUSY, false, AudioOpenResult::Allocated}, {-EAGAIN, false, AudioOpenResult::Allocated},
        {-ENOMEM, false, AudioOpenResult::NoMem},    {-ENODEV, false, AudioOpenResult::NoDriver},
        {-EINVAL, true, AudioOpenResult::BadFormat}, {-EIO, false, AudioOpenResult::Other},
    };
    for (auto c : cases) EXPECT_EQ(AlsaAudioOut::mapOpenError(c.err, c.configuring), c.result) << c.err;
}

// ALSA's "null" device takes the samples without a card: the whole worker path runs.
TEST(AlsaAudioOut, PlaysThroughTheNullDevice) {
    AlsaAudioOut out("null");
    Log log;
    if (out.open(log.notify()) != AudioOpenResult::NoError) GTEST_SKIP() << "no ALSA null device";
    EXPECT_EQ(out.rate(), 40960u);
    ASSERT_TRUE(spinUntil([&] { return !log.events.empty(); }));
    EXPECT_EQ(log.events.front(), "opened");
    std::vector<std::vector<uint8_t>> buffers(6, std::vector<uint8_t>(2048, 0x55));
    out.setVolume(1 + 1 * 65536);
    for (int b = 0; b < 4; ++b) out.write(b, buffers[b].data(), 2048);
    ASSERT_TRUE(spinUntil([&] { return log.done.size() == 4; }));
    EXPECT_EQ(log.done, (std::vector<int>{0, 1, 2, 3}));

    out.pause();
    out.write(4, buffers[4].data(), 2048);
    out.write(5, buffers[5].data(), 2048);
    out.restart();
    out.close();  // whatever is still queued comes back before "closed"
    ASSERT_TRUE(spinUntil([&] { return log.events.back() == "closed"; }));
    EXPECT_EQ(log.done, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(out.isOpen());
}

}  // namespace
}  // namespace kv
