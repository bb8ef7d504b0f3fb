// Calls from worker threads into the UI thread, and the event they wait on.
#include "platform/ui_call.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <chrono>
#include <thread>

#include "platform/manual_reset_event.h"

namespace kv {
namespace {

// Processes UI events until `done` or the time limit.
template <typename Pred>
bool spinUntil(Pred done, int ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST(UiCall, BlockingCallRunsInTheUiThread) {
    QObject target;
    std::atomic<bool> closing{false};
    std::atomic<bool> finished{false};
    bool result = false;
    QThread* ranIn = nullptr;
    std::thread worker([&] {
        result = blockingUiCall(&target, closing, [&] { ranIn = QThread::currentThread(); });
        finished = true;
    });
    EXPECT_TRUE(spinUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranIn, target.thread());

    // From the UI thread itself it runs at once.
    bool direct = false;
    EXPECT_TRUE(blockingUiCall(&target, closing, [&] { direct = true; }));
    EXPECT_TRUE(direct);
}

// The UI thread is busy waiting for the worker (as in shutdown): once closing is set the worker gives up,
// and the abandoned call never runs later.
TEST(UiCall, BlockingCallGivesUpWhenClosing) {
    QObject target;
    std::atomic<bool> closing{false};
    std::atomic<bool> ran{false};
    ManualResetEvent workerDone;
    bool result = true;
    std::thread worker([&] {
        result = blockingUiCall(&target, closing, [&] { ran = true; });
        workerDone.set();
    });
    EXPECT_FALSE(workerDone.wait(100));  // blocked: nobody serves the call
    closing = true;
    EXPECT_TRUE(workerDone.wait(5000));
    worker.join();
    EXPECT_FALSE(result);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran.load());

    EXPECT_FALSE(blockingUiCall(&target, closing, [&] { ran = true; }));  // already closing
    EXPECT_FALSE(ran.load());
}

TEST(UiCall, BlockingCallGivesUpWhenTheTargetIsGone) {
    auto* target = new QObject;
    std::atomic<bool> closing{false};
    ManualResetEvent posted, workerDone;
    bool result = true;
    std::atomic<bool> ran{false};
    std::thread worker([&] {
        posted.set();
        result = blockingUiCall(target, closing, [&] { ran = true; });
        workerDone.set();
    });
    posted.wait(5000);
    EXPECT_FALSE(workerDone.wait(300));  // the call is queued, not served
    delete target;                       // drops the queued call
    EXPECT_TRUE(workerDone.wait(5000));
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(ran.load());
}

TEST(UiCall, PostRunsLaterInTheUiThread) {
    QObject target;
    int runs = 0;
    std::thread worker([&] { EXPECT_TRUE(postToUi(&target, [&] { ++runs; })); });
    worker.join();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(spinUntil([&] { return runs == 1; }));
    EXPECT_FALSE(postToUi(nullptr, [] {}));
}

TEST(ManualResetEvent, StaysSetUntilReset) {
    ManualResetEvent e;
    EXPECT_FALSE(e.wait(0));
    e.set();
    EXPECT_TRUE(e.wait(0));
    EXPECT_TRUE(e.wait(0));  // still set: every waiter passes
    std::thread other([&] { EXPECT_TRUE(e.wait(1000)); });
    other.join();
    e.reset();
    EXPECT_FALSE(e.wait(10));
    std::thread setter([&] { e.set(); });
    EXPECT_TRUE(e.wait(5000));
    setter.join();
}

}  // namespace
}  // namespace kv
