// Builds the receiver's 3700-byte frame bodies: report blocks, audio block, packed spectrum line and
// status word.
//
// Report blocks are numbered 1 .. 2^23-1 (wrapping to 1, so a number never equals the previous one)
// and hold 8 .. 496 bytes with the length word. A block longer than `maxWordsPerFrame` words goes out
// in two frames, the second with the continuation flag. One block is in flight at a time: the next is
// sent only after the interface acknowledged the last. A block that is not acknowledged within
// `resendAfterFrames` frames after its last part is sent again, whole, under a new number (the
// interface may have dropped it; the items are still current because nothing newer went out since).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "link/protocol.h"
#include "sim/report_items.h"

namespace kv::sim {

inline constexpr uint32_t kMaxReportNumber = proto::kReportNumberMask;  // 2^23 - 1

// Packs 1024 heights (9 bits each, least significant bit of the first word first) into 1152 bytes.
void packSpectrum(const uint16_t* heights, uint8_t* out);
void unpackSpectrum(const uint8_t* packed, uint16_t* heights);

class FrameBuilder {
  public:
    struct Options {
        int maxWordsPerFrame = 62;   // report words per frame; longer blocks take two frames
        int resendAfterFrames = 24;  // 0.3 s at 80 frames per second
        uint32_t numberBefore = 0;   // the first block gets the number after this one
    };
    FrameBuilder() : FrameBuilder(Options{}) {}
    explicit FrameBuilder(Options options) : options_(options), lastNumber_(options.numberBefore) {}

    // A new connection: nothing is in flight, the numbering goes on.
    void reset();
    // The interface acknowledged block `number`.
    void acknowledge(uint32_t number);

    // Fills a 3700-byte body. Report items are taken from the front of `queue` when no block is in
    // flight. `audio` is 1024 16-bit samples (left, right interleaved), `heights` 1024 spectrum heights.
    void build(std::deque<ReportItem>& queue, const int16_t* audio, const uint16_t* heights, uint32_t status,
               uint8_t* body);

    // Faults for reliability tests, each used by the next frame that carries no other report part:
    // a copy of the last block under its own number again, or a block whose length word ends inside
    // its last item.
    void injectRepeatedNumber() { repeatPending_ = true; }
    void injectTruncatedItem() { truncatePending_ = true; }

    uint32_t lastNumber() const { return lastNumber_; }
    bool inFlight() const { return flight_.has_value(); }
    uint64_t blocksSent() const { return blocksSent_; }
    uint64_t resends() const { return resends_; }

  private:
    struct Flight {
        std::vector<ReportItem> items;
        std::vector<uint32_t> words;  // length word + item words
        uint32_t number = 0;
        size_t sentWords = 0;  // words already in frames
        int waitFrames = 0;    // frames since the last part went out
    };
    uint32_t nextNumber();
    void encode(Flight& f);
    // Writes the report header and words of one frame; returns words written.
    size_t writePart(uint8_t* body, uint32_t number, bool continuation, const uint32_t* words, size_t n);

    Options options_;
    std::optional<Flight> flight_;
    std::vector<uint32_t> lastBlockWords_;
    uint32_t lastBlockNumber_ = 0;
    uint32_t lastNumber_ = 0;
    bool repeatPending_ = false;
    bool truncatePending_ = false;
    uint64_t blocksSent_ = 0;
    uint64_t resends_ = 0;
};

}  // namespace kv::sim
