/*
 * Records each incoming command with its arrival time. One lock guards the in-memory list, the
 * callback and the optional log file. add stores the entry, writes it as a timestamped hex line,
 * and only then calls the callback with the lock released. entries() returns a copy, so callers
 * can read it while other threads keep adding.
 */
#include "sim/command_log.h"

#include <ctime>

namespace kv::sim {

CommandLog::~CommandLog() {
    // The file is closed without taking the mutex, so no other thread may still be calling add
    // while the log is destroyed.
    if (file_) std::fclose(file_);
}

bool CommandLog::openFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Opening again replaces any earlier file. If the new open fails, file_ becomes null and
    // logging to a file stops.
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "a");
    return file_ != nullptr;
}

void CommandLog::setCallback(Callback cb) {
    std::lock_guard lock(mutex_);
    callback_ = std::move(cb);
}

void CommandLog::add(const std::vector<uint8_t>& bytes) {
    LoggedCommand c{std::chrono::system_clock::now(), bytes};
    Callback cb;
    {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= kMaxEntries)
            entries_.erase(entries_.begin(), entries_.begin() + kMaxEntries / 2);
        entries_.push_back(c);
        if (file_) {
            std::string line = formatLine(c);
            std::fputs(line.c_str(), file_);
            std::fputc('\n', file_);
            // Flushing after every line keeps the file complete up to the last command, even if
            // the process ends abruptly.
            std::fflush(file_);
        }
        cb = callback_;
    }
    // The callback is a copy taken under the lock and called after the lock is released. A
    // callback that calls entries() or add() would otherwise deadlock on this non-recursive mutex.
    if (cb) cb(c);
}

std::vector<LoggedCommand> CommandLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void CommandLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::string CommandLog::formatLine(const LoggedCommand& c) {
    using namespace std::chrono;
    auto secs = time_point_cast<seconds>(c.time);
    // The milliseconds are what remains after truncating to whole seconds, so they always lie in
    // 0..999.
    auto ms = duration_cast<milliseconds>(c.time - secs).count();
    std::time_t tt = system_clock::to_time_t(secs);
    std::tm tm{};
    // gmtime_r is the thread-safe POSIX form, so the time is printed in UTC, which the trailing Z
    // marks.
    gmtime_r(&tt, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    std::string line = buf;
    for (uint8_t b : c.bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", b);
        line += hex;
    }
    return line;
}

}  // namespace kv::sim
