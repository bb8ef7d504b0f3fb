#include "state/display_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/ui_call.h"

namespace kv {
namespace {

using namespace std::chrono_literals;

// Counts refresher runs and lets the test wait for a number of them.
struct RunCounter {
    std::mutex m;
    std::condition_variable cv;
    int runs = 0;
    void hit() {
        {
            std::lock_guard l(m);
            ++runs;
        }
        cv.notify_all();
    }
    bool waitFor(int n) {
        std::unique_lock l(m);
        return cv.wait_for(l, 20s, [&] { return runs >= n; });
    }
    int count() {
        std::lock_guard l(m);
        return runs;
    }
};

// Runs the call straight in the display thread (no UI thread needed).
bool directCall(const std::atomic<bool>&, const std::function<void()>& fn) {
    fn();
    return true;
}

constexpr int kLongWaitMs = 3600 * 1000;  // the thread only ever wakes by the event

TEST(DisplayThreadTest, EachWakeRunsTheRefresherOnce) {
    ManualResetEvent event;
    std::atomic<bool> closing{false};
    RunCounter counter;
    DisplayThread thread(
        event, closing, directCall, [&] { counter.hit(); }, kLongWaitMs);
    thread.start();
    event.set();
    ASSERT_TRUE(counter.waitFor(1));
    event.set();
    ASSERT_TRUE(counter.waitFor(2));
    thread.stop();
    EXPECT_FALSE(thread.running());
    EXPECT_EQ(counter.count(), 2);
    EXPECT_EQ(thread.runs(), 2u);
}

TEST(DisplayThreadTest, StopWakesTheWaitingThreadWithoutARun) {
    ManualResetEvent event;
    std::atomic<bool> closing{false};
    RunCounter counter;
    DisplayThread thread(
        event, closing, directCall, [&] { counter.hit(); }, kLongWaitMs);
    thread.start();
    event.set();
    ASSERT_TRUE(counter.waitFor(1));  // the thread goes back to its hour-long wait
    thread.stop();                    // returns only if the stop wakes that wait
    EXPECT_FALSE(thread.running());
    EXPECT_EQ(counter.count(), 1);  // the wake by stop() runs nothing
    thread.stop();                  // a second stop is harmless
}

TEST(DisplayThreadTest, ClosingEndsTheLoopAndSkipsPendingRuns) {
    ManualResetEvent event;
    std::atomic<bool> closing{true};
    RunCounter counter;
    int calls = 0;
    DisplayThread thread(
        event, closing,
        [&](const std::atomic<bool>& giveUp, const std::function<void()>& fn) {
            ++calls;
            return directCall(giveUp, fn);
        },
        [&] { counter.hit(); }, 1);
    event.set();
    thread.start();
    thread.stop();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(counter.count(), 0);
}

TEST(DisplayThreadTest, AFailingOrThrowingUiCallDoesNotEndTheThread) {
    ManualResetEvent event;
    std::atomic<bool> closing{false};
    RunCounter counter;
    std::atomic<int> attempt{0};
    DisplayThread thread(
        event, closing,
        [&](const std::atomic<bool>&, const std::function<void()>& fn) {
            const int a = attempt++;
            if (a == 0) {
                counter.hit();
                return false;  // gave up
            }
            if (a == 1) {
                counter.hit();
                throw std::runtime_error("call failed");
            }
            fn();
            return true;
        },
        [&] { counter.hit(); }, kLongWaitMs);
    thread.start();
    for (int n = 1; n <= 3; ++n) {
        event.set();
        ASSERT_TRUE(counter.waitFor(n));
    }
    thread.stop();
    EXPECT_EQ(thread.runs(), 1u);  // only the call that ran the refresher counts
}

// With the real call into the UI thread: runs happen in the UI thread, and stopping from the UI thread
// while a call waits for it does not deadlock.
TEST(DisplayThreadTest, RunsInTheUiThreadAndStopsFromItWithoutDeadlock) {
    QObject context;
    ManualResetEvent event;
    std::atomic<bool> closing{false};
    std::atomic<int> uiRuns{0};
    std::atomic<bool> inUiThread{true};
    const auto uiThread = std::this_thread::get_id();
    DisplayThread thread(
        event, closing,
        [&](const std::atomic<bool>& giveUp, const std::function<void()>& fn) {
            return blockingUiCall(&context, giveUp, fn);
        },
        [&] {
            if (std::this_thread::get_id() != uiThread) inUiThread = false;
            ++uiRuns;
        },
        kLongWaitMs);
    thread.start();
    event.set();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (thread.runs() < 1 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(thread.runs(), 1u);
    EXPECT_EQ(uiRuns.load(), 1);
    EXPECT_TRUE(inUiThread.load());

    // Wake it again but keep the UI thread busy: the call waits for us, and stop() must still return.
    event.set();
    thread.stop();
    EXPECT_FALSE(thread.running());
    QCoreApplication::processEvents();  // a call that was given up never runs
    EXPECT_EQ(uiRuns.load(), 1);
}

}  // namespace
}  // namespace kv
