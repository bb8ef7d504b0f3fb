// An event that stays set until it is reset: every waiter passes while it is set.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kv {

class ManualResetEvent {
  public:
    explicit ManualResetEvent(bool initiallySet = false) : set_(initiallySet) {}
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void set() {
        {
            std::lock_guard lock(mutex_);
            set_ = true;
        }
        cv_.notify_all();
    }
    void reset() {
        std::lock_guard lock(mutex_);
        set_ = false;
    }
    bool isSet() const {
        std::lock_guard lock(mutex_);
        return set_;
    }
    // Waits until the event is set or `ms` milliseconds have passed; returns whether it is set.
    // A negative `ms` waits without a limit.
    bool wait(int ms) {
        std::unique_lock lock(mutex_);
        if (ms < 0) {
            cv_.wait(lock, [this] { return set_; });
            return true;
        }
        return cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_; });
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool set_;
};

}  // namespace kv
