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

// Raise the process's and the calling thread's priority where the system allows it; refusals are ignored
// (never a real-time class). On Linux the nice value belongs to each thread and a new thread starts with
// its creator's: raiseProcessPriority() raises every thread the process has (nice -10; one already
// higher keeps its own), so the threads started later start at that level too, and raiseThreadPriority()
// lowers the calling thread's nice value by `niceDelta`.
void raiseProcessPriority();
void raiseThreadPriority(int niceDelta);

}  // namespace kv
