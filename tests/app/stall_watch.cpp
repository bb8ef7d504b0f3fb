/*
 * Implements the stall watchdog: the constructor starts a watch thread that reads the watched
 * thread's /proc task files every 10 ms and compares the time since its last beat with interval
 * plus threshold. On a stall it counts each sample's state key and sends a real-time signal to the
 * watched thread. That thread's handler stores its own backtrace in file-scope globals. When the
 * beat count moves again, the watch thread waits briefly for that stack, builds a StallReport from
 * sample differences and calls the report callback with the mutex released. beat() only touches
 * two atomics, so the watched thread never takes the mutex.
 */
#include "stall_watch.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace kv::drive {

namespace {

// Monotonic nanoseconds, used by beats, the watch loop and the signal handler so their times can
// be compared; e.g. 2 s and 5 ns gives 2000000005.
int64_t nowNs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The call stack the watched thread takes of itself when asked (one watch at a time).
constexpr int kMaxFrames = 40;
// Written only by the signal handler and read by the watch thread once g_takenNs is nonzero; the
// handler stores the frame count before the time, and the reader loads them in the opposite order.
void* g_frames[kMaxFrames];
std::atomic<int> g_frameCount{0};
std::atomic<int64_t> g_takenNs{0};
// Set by the watch thread just before it sends the signal; the handler's exchange makes each
// request answer at most once and ignores signals that arrive unasked.
std::atomic<bool> g_wanted{false};
// Computed at run time because glibc's SIGRTMIN is not a compile-time constant.
const int kStackSignal = SIGRTMIN + 7;

void onStackSignal(int) {
    // Clearing the flag first means a second delivery for the same request leaves the first stack
    // in place.
    if (!g_wanted.exchange(false)) return;
    // backtrace may change errno, and the interrupted code must find errno as it left it.
    const int saved = errno;
    g_frameCount.store(::backtrace(g_frames, kMaxFrames));
    g_takenNs.store(nowNs());
    errno = saved;
}

// Returns an empty string when the file cannot be opened or is empty, which callers treat as
// missing data.
std::string readFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The names of the system calls a UI thread is likely to wait in (x86-64 numbers).
std::string syscallName(const std::string& field) {
    // An empty field becomes "?" and the literal "running" passes through unchanged; any other
    // text is parsed as a number.
    if (field.empty() || field == "running") return field.empty() ? "?" : "running";
    const long n = std::strtol(field.c_str(), nullptr, 10);
    // A negative number is reported as "none".
    if (n < 0) return "none";
#if defined(__x86_64__)
    // Built once, on first call; only the watch thread reaches this through sample().
    static const std::map<long, const char*> names = {{0, "read"},
                                                      {1, "write"},
                                                      {2, "open"},
                                                      {3, "close"},
                                                      {4, "stat"},
                                                      {5, "fstat"},
                                                      {6, "lstat"},
                                                      {7, "poll"},
                                                      {8, "lseek"},
                                                      {9, "mmap"},
                                                      {10, "mprotect"},
                                                      {11, "munmap"},
                                                      {12, "brk"},
                                                      {16, "ioctl"},
                                                      {17, "pread64"},
                                                      {18, "pwrite64"},
                                                      {19, "readv"},
                                                      {20, "writev"},
                                                      {21, "access"},
                                                      {23, "select"},
                                                      {24, "sched_yield"},
                                                      {25, "mremap"},
                                                      {28, "madvise"},
                                                      {35, "nanosleep"},
                                                      {42, "connect"},
                                                      {44, "sendto"},
                                                      {45, "recvfrom"},
                                                      {46, "sendmsg"},
                                                      {47, "recvmsg"},
                                                      {74, "fsync"},
                                                      {75, "fdatasync"},
                                                      {77, "ftruncate"},
                                                      {82, "rename"},
                                                      {87, "unlink"},
                                                      {202, "futex"},
                                                      {217, "getdents64"},
                                                      {228, "clock_gettime"},
                                                      {230, "clock_nanosleep"},
                                                      {232, "epoll_wait"},
                                                      {257, "openat"},
                                                      {262, "newfstatat"},
                                                      {271, "ppoll"},
                                                      {281, "epoll_pwait"},
                                                      {285, "fallocate"},
                                                      {290, "eventfd2"},
                                                      {332, "statx"},
                                                      {441, "epoll_pwait2"}};
    // Unlisted numbers, and every number on other architectures, fall through to "syscall<n>",
    // e.g. 500 gives "syscall500".
    if (auto it = names.find(n); it != names.end()) return it->second;
#endif
    return "syscall" + std::to_string(n);
}

// Names a return address as "symbol (module+0xoffset)", or as the bare address when dladdr finds
// no module for it.
std::string frameName(void* address) {
    Dl_info info{};
    std::ostringstream out;
    if (::dladdr(address, &info) == 0 || !info.dli_fname) {
        out << address;
        return out.str();
    }
    // A symbol name is only present when dladdr resolves one; without it the line holds just the
    // module and offset.
    if (info.dli_sname) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        // Falls back to the mangled name when demangling fails.
        std::string name = status == 0 && demangled ? demangled : info.dli_sname;
        std::free(demangled);
        // Arguments and templates make a line unreadable: the function's name is enough.
        if (name.size() > 120) name = name.substr(0, 117) + "...";
        out << name << ' ';
    }
    // Keeps only the module's file name. The offset is measured from the module's load base, so it
    // is the same across runs even when the load address changes.
    const char* base = std::strrchr(info.dli_fname, '/');
    out << '(' << (base ? base + 1 : info.dli_fname) << "+0x" << std::hex
        << (uintptr_t(address) - uintptr_t(info.dli_fbase)) << ')';
    return out.str();
}

}  // namespace

// Fixed notation with precision 0 prints the millisecond figures as whole numbers, e.g. 612.7 as
// 613.
std::string StallReport::text() const {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(0);
    out << "late_ms=" << lateMs << " ran_ms=" << ranMs << " waited_for_cpu_ms=" << queuedMs
        << " steal_ms=" << stealMs << " minflt=" << minorFaults << " majflt=" << majorFaults << " seen=[";
    // Seen entries are joined by "; ", and stack frames by " < " with the innermost first.
    for (size_t i = 0; i < seen.size(); ++i) out << (i ? "; " : "") << seen[i];
    out << "] stack" << (stackAfterBeat ? "_after_beat" : "") << "=[";
    for (size_t i = 0; i < stack.size(); ++i) out << (i ? " < " : "") << stack[i];
    out << ']';
    return out.str();
}

// Must be constructed on the thread to be watched, because tid_ is the caller's kernel thread id,
// used for the /proc paths and for tgkill.
StallWatch::StallWatch(double intervalMs, double thresholdMs, Report report)
    : tid_(pid_t(::syscall(SYS_gettid))),
      intervalMs_(intervalMs),
      thresholdMs_(thresholdMs),
      report_(std::move(report)),
      lastBeatNs_(nowNs()) {
    // backtrace() loads its unwinder on first use: not in the signal handler.
    void* warm[2];
    ::backtrace(warm, 2);
    // The handler is process-wide and the frame buffers are globals, so a second live watch would
    // share them.
    struct sigaction action {};
    action.sa_handler = onStackSignal;
    action.sa_flags = SA_RESTART;  // a blocking call the signal interrupts goes on
    sigemptyset(&action.sa_mask);
    ::sigaction(kStackSignal, &action, nullptr);
    // Started last, once every member the loop reads has been initialized.
    thread_ = std::thread([this] { run(); });
}

// stop_ is set under the mutex before notifying, so the loop sees it either in its wait predicate
// or at the loop check, and join cannot hang on a missed wakeup.
StallWatch::~StallWatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // Disarms a request still pending, so a late signal to the thread does nothing.
    g_wanted.store(false);
}

// Lock-free. The time is stored before the count, and the loop detects a new beat by a changed
// count.
void StallWatch::beat() {
    lastBeatNs_.store(nowNs());
    beats_.fetch_add(1);
}

// Reads the watched thread's current state from /proc. Fields that cannot be read keep their
// defaults ('?', 0 or empty).
StallWatch::Sample StallWatch::sample() const {
    const std::string task = "/proc/self/task/" + std::to_string(tid_) + "/";
    Sample s;
    // stat: "pid (name) state ppid ... minflt(10) cminflt majflt(12) ..."; the name may hold spaces.
    const std::string stat = readFirstLine(task + "stat");
    // Parsing starts after the last ')', so a thread name holding spaces or parentheses cannot
    // shift the fields. f[0] is the state, f[7] minflt and f[9] majflt.
    if (auto close = stat.rfind(')'); close != std::string::npos) {
        std::istringstream fields(stat.substr(close + 1));
        std::string f[10];
        for (auto& x : f) fields >> x;
        s.state = f[0].empty() ? '?' : f[0][0];
        s.minflt = std::atol(f[7].c_str());
        s.majflt = std::atol(f[9].c_str());
    }
    // schedstat's first two figures are nanoseconds on a CPU and nanoseconds waiting on a run
    // queue; both stay 0 if the file cannot be read.
    std::istringstream(readFirstLine(task + "schedstat")) >> s.ranNs >> s.queuedNs;
    std::string call;
    // Only the first token of the syscall file is kept: the number, or "running".
    std::istringstream(readFirstLine(task + "syscall")) >> call;
    s.syscall = syscallName(call);
    s.wchan = readFirstLine(task + "wchan");
    // An empty wchan becomes "0", so a non-running key always has three parts.
    if (s.wchan.empty()) s.wchan = "0";
    // The machine's steal time: the eighth figure of /proc/stat's "cpu" line, in clock ticks.
    std::istringstream cpu(readFirstLine("/proc/stat"));
    std::string label;
    uint64_t v[8] = {};
    cpu >> label;
    // Figures that are missing stay 0, so stealTicks is 0 when the line is short.
    for (auto& x : v) cpu >> x;
    s.stealTicks = v[7];
    return s;
}

// Loop of the watch thread. It keeps a baseline sample from just after the latest beat, detects a
// stall, collects keys until the beat count changes, then reports.
void StallWatch::run() {
    // Milliseconds per clock tick, e.g. 100 ticks per second give 10 ms.
    const double tickMs = 1000.0 / double(::sysconf(_SC_CLK_TCK));
    // A key is the state and syscall, plus wchan unless running, e.g. "S read pipe_read" or "R
    // running".
    auto keyOf = [](const Sample& s) {
        std::string key = std::string(1, s.state) + ' ' + s.syscall;
        if (s.syscall != "running") key += ' ' + s.wchan;
        return key;
    };
    // The first sample after the latest beat, and what each sample since then saw: a stall is reported
    // from the beat on, not only from the moment it was noticed.
    Sample before = sample();
    // Beat count at the time before was taken; a different count means a new beat and a fresh
    // baseline.
    uint64_t beforeBeats = 0;
    std::vector<std::string> sinceBeat;
    bool inStall = false;
    uint64_t stallBeats = 0;
    int64_t stallFromNs = 0;
    // seen counts the samples per key, and seenOrder keeps the keys in first-seen order for the
    // report.
    std::map<std::string, int> seen;
    std::vector<std::string> seenOrder;
    auto see = [&](const std::string& key) {
        if (seen[key]++ == 0) seenOrder.push_back(key);
    };
    // The mutex is held throughout except while waiting, while sleeping for the stack, and while
    // calling the report.
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        // A 10 ms poll that returns early only when the destructor sets stop_.
        wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; });
        if (stop_) break;
        const Sample now = sample();
        const uint64_t beats = beats_.load();
        const int64_t lastBeat = lastBeatNs_.load();
        const double sinceBeatMs = double(nowNs() - lastBeat) / 1e6;
        if (!inStall) {
            if (beats != beforeBeats) {
                beforeBeats = beats;
                before = now;
                sinceBeat.clear();
            }
            // A stall starts once the time since the beat exceeds interval plus threshold. With
            // interval 10 and threshold 100, a beat 111 ms old starts one and a beat 110 ms old
            // does not.
            if (sinceBeatMs - intervalMs_ <= thresholdMs_) {
                // Capped at 64 keys, about 640 ms of samples, so a long quiet wait does not grow
                // the list.
                if (sinceBeat.size() < 64) sinceBeat.push_back(keyOf(now));
                continue;
            }
            // The stall counts from the last beat, and the samples already taken since that beat
            // are counted in.
            inStall = true;
            stallBeats = beats;
            stallFromNs = lastBeat;
            seen.clear();
            seenOrder.clear();
            for (const auto& key : sinceBeat) see(key);
            // Cleared before arming, so a zero g_takenNs later means the thread has not answered
            // this request.
            g_frameCount.store(0);
            g_takenNs.store(0);
            g_wanted.store(true);
            ::syscall(SYS_tgkill, ::getpid(), tid_, kStackSignal);
        }
        // An unchanged beat count means the stall is still going; this sample is counted.
        if (beats == stallBeats) {
            see(keyOf(now));
            continue;
        }
        // The beat came: the stall is over. The stack is there unless the thread only now ran again.
        const int64_t beatNs = lastBeat;
        // Waits up to five more 10 ms rounds for the handler to answer, with the mutex released so
        // the destructor is not held up.
        for (int i = 0; i < 5 && g_takenNs.load() == 0; ++i) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lock.lock();
        }
        // Disarmed before reading, so a signal still pending does not overwrite the frames while
        // they are read.
        g_wanted.store(false);
        StallReport r;
        // Beat gap minus interval; e.g. beats 620 ms apart with a 10 ms interval give 610.
        r.lateMs = double(beatNs - stallFromNs) / 1e6 - intervalMs_;
        // These are differences from before, the first sample after the stalled beat, so they
        // cover the stall from its start to this sample.
        r.ranMs = double(now.ranNs - before.ranNs) / 1e6;
        r.queuedMs = double(now.queuedNs - before.queuedNs) / 1e6;
        // Steal ticks times milliseconds per tick; e.g. 3 ticks at 10 ms give 30.
        r.stealMs = double(now.stealTicks - before.stealTicks) * tickMs;
        r.minorFaults = now.minflt - before.minflt;
        r.majorFaults = now.majflt - before.majflt;
        for (const auto& key : seenOrder) r.seen.push_back(key + " x" + std::to_string(seen[key]));
        const int64_t taken = g_takenNs.load();
        if (taken != 0) {
            // A stack taken after the beat means the thread only ran again once the stall was
            // over, so it may show later code.
            r.stackAfterBeat = taken > beatNs;
            // Frame 0 is the signal handler, frame 1 the kernel's return from it.
            const int count = g_frameCount.load();
            for (int i = 2; i < count; ++i) r.stack.push_back(frameName(g_frames[i]));
        }
        // Resets to the idle state, with this sample as the baseline for the next stall.
        inStall = false;
        beforeBeats = beats;
        before = now;
        sinceBeat.clear();
        lock.unlock();
        // Called unlocked so a slow callback does not hold the mutex that the destructor needs.
        report_(r);
        lock.lock();
    }
}

}  // namespace kv::drive
