/*
 * Tests for the logging. formatLogLine builds one line from a time, a name and a text, and
 * flattens any line breaks in the text. logLine writes whole lines to standard error even when
 * many threads log at once. While a LogCapture lives, it takes the lines logged, and captures
 * nest.
 */
#include "platform/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace kv {
namespace {

TEST(Log, LineHasTheLocalTimeToTheMillisecondTheNameAndOneLineOfText) {
    // Months count from 0 and years from 1900, so this is December 2026. tm_isdst = -1 lets mktime
    // decide daylight saving, so the local time round-trips to 03:04:05.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 13;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    t.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(7);
    // Each \n and \r becomes a space and the trailing break is dropped: "a\nb\r\nc\n" gives "a b
    // c", with two spaces where "\r\n" stood.
    EXPECT_EQ(formatLogLine(when, "kvestra", "link: connected"),
              "2026-12-13 03:04:05.007 kvestra: link: connected");
    // A cause that carries line breaks still makes one line.
    EXPECT_EQ(formatLogLine(when, "kvestra-sim", "a\nb\r\nc\n"),
              "2026-12-13 03:04:05.007 kvestra-sim: a b  c");
}

TEST(Log, LinesFromManyThreadsReachStandardErrorWholeAndStamped) {
    // mkstemp fills in the X's and opens the file. dup2 then points standard error at it, while
    // the dup keeps the old descriptor for restoring.
    char path[] = "/tmp/kv_log_test_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const int saved = dup(STDERR_FILENO);
    ASSERT_GE(dup2(fd, STDERR_FILENO), 0);
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i)
                    logLine("thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                            std::string(100, char('a' + t)));
            });
        }
        for (auto& th : threads) th.join();
    }
    // Standard error is restored before the file is read back, so later test output reaches the
    // terminal again.
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(fd);

    std::ifstream in(path);
    // The whole line must match. Then the last filler letter must equal 'a' plus the thread digit,
    // so bytes from another thread spliced into a line fail one check or the other.
    const std::regex shape(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} kvestra: thread (\d) line \d+ ([a-d])+)");
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        EXPECT_EQ(line.back(), char('a' + std::stoi(m[1]))) << line;  // no other thread's bytes inside
        ++count;
    }
    // 4 threads × 200 lines = 800 lines, none lost or split.
    EXPECT_EQ(count, kThreads * kLines);
    std::remove(path);
}

TEST(Log, CaptureTakesTheLinesWhileItLivesAndNestsBack) {
    // The inner capture takes "two" with its newline stripped. The outer capture gets only lines
    // logged while no inner capture lives, and contains matches substrings, so "hre" is found in
    // "three".
    LogCapture outer;
    logLine("one");
    {
        LogCapture inner;
        logLine("two\n");
        EXPECT_EQ(inner.lines(), std::vector<std::string>{"two"});
    }
    logLine("three");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"one", "three"}));
    EXPECT_TRUE(outer.contains("hre"));
    EXPECT_FALSE(outer.contains("two"));
}

}  // namespace
}  // namespace kv
