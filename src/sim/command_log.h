// Every command the receiver took from the interface, with the time it arrived: kept in memory for
// in-process checks, passed to a callback, and written as one line of hex bytes to a file.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kv::sim {

struct LoggedCommand {
    std::chrono::system_clock::time_point time;
    std::vector<uint8_t> bytes;
};

class CommandLog {
  public:
    using Callback = std::function<void(const LoggedCommand&)>;
    CommandLog() = default;
    ~CommandLog();
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;

    // Opens (appends to) the log file; false when it cannot be opened.
    bool openFile(const std::string& path);
    void setCallback(Callback cb);
    void add(const std::vector<uint8_t>& bytes);

    std::vector<LoggedCommand> entries() const;
    void clear();

    // "2026-12-12T17:01:02.345Z f5 00 00 10 27 00 00"
    static std::string formatLine(const LoggedCommand& c);

  private:
    static constexpr size_t kMaxEntries = 100000;  // older entries are dropped beyond this
    mutable std::mutex mutex_;
    std::vector<LoggedCommand> entries_;
    Callback callback_;
    std::FILE* file_ = nullptr;
};

}  // namespace kv::sim
