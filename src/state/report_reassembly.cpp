/*
 * Rebuilds a report block either from one frame or from a start frame plus one continuation frame.
 * The first word of a start frame gives the block length in bytes, and pending_ counts the bytes
 * still missing. A finished block records its report number in lastReport_, so a later frame with
 * that same number is only counted in repeats_. A new start frame is refused while a block still
 * waits for its continuation.
 */
#include "state/report_reassembly.h"

#include <algorithm>
#include <cstring>

namespace kv {

bool ReportReassembly::feed(const uint8_t* body, size_t length) {
    if (length < proto::kReportWordsOffset) return false;
    const uint32_t header = proto::readLe32(body + proto::kReportHeaderOffset);
    const size_t n = header & 0xFF;
    const uint32_t r = (header >> 8) & proto::kReportNumberMask;
    if (n < 1 || n > size_t(proto::kMaxReportWordsPerFrame) || r == 0) return false;
    if (r == lastReport_) {
        ++repeats_;
        return false;
    }
    // The words must lie inside the body handed over.
    if (proto::kReportWordsOffset + 4 * n > length) return false;
    const uint8_t* words = body + proto::kReportWordsOffset;

    if ((header & proto::kContinuationBit) == 0) {
        if (pending_ != 0) return false;  // the pending block waits for its continuation
        const uint32_t total = proto::readLe32(words);
        if (total < proto::kReportBlockMin || total > proto::kReportBlockMax) {
            pending_ = 0;
            return false;
        }
        std::memcpy(buffer_.data(), words, 4 * n);
        writePos_ = 4 * n;
        // When 4 * n exceeds total, pending_ goes negative and the block completes at once with
        // total bytes.
        pending_ = int32_t(total) - int32_t(4 * n);
        blockLength_ = total;
        if (pending_ > 0) return false;
    } else {
        if (pending_ == 0) return false;
        // Copies no more words than the block still lacks.
        const size_t copy = std::min(n, size_t(pending_) / 4);
        std::memcpy(buffer_.data() + writePos_, words, 4 * copy);
        writePos_ += 4 * copy;
        pending_ -= int32_t(4 * copy);
        if (pending_ > 0) {  // a block spans at most two frames
            pending_ = 0;
            return false;
        }
    }
    pending_ = 0;
    lastReport_ = r;
    return true;
}

}  // namespace kv
