/*
 * Sends each log line to standard error, or to the newest live LogCapture instead. One mutex
 * guards the program name and the capture pointer, and it is taken before a capture's own mutex,
 * so a capture cannot be destroyed while a line is being added to it. Time stamp and name are
 * formatted outside that lock.
 */
#include "platform/log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace kv {

namespace {

std::mutex& stateMutex() {
    static std::mutex m;
    return m;
}
// Both under stateMutex().
std::string& logName() {
    static std::string name = "kvestra";
    return name;
}
LogCapture*& activeCapture() {
    static LogCapture* capture = nullptr;
    return capture;
}

// Line breaks become spaces and trailing spaces are dropped, so "done\r\n" is stored as "done".
std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Loops over short writes, and retries when a signal interrupts the call.
void writeAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // standard error closed or full: the log is lost, the program goes on
        }
    }
}

}  // namespace

std::string formatLogLine(std::chrono::system_clock::time_point when, std::string_view name,
                          std::string_view text) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(when.time_since_epoch());
    const std::time_t seconds = std::time_t(duration_cast<std::chrono::seconds>(ms).count());
    // The modulo is applied twice so the value stays in 0..999 even for a negative count; for
    // 1234567 ms it gives 567.
    const int millis = int(ms.count() % 1000 + 1000) % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
    std::string line = stamp;
    line += ' ';
    line += name;
    line += ": ";
    line += oneLine(text);
    return line;
}

void logLine(std::string_view text) {
    const auto now = std::chrono::system_clock::now();
    // Copied under the lock so a concurrent setLogName() cannot change the name while the line is
    // formatted.
    std::string name;
    {
        std::lock_guard lock(stateMutex());
        if (LogCapture* capture = activeCapture()) {
            // Taken while stateMutex() is held, so the capture's destructor, which also needs
            // stateMutex(), waits until this push ends.
            std::lock_guard captureLock(capture->mutex_);
            capture->lines_.push_back(oneLine(text));
            return;
        }
        name = logName();
    }
    // Outside the lock: a stalled standard error holds up only the thread that writes.
    writeAll(formatLogLine(now, name, text) + '\n');
}

void setLogName(std::string_view name) {
    std::lock_guard lock(stateMutex());
    logName() = std::string(name);
}

// Captures nest: the newest one receives lines, and its destructor makes the one before it active
// again.
LogCapture::LogCapture() {
    std::lock_guard lock(stateMutex());
    previous_ = activeCapture();
    activeCapture() = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(stateMutex());
    activeCapture() = previous_;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(std::string_view part) const {
    std::lock_guard lock(mutex_);
    for (const std::string& line : lines_) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace kv
