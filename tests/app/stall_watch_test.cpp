// The UI thread's stall watchdog of kvestra-drive: a thread blocked in a call and a thread busy in its own
// code are each reported with what they were doing and where.
#include "stall_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kv::drive {

// Kept apart (and exported) so the stack can name them.
__attribute__((noinline)) ssize_t stallWatchTestWaitForByte(int fd) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    asm volatile("" ::: "memory");
    return n;
}

__attribute__((noinline)) uint64_t stallWatchTestSpin(std::chrono::milliseconds howLong) {
    const auto until = std::chrono::steady_clock::now() + howLong;
    volatile uint64_t turns = 0;
    while (std::chrono::steady_clock::now() < until) turns = turns + 1;
    return turns;
}

namespace {

struct Reports {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<StallReport> list;
    StallWatch::Report sink() {
        return [this](const StallReport& r) {
            std::lock_guard<std::mutex> lock(mutex);
            list.push_back(r);
            arrived.notify_all();
        };
    }
    // The first report whose stack names `function`, waited for up to 2 s.
    std::optional<StallReport> naming(const std::string& function) {
        std::unique_lock<std::mutex> lock(mutex);
        std::optional<StallReport> found;
        arrived.wait_for(lock, std::chrono::seconds(2), [&] {
            for (const auto& r : list)
                for (const auto& frame : r.stack)
                    if (frame.find(function) != std::string::npos) found = r;
            return found.has_value();
        });
        return found;
    }
    std::string all() {
        std::lock_guard<std::mutex> lock(mutex);
        std::string s;
        for (const auto& r : list) s += r.text() + "\n";
        return s;
    }
};

TEST(StallWatch, ABlockingCallIsReportedWithTheCallAndItsCaller) {
    Reports reports;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    {
        StallWatch watch(10, 100, reports.sink());
        watch.beat();
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            [[maybe_unused]] ssize_t n = ::write(pipeFds[1], "x", 1);
        });
        // The watchdog's signal must not cut the call short: it goes on and gets its byte.
        EXPECT_EQ(stallWatchTestWaitForByte(pipeFds[0]), 1);
        watch.beat();
        writer.join();
        const auto r = reports.naming("stallWatchTestWaitForByte");
        ASSERT_TRUE(r.has_value()) << reports.all();
        EXPECT_GE(r->lateMs, 400) << r->text();
        EXPECT_FALSE(r->stackAfterBeat) << r->text();
        bool sawRead = false;
        for (const auto& s : r->seen) sawRead = sawRead || s.rfind("S read ", 0) == 0;
        EXPECT_TRUE(sawRead) << r->text();
    }
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST(StallWatch, CodeThatRunsTooLongIsReportedRunningWithItsFunction) {
    Reports reports;
    StallWatch watch(10, 100, reports.sink());
    watch.beat();
    EXPECT_GT(stallWatchTestSpin(std::chrono::milliseconds(500)), 0u);
    watch.beat();
    const auto r = reports.naming("stallWatchTestSpin");
    ASSERT_TRUE(r.has_value()) << reports.all();
    EXPECT_GE(r->lateMs, 300) << r->text();
    // Seen running or waiting for a CPU (the machine may be busy), never asleep in a call.
    for (const auto& s : r->seen) EXPECT_EQ(s.rfind("R ", 0), 0u) << r->text();
    // What it ran and what it waited for make up most of the stall.
    EXPECT_GT(r->ranMs + r->queuedMs + r->stealMs, r->lateMs * 0.5) << r->text();
}

}  // namespace
}  // namespace kv::drive
