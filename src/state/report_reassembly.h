// Puts a report block together from the report words of one or two consecutive frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/protocol.h"

namespace kv {

class ReportReassembly {
  public:
    static constexpr uint32_t kNoReport = 0xFFFFFFFF;

    // Takes the report part of a frame body of `length` bytes. Returns true when a block is complete:
    // it is then in block()/blockLength(), its number in reportNumber(), and lastReportNumber() is set.
    bool feed(const uint8_t* body, size_t length);

    const uint8_t* block() const { return buffer_.data(); }
    size_t blockLength() const { return blockLength_; }
    uint32_t reportNumber() const { return lastReport_; }
    uint32_t lastReportNumber() const { return lastReport_; }
    int32_t bytesPending() const { return pending_; }
    // Frames whose report block came again under the number last handled (not handled again).
    uint64_t repeats() const { return repeats_; }

  private:
    std::array<uint8_t, proto::kReportBlockMax> buffer_{};
    size_t writePos_ = 0;
    int32_t pending_ = 0;
    size_t blockLength_ = 0;
    uint32_t lastReport_ = kNoReport;
    uint64_t repeats_ = 0;
};

}  // namespace kv
