// Shutting the touch computer down, and the scheduling priorities the program asks for.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kv {

class PowerOff {
  public:
    virtual ~PowerOff() = default;
    // Starts the shutdown. Returns false when it could not be started (callers stay silent then).
    virtual bool powerOff() = 0;
};

// Asks the system to power off (`systemctl poweroff`, which goes through logind). The runner is replaceable
// so that tests never start the real command; it returns true when the command ran and succeeded.
class SystemPowerOff : public PowerOff {
  public:
    using Runner = std::function<bool(const std::string& program, const std::vector<std::string>& args)>;
    explicit SystemPowerOff(Runner runner = runCommand);
    bool powerOff() override;
    static bool runCommand(const std::string& program, const std::vector<std::string>& args);

  private:
    Runner runner_;
};

// --no-poweroff: the OFF key only ends the program.
class QuitPowerOff : public PowerOff {
  public:
    explicit QuitPowerOff(std::function<void()> quit) : quit_(std::move(quit)) {}
    bool powerOff() override {
        if (quit_) quit_();
        return true;
    }

  private:
    std::function<void()> quit_;
};

// The nice value the program asks for (its UI thread goes further).
inline constexpr int kProcessNice = -10;

// Raise the process's and the calling thread's priority where the system allows it; refusals are ignored
// (never a real-time class). On Linux the nice value belongs to each thread and a new thread starts with
// its creator's: raiseProcessPriority() raises every thread the process has (kProcessNice; one already
// higher keeps its own), so the threads started later start at that level too, and raiseThreadPriority()
// lowers the calling thread's nice value by `niceDelta`.
void raiseProcessPriority();
void raiseThreadPriority(int niceDelta);

// The UI thread's own raise: raiseThreadPriority(niceDelta), then the toolkit's global thread pool is let
// end its idle threads. The raster paint engine hands parts of large fills (gradients, images) to that
// pool and waits for them; a pooled thread keeps the nice value of the thread that started it, so one
// started before this raise would paint below the UI thread that waits for it, for as long as paints
// keep it busy. Started anew by the next such paint, from the UI thread, they run at its level. A pool
// still busy after `waitMs` keeps its threads.
void raiseUiThreadPriority(int niceDelta, int waitMs = 200);

// With the kernel's autogroup scheduling on (`switchFile` holds 1), a nice value counts only within its
// session: the session's scheduling group competes with every other session's as a whole, by the group's
// own nice value. Sets that group's nice value (`groupFile`, "/autogroup-N nice V") to `level` when it is
// lower than V; never lowers the group's priority, and a refusal is ignored. Returns whether it was set.
bool raiseSchedulingGroup(int level, const std::string& groupFile = "/proc/self/autogroup",
                          const std::string& switchFile = "/proc/sys/kernel/sched_autogroup_enabled");

}  // namespace kv
