/*
 * Counts the link's health on the receive thread and turns the counts into a LinkFigures snapshot
 * for any reader. The frame path and linkLost write fixed rings of atomics with plain
 * load-and-store steps, since only one thread writes. They publish new ring entries with a release
 * store of the entry count. snapshot() pairs that with an acquire load, then filters each ring by
 * its stamp or age, so stale or overwritten entries drop out without being cleared.
 */
#include "link/link_stats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace kv {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr int64_t kNsPerMs = 1'000'000;
constexpr uint32_t kBucketMax = 0xFFFF;

// Packs second, frames and lost into one word, each count capped at 0xFFFF; second 5, 3 frames, 1
// lost gives 5 << 32 | 3 << 16 | 1.
uint64_t bucket(uint32_t second, uint32_t frames, uint32_t lost) {
    return uint64_t(second) << 32 | uint64_t(std::min(frames, kBucketMax)) << 16 | std::min(lost, kBucketMax);
}

}  // namespace

const char* linkLossText(LinkLoss cause) {
    switch (cause) {
        case LinkLoss::Silence:
            return "silence";
        case LinkLoss::ReadError:
            return "read error";
        case LinkLoss::PeerClosed:
            return "peer closed";
        case LinkLoss::ConnectFailed:
            return "connect failed";
        case LinkLoss::WriteError:
            return "write error";
    }
    // Reached only for a value outside the five causes.
    return "unknown";
}

LinkStats::LinkStats(int64_t originNs) : originNs_(originNs) {}

int64_t LinkStats::steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t LinkStats::wallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

uint32_t LinkStats::secondOf(int64_t nowNs) const {
    // Whole seconds since the origin, truncated: origin + 2.5 s gives 2; any time at or before the
    // origin falls in second 0.
    return nowNs <= originNs_ ? 0 : static_cast<uint32_t>((nowNs - originNs_) / kNsPerSecond);
}

void LinkStats::countSecond(uint32_t second, uint32_t frames, uint32_t lost) {
    std::atomic<uint64_t>& slot = seconds_[second % LinkFigures::kHistorySeconds];
    const uint64_t v = slot.load(std::memory_order_relaxed);
    // A different stamp means the bucket still holds the second 600 earlier (or nothing), so it
    // starts afresh instead of adding.
    if (uint32_t(v >> 32) != second) {
        slot.store(bucket(second, frames, lost), std::memory_order_relaxed);
    } else {
        slot.store(bucket(second, uint32_t(v >> 16 & kBucketMax) + frames, uint32_t(v & kBucketMax) + lost),
                   std::memory_order_relaxed);
    }
}

void LinkStats::frameArrived(uint16_t sequence, int64_t nowNs) {
    // One writer: plain load and store keep the frame path free of locked instructions.
    frames_.store(frames_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // Read before missingBefore(), which marks the numbering as started; the first frame of a
    // connection thus records no interval against the last frame of the previous one.
    const bool inConnection = sequence_.started();
    const uint32_t lostNow = sequence_.missingBefore(sequence);
    if (lostNow > 0) {
        lost_.store(lost_.load(std::memory_order_relaxed) + lostNow, std::memory_order_relaxed);
        if (lostNow > longestGap_.load(std::memory_order_relaxed))
            longestGap_.store(lostNow, std::memory_order_relaxed);
    }
    if (inConnection) {
        // Microseconds since the previous frame, never negative, capped at 0xFFFFFFFF when stored.
        const int64_t interval = std::max<int64_t>(0, nowNs - previousNs_) / 1000;
        const int64_t arrivalMs = std::max<int64_t>(0, nowNs - originNs_) / kNsPerMs;
        const uint64_t n = intervalCount_.load(std::memory_order_relaxed);
        intervals_[n % kIntervalRing].store(
            uint64_t(uint32_t(arrivalMs)) << 32 | uint32_t(std::min<int64_t>(interval, 0xFFFFFFFF)),
            std::memory_order_relaxed);
        // Release after the slot is written, so a reader that acquires the count sees the sample.
        intervalCount_.store(n + 1, std::memory_order_release);
    }
    previousNs_ = nowNs;
    countSecond(secondOf(nowNs), 1, lostNow);
}

void LinkStats::connected() {
    sequence_.restart();
    connects_.fetch_add(1, std::memory_order_relaxed);
}

void LinkStats::linkLost(LinkLoss cause, int64_t nowNs, int64_t wall) {
    lossCounts_[static_cast<size_t>(cause)].fetch_add(1, std::memory_order_relaxed);
    const uint64_t n = eventCount_.load(std::memory_order_relaxed);
    EventSlot& slot = events_[n % LinkFigures::kMaxEvents];
    slot.wallMs.store(wall, std::memory_order_relaxed);
    slot.steadyNs.store(nowNs, std::memory_order_relaxed);
    slot.cause.store(static_cast<uint8_t>(cause), std::memory_order_relaxed);
    eventCount_.store(n + 1, std::memory_order_release);
}

LinkFigures LinkStats::snapshot(int64_t nowNs) const {
    LinkFigures f;
    f.frames = frames_.load(std::memory_order_relaxed);
    f.lostTotal = lost_.load(std::memory_order_relaxed);
    f.longestGap = longestGap_.load(std::memory_order_relaxed);
    f.bytesSkipped = skipped_.load(std::memory_order_relaxed);
    f.connects = connects_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < kLinkLossKinds; ++i)
        f.lossesTotal[i] = lossCounts_[i].load(std::memory_order_relaxed);

    // History: the bucket of second s holds s only if its stamp says so; older stamps are empty seconds.
    const int64_t current = secondOf(nowNs);
    for (int i = 0; i < LinkFigures::kHistorySeconds; ++i) {
        // Entry i is second current - 599 + i, so entry 599 is the second now running.
        const int64_t second = current - (LinkFigures::kHistorySeconds - 1) + i;
        // Seconds before the origin do not exist yet; their entries stay 0.
        if (second < 0) continue;
        const uint64_t v =
            seconds_[size_t(second) % LinkFigures::kHistorySeconds].load(std::memory_order_relaxed);
        if (int64_t(v >> 32) != second) continue;
        f.fpsHistory[size_t(i)] = uint16_t(v >> 16 & kBucketMax);
        f.lostHistory[size_t(i)] = uint16_t(v & kBucketMax);
    }
    // Entry 598 is the last complete second; during second 0 there is none.
    f.framesPerSecond = current > 0 ? f.fpsHistory[LinkFigures::kHistorySeconds - 2] : 0;
    // The last 60 entries, 540 to 599, including the second now running.
    for (int i = LinkFigures::kHistorySeconds - 60; i < LinkFigures::kHistorySeconds; ++i)
        f.lostLastMinute += f.lostHistory[size_t(i)];

    // Inter-arrival times of the last 10 s.
    const uint64_t count = intervalCount_.load(std::memory_order_acquire);
    const uint32_t nowMs = uint32_t(std::max<int64_t>(0, nowNs - originNs_) / kNsPerMs);
    std::array<uint32_t, kIntervalRing> recent;
    size_t k = 0;
    for (uint64_t j = count > kIntervalRing ? count - kIntervalRing : 0; j < count; ++j) {
        const uint64_t v = intervals_[j % kIntervalRing].load(std::memory_order_relaxed);
        // Keeps samples no older than 10 s; a sample stamped after nowMs wraps to a huge unsigned
        // age and is left out.
        if (uint32_t(nowMs - uint32_t(v >> 32)) <= uint32_t(kIntervalWindowMs)) recent[k++] = uint32_t(v);
    }
    f.intervalSamples = uint32_t(k);
    if (k > 0) {
        auto* first = recent.data();
        // With k = 4 the median is the element at index 2, the upper of the two middle values.
        std::nth_element(first, first + k / 2, first + k);
        f.intervalMedianUs = recent[k / 2];
        // The ceiling of 99 % of k, less one: k = 100 gives index 98, k = 1 gives index 0.
        const size_t p99 = (k * 99 + 99) / 100 - 1;  // the smallest sample with 99 % at or below it
        std::nth_element(first, first + p99, first + k);
        f.intervalP99Us = recent[p99];
    }

    // Losses of the link within the last hour.
    const uint64_t events = eventCount_.load(std::memory_order_acquire);
    // At most the last 64 events, walked oldest first, so reconnects stays in time order and
    // reconnectCount never exceeds kMaxEvents.
    for (uint64_t j = events > LinkFigures::kMaxEvents ? events - LinkFigures::kMaxEvents : 0; j < events;
         ++j) {
        const EventSlot& slot = events_[j % LinkFigures::kMaxEvents];
        LinkEvent e;
        e.steadyNs = slot.steadyNs.load(std::memory_order_relaxed);
        if (nowNs - e.steadyNs > kEventWindowNs) continue;
        e.wallMs = slot.wallMs.load(std::memory_order_relaxed);
        e.cause = static_cast<LinkLoss>(slot.cause.load(std::memory_order_relaxed));
        f.reconnects[size_t(f.reconnectCount++)] = e;
    }
    return f;
}

std::string formatLinkFigures(const LinkFigures& f) {
    std::array<int, kLinkLossKinds> lastHour{};
    // Tallies the last hour's losses by cause; the fields below print them in enum order.
    for (int i = 0; i < f.reconnectCount; ++i) ++lastHour[static_cast<size_t>(f.reconnects[size_t(i)].cause)];
    char line[640];
    // Intervals go from microseconds to milliseconds with one decimal; a line longer than the
    // buffer is truncated by snprintf.
    std::snprintf(line, sizeof line,
                  "link stats: fps=%u frames=%llu lost=%llu lost_last_min=%u longest_gap=%u "
                  "interval_median_ms=%.1f interval_p99_ms=%.1f reconnects_last_hour=%d (silence=%d "
                  "read_error=%d peer_closed=%d connect_failed=%d write_error=%d) connects=%llu "
                  "skipped_bytes=%llu dropped_busy=%llu blocks_acked=%llu blocks_repeated=%llu "
                  "commands_waiting=%llu commands_refused=%llu ring_fill=%d%% ring_underruns=%llu",
                  f.framesPerSecond, (unsigned long long)f.frames, (unsigned long long)f.lostTotal,
                  f.lostLastMinute, f.longestGap, f.intervalMedianUs / 1000.0, f.intervalP99Us / 1000.0,
                  f.reconnectCount, lastHour[0], lastHour[1], lastHour[2], lastHour[3], lastHour[4],
                  (unsigned long long)f.connects, (unsigned long long)f.bytesSkipped,
                  (unsigned long long)f.framesDroppedBusy, (unsigned long long)f.blocksAcknowledged,
                  (unsigned long long)f.blocksRepeated, (unsigned long long)f.commandsWaiting,
                  (unsigned long long)f.commandsRefused, f.ringFillPercent,
                  (unsigned long long)f.ringUnderruns);
    return line;
}

}  // namespace kv
