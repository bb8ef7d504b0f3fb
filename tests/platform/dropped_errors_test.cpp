#include "platform/dropped_errors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/log.h"

namespace kv {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

// A clock the test moves by hand; read from any thread.
struct TestClock {
    std::atomic<int64_t> ms{1000};
    DroppedErrors::Clock clock() {
        return [this] { return TimePoint(std::chrono::milliseconds(ms.load())); };
    }
};

template <class E>
void dropThrown(DroppedErrors& d, E error) {
    try {
        throw error;
    } catch (...) {
        d.drop();
    }
}

TEST(DroppedErrors, FirstErrorAtOnceThenAtMostOneLineASecondWithTheCount) {
    TestClock t;
    DroppedErrors d("link: test: write", t.clock());
    LogCapture log;

    dropThrown(d, std::runtime_error("connection reset"));
    ASSERT_EQ(log.lines(), std::vector<std::string>{"link: test: write failed: connection reset"});

    // Within the second: counted, not logged.
    for (int i = 0; i < 5; ++i) dropThrown(d, std::runtime_error("again"));
    t.ms += 999;
    dropThrown(d, std::runtime_error("again"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(d.count(), 7u);

    // A second after the last line: one line with what was dropped since it and in all.
    t.ms += 1;
    dropThrown(d, std::runtime_error("broken pipe"));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1],
              "link: test: write failed: broken pipe (7 errors since the last line, 8 in all)");

    // The limit counts from the last line, not from the first error.
    t.ms += 500;
    dropThrown(d, std::runtime_error("x"));
    EXPECT_EQ(log.lines().size(), 2u);
    t.ms += 500;
    dropThrown(d, 42);  // not a std::exception
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[2],
              "link: test: write failed: unknown error (2 errors since the last line, 10 in all)");
    EXPECT_EQ(d.count(), 10u);
}

TEST(DroppedErrors, CountsEveryErrorFromSeveralThreads) {
    TestClock t;
    DroppedErrors d("state: test", t.clock());
    LogCapture log;
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < kEach; ++n) {
                dropThrown(d, std::runtime_error("boom"));
                if (n % 500 == 0) t.ms += 1000;  // lets a line through now and then
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(d.count(), uint64_t(kThreads * kEach));
    // One line for the first error, then at most one per advance of the clock, each a whole line.
    const auto lines = log.lines();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), 1u + kThreads * (kEach / 500));
    EXPECT_EQ(lines[0], "state: test failed: boom");
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find("state: test failed: boom ("), std::string::npos);
}

}  // namespace
}  // namespace kv
