// Health figures of the Wi-Fi link, counted where things happen and read by the UI thread.
//
// The receive thread counts every frame as it is cut from the stream (frameArrived), every connect and
// every loss of the link with its cause, and the bytes the frame cutter skipped to find a frame boundary.
// Frames are numbered by the device: the low 16 bits of the header's tag rise by one per frame, so a step
// of more than one is a gap of exactly that many frames less one; a step across 65535 -> 0 is no loss. The
// numbering starts afresh with each connection, so the first frame of a connection is not compared.
//
// Everything is kept in fixed arrays of atomics written by one thread each (the receive thread) and read
// by any: the frame path takes no lock and allocates nothing; a reader builds a LinkFigures snapshot.
// Memory is fixed however long the program runs:
//  - a 10-minute history of frames and lost frames per second (600 one-second buckets),
//  - the inter-arrival times of the last 2048 frames (a 10-s window at up to 204 frames a second),
//  - the last 64 losses of the link.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

// The device's frame numbers within one connection: how many numbers are missing before each frame.
// A step of one is no loss, nor a repeated number, a step across 65535 -> 0 or a numbering that went back
// (a step of 32768 or more).
class FrameSequence {
  public:
    uint32_t missingBefore(uint16_t sequence) {
        const bool had = have_;
        const uint16_t step = static_cast<uint16_t>(sequence - last_);
        have_ = true;
        last_ = sequence;
        return had && step > 1 && step < 0x8000 ? step - 1u : 0u;
    }
    // A new connection: the next frame starts the count afresh.
    void restart() { have_ = false; }
    bool started() const { return have_; }

  private:
    bool have_ = false;
    uint16_t last_ = 0;
};

// Why the link was lost (and re-established).
enum class LinkLoss : uint8_t {
    Silence,        // no data for the idle limit
    ReadError,      // a read failed
    PeerClosed,     // the bridge closed the connection
    ConnectFailed,  // a connect attempt failed (one event per series of failed attempts)
    WriteError,     // a write to the bridge failed and marked the connection broken
};
inline constexpr size_t kLinkLossKinds = 5;
const char* linkLossText(LinkLoss cause);  // "silence", "read error", ...

struct LinkEvent {
    int64_t wallMs = 0;    // system clock, ms since the epoch (for the time of day shown)
    int64_t steadyNs = 0;  // steady clock (for "within the last hour")
    LinkLoss cause = LinkLoss::Silence;
};

// Everything the link panel and the --stats line show, read at one moment.
struct LinkFigures {
    static constexpr int kHistorySeconds = 600;
    static constexpr int kMaxEvents = 64;

    uint64_t frames = 0;           // frames cut from the stream since start
    uint32_t framesPerSecond = 0;  // frames in the last complete second
    uint64_t lostTotal = 0;        // sequence gaps since start, in frames
    uint32_t lostLastMinute = 0;   // sequence gaps in the last 60 s
    uint32_t longestGap = 0;       // most frames lost in one gap
    // Inter-arrival times over the last 10 s, in microseconds (0 with fewer than 2 samples).
    uint32_t intervalSamples = 0;
    uint32_t intervalMedianUs = 0;
    uint32_t intervalP99Us = 0;
    uint64_t connects = 0;  // connections made since start
    // Losses of the link in the last hour, oldest first (at most the last kMaxEvents of them).
    std::array<LinkEvent, kMaxEvents> reconnects{};
    int reconnectCount = 0;
    std::array<uint64_t, kLinkLossKinds> lossesTotal{};  // since start, by cause
    uint64_t bytesSkipped = 0;                           // skipped while searching for a frame header

    // Filled by the program from the parts that own them.
    uint64_t framesDroppedBusy = 0;  // cut but dropped: the consumer still held the next receive slot
    uint64_t blocksAcknowledged = 0;
    uint64_t blocksRepeated = 0;  // report blocks that came again under the last number (not handled again)
    uint64_t commandsWaiting = 0;
    uint64_t commandsRefused = 0;  // refused or dropped for a full queue
    int ringFillPercent = 0;
    bool ringPlaying = false;
    uint64_t ringUnderruns = 0;

    // Per second, oldest first; the last entry is the second now running.
    std::array<uint16_t, kHistorySeconds> fpsHistory{};
    std::array<uint16_t, kHistorySeconds> lostHistory{};
};

class LinkStats {
  public:
    static constexpr size_t kIntervalRing = 2048;
    static constexpr int64_t kIntervalWindowMs = 10'000;
    static constexpr int64_t kEventWindowNs = 3600LL * 1'000'000'000LL;

    // Seconds of the history are counted from `originNs` (steady clock).
    explicit LinkStats(int64_t originNs = steadyNs());
    LinkStats(const LinkStats&) = delete;
    LinkStats& operator=(const LinkStats&) = delete;

    static int64_t steadyNs();
    static int64_t wallMs();

    // Receive thread.
    void frameArrived(uint16_t sequence, int64_t nowNs);  // the frame path: no lock, no allocation
    void connected();                                     // a new connection: the numbering starts afresh
    void linkLost(LinkLoss cause, int64_t nowNs, int64_t wallMs);
    void bytesSkipped(uint64_t n) { skipped_.fetch_add(n, std::memory_order_relaxed); }

    // Any thread.
    LinkFigures snapshot(int64_t nowNs) const;
    uint64_t frames() const { return frames_.load(std::memory_order_relaxed); }
    uint64_t lost() const { return lost_.load(std::memory_order_relaxed); }
    uint64_t skipped() const { return skipped_.load(std::memory_order_relaxed); }
    uint64_t losses(LinkLoss cause) const {
        return lossCounts_[static_cast<size_t>(cause)].load(std::memory_order_relaxed);
    }

  private:
    uint32_t secondOf(int64_t nowNs) const;
    void countSecond(uint32_t second, uint32_t frames, uint32_t lost);

    const int64_t originNs_;

    // Receive thread only.
    FrameSequence sequence_;
    int64_t previousNs_ = 0;

    std::atomic<uint64_t> frames_{0};
    std::atomic<uint64_t> lost_{0};
    std::atomic<uint32_t> longestGap_{0};
    std::atomic<uint64_t> skipped_{0};
    std::atomic<uint64_t> connects_{0};
    std::array<std::atomic<uint64_t>, kLinkLossKinds> lossCounts_{};

    // One bucket a second: second number (high 32 bits), frames (bits 16-31), lost (bits 0-15).
    std::array<std::atomic<uint64_t>, LinkFigures::kHistorySeconds> seconds_{};
    // Inter-arrival samples: arrival in ms since the origin (high 32 bits), interval in us (low 32 bits).
    std::array<std::atomic<uint64_t>, kIntervalRing> intervals_{};
    std::atomic<uint64_t> intervalCount_{0};

    struct EventSlot {
        std::atomic<int64_t> wallMs{0};
        std::atomic<int64_t> steadyNs{0};
        std::atomic<uint8_t> cause{0};
    };
    std::array<EventSlot, LinkFigures::kMaxEvents> events_{};
    std::atomic<uint64_t> eventCount_{0};
};

// The figures as one line of "name=value" fields, for the log and scripts.
std::string formatLinkFigures(const LinkFigures& f);

}  // namespace kv
