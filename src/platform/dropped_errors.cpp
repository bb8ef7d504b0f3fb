/*
 * Counts every dropped error but lets only some reach the log. The count is an atomic kept outside
 * the lock, while the lock guards only the decision whether a line is due and the totals that line
 * reports.
 */
#include "platform/dropped_errors.h"

#include <exception>

#include "platform/log.h"

namespace kv {

std::string DroppedErrors::currentError() {
    try {
        const std::exception_ptr e = std::current_exception();
        // Rethrowing the exception in flight is how its what() is read. Outside a catch,
        // current_exception is null and the text is "unknown error".
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

void DroppedErrors::drop() noexcept {
    // Counted first, so the total stays right even when building or writing the line below throws.
    const uint64_t n = count_.fetch_add(1) + 1;
    try {
        const auto now = clock_();
        std::unique_lock lock(mutex_);
        if (logged_ && now - lastLine_ < std::chrono::seconds(1)) return;
        // Includes the current error. After a line at error 1 and seven quiet drops within the
        // second, error 9 a second later reports 8 since the last line and 9 in all.
        const uint64_t since = n - countAtLastLine_;
        const bool first = !logged_;
        logged_ = true;
        lastLine_ = now;
        countAtLastLine_ = n;
        // The lock is released before logging, so other threads dropping errors do not wait on the
        // log call.
        lock.unlock();
        std::string line = what_ + " failed: " + currentError();
        if (!first)
            line += " (" + std::to_string(since) + " errors since the last line, " + std::to_string(n) +
                    " in all)";
        logLine(line);
    } catch (...) {
        // Out of memory while logging: the count above still holds.
    }
}

}  // namespace kv
