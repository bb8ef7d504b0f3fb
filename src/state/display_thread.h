// The display thread: sleeps on the display event and, each time it is set, has the UI thread run the
// refresher once, waiting until the run is over. Any number of marks set before it wakes are drawn in that
// one run.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/manual_reset_event.h"

namespace kv {

class DisplayThread {
  public:
    // Runs `fn` in the UI thread and waits for it; gives up (returns false) once `giveUp` is set before the
    // call has started. The program passes a blocking call into the UI thread here.
    using UiCall = std::function<bool(const std::atomic<bool>& giveUp, const std::function<void()>& fn)>;

    static constexpr int kWaitMs = 700;

    DisplayThread(ManualResetEvent& displayEvent, const std::atomic<bool>& closing, UiCall runInUi,
                  std::function<void()> refresher, int waitMs = kWaitMs);
    ~DisplayThread();
    DisplayThread(const DisplayThread&) = delete;
    DisplayThread& operator=(const DisplayThread&) = delete;

    void start();
    // Sets the stop flag, wakes the thread and joins it. A UI call that has not started yet is given up.
    // Safe to call more than once and without start().
    void stop();

    bool running() const { return thread_.joinable(); }
    // Runs of the refresher that the UI thread completed.
    uint64_t runs() const { return runs_.load(); }

  private:
    void loop();

    ManualResetEvent& event_;
    const std::atomic<bool>& closing_;
    UiCall runInUi_;
    std::function<void()> refresher_;
    int waitMs_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> runs_{0};
    std::thread thread_;
};

}  // namespace kv
