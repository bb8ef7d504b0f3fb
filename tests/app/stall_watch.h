// A watchdog for the UI thread of a long run. A thread of its own looks at the watched thread every 10 ms;
// when the watched thread's beat is more than a threshold late, it notes what the thread is doing (its
// scheduler state, the system call it is in and where the kernel holds it, from /proc/self/task/<tid>) and
// asks the thread for its own call stack (a signal, handled as soon as the thread runs in user space
// again). When the beat comes again it reports the stall: how long, what the thread was seen doing, the
// page faults it took, the time it ran and the time it waited for a CPU, the time the hypervisor took from
// the machine (steal), and the call stack. So a stall can be told apart: a machine that gave the thread no
// time, a page fault, a blocking call, or code that ran too long.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv::drive {

struct StallReport {
    double lateMs = 0;    // the beat came this much later than its interval
    double ranMs = 0;     // the watched thread ran ...
    double queuedMs = 0;  // ... and waited on a run queue for a CPU, during the stall
    double stealMs = 0;   // time the hypervisor took from the machine's CPUs (summed) during the stall
    long minorFaults = 0, majorFaults = 0;  // the watched thread's page faults during the stall
    // What the thread was seen doing, sample by sample: "S read pipe_read x12", "R running x3".
    std::vector<std::string> seen;
    // The watched thread's call stack when it next ran after the stall was seen, innermost first, as
    // "function (module+0xoffset)"; empty when the thread did not answer.
    std::vector<std::string> stack;
    bool stackAfterBeat = false;  // the stack was taken only after the beat came (the thread had moved on)

    std::string text() const;  // one line: "late_ms=... ran_ms=... seen=[...] stack=[...]"
};

class StallWatch {
  public:
    using Report = std::function<void(const StallReport&)>;  // called on the watch thread
    // Watches the calling thread, which beats every `intervalMs`; a beat later than `thresholdMs` beyond
    // its interval is a stall.
    StallWatch(double intervalMs, double thresholdMs, Report report);
    ~StallWatch();
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    // On the watched thread, at each beat.
    void beat();

  private:
    struct Sample {
        char state = '?';
        std::string syscall, wchan;
        long minflt = 0, majflt = 0;
        uint64_t ranNs = 0, queuedNs = 0, stealTicks = 0;
    };
    Sample sample() const;
    void run();

    const pid_t tid_;
    const double intervalMs_, thresholdMs_;
    Report report_;
    std::atomic<int64_t> lastBeatNs_;
    std::atomic<uint64_t> beats_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace kv::drive
