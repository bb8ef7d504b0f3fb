// Errors a thread cannot hand on: a catch that must keep a loop going counts what it drops here instead of
// swallowing it. The first error is logged at once with what failed and the error's own text; later ones
// at most once a second, with how many were dropped since the last line. Any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace kv {

class DroppedErrors {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `what` names what failed, as the log line starts: "link: send thread: write". `clock` gives the time
    // the once-a-second limit counts by (the steady clock unless a test passes its own; any thread).
    explicit DroppedErrors(std::string what, Clock clock = {})
        : what_(std::move(what)), clock_(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now)) {}
    DroppedErrors(const DroppedErrors&) = delete;
    DroppedErrors& operator=(const DroppedErrors&) = delete;

    // Call inside a catch block: counts the error being handled and logs it when due.
    void drop() noexcept;

    // Errors dropped so far.
    uint64_t count() const { return count_.load(); }

    // The text of the error being handled: the exception's message, or "unknown error".
    static std::string currentError();

  private:
    const std::string what_;
    const Clock clock_;
    std::atomic<uint64_t> count_{0};
    std::mutex mutex_;
    std::chrono::steady_clock::time_point lastLine_{};
    uint64_t countAtLastLine_ = 0;  // under mutex_
    bool logged_ = false;           // under mutex_
};

}  // namespace kv
