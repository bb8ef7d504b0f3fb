// The program's log: one line per event on standard error, each line starting with the local time to the
// millisecond and the program's name, e.g.
//   2026-12-13 03:41:07.512 kvestra: link: connected to the bridge at 127.0.0.1:40123
// Under systemd standard error goes to the journal. Log what an operator or a service technician needs to
// follow a run: connects and disconnects with their cause, the sound output opened, recordings started and
// stopped, update steps. Nothing per frame: a steady run writes nothing.
// Each line is written with a single write() so lines from different threads never mix. Any thread.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Writes one log line. Line breaks inside `text` are replaced by spaces so one event stays one line.
void logLine(std::string_view text);

// The name after the time stamp ("kvestra" unless set; the simulated receiver names itself).
void setLogName(std::string_view name);

// The line as written, without the final newline (exposed for tests).
std::string formatLogLine(std::chrono::system_clock::time_point when, std::string_view name,
                          std::string_view text);

// Collects the lines written while it exists instead of writing them to standard error (tests).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The text of the lines so far (without time stamp and name), in order.
    std::vector<std::string> lines() const;
    // Whether some line contains `part`.
    bool contains(std::string_view part) const;

  private:
    friend void logLine(std::string_view text);
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    LogCapture* previous_ = nullptr;
};

}  // namespace kv
