// Backlight, battery and power-off against fake folders and a fake command runner: nothing here touches
// the real /sys or shuts anything down.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/backlight.h"
#include "platform/battery.h"
#include "platform/power.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

struct TempDir : test::TempDir {
    TempDir() : test::TempDir("kv-sys") {}
};

// The parent folders are created first, so a test can name a nested path such as BAT0/status
// directly.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Returns only the first line, without its newline. A missing file reads as an empty string, which
// the "no group file" case expects.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return s;
}

// The percent is scaled by the maximum and rounded to nearest: 50% of 937 is 468.5, written as
// 469, and 1% is 9.37, written as 9. The value never goes below 1, and anything above 100% is
// capped at 937.
TEST(Backlight, WritesPercentScaledByMaximum) {
    TempDir tmp;
    const fs::path dev = tmp.path() / "intel_backlight";
    writeFile(dev / "max_brightness", "937\n");
    writeFile(dev / "brightness", "0\n");
    SysfsBacklight bl(dev);
    const std::vector<std::pair<int, std::string>> cases = {{100, "937"}, {50, "469"}, {1, "9"},
                                                            {0, "1"},     {-5, "1"},   {250, "937"}};
    for (const auto& [percent, raw] : cases) {
        SCOPED_TRACE(percent);
        EXPECT_TRUE(bl.setPercent(percent));
        EXPECT_EQ(readFile(dev / "brightness"), raw);
    }
}

// A maximum of 0, a non-numeric maximum and a missing folder each make setPercent return false;
// NullBacklight always does.
TEST(Backlight, BrokenOrMissingDeviceFailsQuietly) {
    TempDir tmp;
    writeFile(tmp.path() / "zero" / "max_brightness", "0\n");
    writeFile(tmp.path() / "junk" / "max_brightness", "lots\n");
    EXPECT_FALSE(SysfsBacklight(tmp.path() / "zero").setPercent(50));
    EXPECT_FALSE(SysfsBacklight(tmp.path() / "junk").setPercent(50));
    EXPECT_FALSE(SysfsBacklight(tmp.path() / "absent").setPercent(50));
    EXPECT_FALSE(NullBacklight().setPercent(50));
}

// b_second is created first, but automatic choice goes by name, so a_first is taken.
TEST(Backlight, ChoosesDeviceByOption) {
    TempDir tmp;
    const fs::path cls = tmp.path() / "class";
    writeFile(cls / "b_second" / "max_brightness", "10\n");
    writeFile(cls / "a_first" / "max_brightness", "10\n");
    // Auto: the first device by name.
    EXPECT_TRUE(makeBacklight("", cls)->setPercent(30));
    EXPECT_EQ(readFile(cls / "a_first" / "brightness"), "3");
    EXPECT_FALSE(fs::exists(cls / "b_second" / "brightness"));
    // Explicit path.
    EXPECT_TRUE(makeBacklight((cls / "b_second").string(), cls)->setPercent(70));
    EXPECT_EQ(readFile(cls / "b_second" / "brightness"), "7");
    // None, and an empty class folder.
    EXPECT_FALSE(makeBacklight("none", cls)->setPercent(70));
    EXPECT_FALSE(makeBacklight("", tmp.path() / "empty")->setPercent(70));
}

TEST(Battery, ReadsFirstBatterySupply) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // relative path, contents
        BatteryStatus expected;
    };
    const std::vector<Case> cases = {
        {"no supplies", {}, {false, false, 255}},
        {"mains only", {{"AC/type", "Mains\n"}}, {false, false, 255}},
        {"discharging",
         {{"AC/type", "Mains\n"},
          {"BAT0/type", "Battery\n"},
          {"BAT0/status", "Discharging\n"},
          {"BAT0/capacity", "42\n"}},
         {true, false, 42}},
        {"charging",
         {{"BAT1/type", "Battery\n"}, {"BAT1/status", "Charging\n"}, {"BAT1/capacity", "100\n"}},
         {true, true, 100}},
        {"no percentage", {{"BAT0/type", "Battery\n"}, {"BAT0/status", "Unknown\n"}}, {true, false, 255}},
        {"garbage percentage", {{"BAT0/type", "Battery\n"}, {"BAT0/capacity", "9x\n"}}, {true, false, 255}},
        {"removed battery", {{"BAT0/type", "Battery\n"}, {"BAT0/present", "0\n"}}, {false, false, 255}},
    };
    // Each case gets its own folder. A supply counts only when its type reads Battery and it is
    // not marked present 0. Only "Charging" sets charging, and a missing or non-numeric capacity
    // leaves percent at 255.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        for (const auto& [rel, text] : c.files) writeFile(tmp.path() / rel, text);
        const BatteryStatus s = SysfsBattery(tmp.path()).read();
        EXPECT_EQ(s.present, c.expected.present);
        EXPECT_EQ(s.charging, c.expected.charging);
        EXPECT_EQ(s.percent, c.expected.percent);
    }
}

// The injected runner receives the program and its arguments, and powerOff returns whatever the
// runner returns.
TEST(PowerOff, SystemPowerOffAsksSystemctlAndReportsItsResult) {
    for (bool succeeds : {true, false}) {
        std::vector<std::string> seen;
        SystemPowerOff power([&](const std::string& program, const std::vector<std::string>& args) {
            seen.push_back(program);
            seen.insert(seen.end(), args.begin(), args.end());
            return succeeds;
        });
        EXPECT_EQ(power.powerOff(), succeeds);
        EXPECT_EQ(seen, (std::vector<std::string>{"systemctl", "poweroff"}));
    }
}

// A zero exit status is true. A non-zero status and a program that cannot be started are both
// false.
TEST(PowerOff, RunCommandReportsExitStatus) {
    EXPECT_TRUE(SystemPowerOff::runCommand("true", {}));
    EXPECT_FALSE(SystemPowerOff::runCommand("false", {}));
    EXPECT_FALSE(SystemPowerOff::runCommand("/nonexistent/kv-no-such-program", {}));
}

TEST(PowerOff, NoPowerOffOnlyQuits) {
    int quits = 0;
    // powerOff calls the quit callback exactly once and reports success.
    QuitPowerOff power([&] { ++quits; });
    EXPECT_TRUE(power.powerOff());
    EXPECT_EQ(quits, 1);
    // Refused priorities are ignored, never fatal.
    raiseProcessPriority();
    raiseThreadPriority(5);
}

// A thread started before the raise (the toolkit's display reader is one) is raised with the process.
TEST(Priority, RaisingTheProcessRaisesTheThreadsThatAlreadyRun) {
    auto niceOf = [](long tid) {
        // errno is cleared first because -1 is both a valid nice value and the error return of
        // getpriority.
        errno = 0;
        return ::getpriority(PRIO_PROCESS, id_t(tid));
    };
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::atomic<long> tid{0};
    // The thread lowers itself to nice 5, publishes its id and then blocks until done. This keeps
    // it alive while its priority is read.
    std::thread earlier([&] {
        const long self = ::syscall(SYS_gettid);
        (void)::setpriority(PRIO_PROCESS, id_t(self), 5);  // below the process's level, whatever it is
        tid = self;
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return done; });
    });
    while (tid == 0) std::this_thread::yield();
    const int before = niceOf(tid);
    raiseProcessPriority();
    const int self = niceOf(::syscall(SYS_gettid));
    const int after = niceOf(tid);
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_all();
    earlier.join();
    // The thread is released and joined before any skip, so an unprivileged run that cannot reach
    // -10 never leaves it waiting.
    if (self > -10) GTEST_SKIP() << "this system refuses a nice value of -10 (nice " << self << ")";
    EXPECT_EQ(before, 5);
    EXPECT_EQ(after, -10);
}

// The session's scheduling group, against stand-in files: only ever raised, only while autogroup is on.
TEST(Priority, SchedulingGroupIsRaisedOnlyWhenLowerAndAutogroupIsOn) {
    struct Case {
        const char* what;
        const char* switchText;  // nullptr: no such file
        const char* groupText;   // nullptr: no such file
        bool set;
        const char* groupAfter;
    };
    // Only a group line of the form "/autogroup-N nice V", with V above -10 and the switch reading
    // 1, is rewritten, and then to just "-10". Every other case leaves the file as it was.
    const Case cases[] = {
        {"group at 0 is raised", "1\n", "/autogroup-19 nice 0\n", true, "-10"},
        {"group at 19 is raised", "1\n", "/autogroup-3 nice 19\n", true, "-10"},
        {"group already at the level", "1\n", "/autogroup-3 nice -10\n", false, "/autogroup-3 nice -10"},
        {"group higher is never lowered", "1\n", "/autogroup-3 nice -15\n", false, "/autogroup-3 nice -15"},
        {"autogroup off", "0\n", "/autogroup-3 nice 0\n", false, "/autogroup-3 nice 0"},
        {"no autogroup switch", nullptr, "/autogroup-3 nice 0\n", false, "/autogroup-3 nice 0"},
        {"no group file", "1\n", nullptr, false, ""},
        {"unreadable group text", "1\n", "nonsense\n", false, "nonsense"},
        {"other word than nice", "1\n", "/autogroup-3 weight 0\n", false, "/autogroup-3 weight 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const fs::path group = tmp.path() / "autogroup", onOff = tmp.path() / "sched_autogroup_enabled";
        if (c.switchText) writeFile(onOff, c.switchText);
        if (c.groupText) writeFile(group, c.groupText);
        // The result reports whether the group file was written.
        EXPECT_EQ(raiseSchedulingGroup(-10, group.string(), onOff.string()), c.set);
        EXPECT_EQ(readFile(group), c.groupAfter);
    }
}

}  // namespace
}  // namespace kv
