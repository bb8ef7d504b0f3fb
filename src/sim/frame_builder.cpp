/*
 * Packs and unpacks the 9-bit spectrum line and fills each frame body for FrameBuilder, whose
 * build is called once per frame. build first restarts an unacknowledged block under a new number
 * once its wait has run out. When no block is in flight, it gathers queued items into a new block.
 * It writes at most one report part into the body, and only a frame with no part takes a pending
 * repeated or truncated block. acknowledge ends a flight, reset drops it, and nextNumber feeds one
 * counter to all three kinds of block.
 */
#include "sim/frame_builder.h"

#include <algorithm>
#include <cstring>

namespace kv::sim {

using namespace proto;

void packSpectrum(const uint16_t* heights, uint8_t* out) {
    // Nine bits a value, least significant bit first, into little-endian 32-bit words.
    uint64_t acc = 0;
    // acc holds at most 31 leftover bits plus 9 new ones, so 64 bits never overflow; for example,
    // after four values bits is 36, word 0 is written and 4 bits carry into word 1.
    int bits = 0;
    size_t word = 0;
    for (size_t i = 0; i < kSpectrumColumns; ++i) {
        acc |= uint64_t(heights[i] & 0x1FF) << bits;
        bits += 9;
        if (bits >= 32) {
            writeLe32(out + 4 * word++, uint32_t(acc));
            acc >>= 32;
            bits -= 32;
        }
    }
    // 1024 x 9 bits fill 288 words exactly.
}

void unpackSpectrum(const uint8_t* packed, uint16_t* heights) {
    for (size_t i = 0; i < kSpectrumColumns; ++i) {
        uint32_t v = 0;
        // Value i starts at bit 9*i of the stream, located inside its little-endian word; for
        // example, i = 4 gives bit 36, which is in word 1, byte 4, bit 4 of that byte.
        size_t bit = i * 9;
        for (int k = 0; k < 9; ++k, ++bit)
            if (packed[(bit / 32) * 4 + (bit % 32) / 8] >> (bit % 8) & 1) v |= 1u << k;
        heights[i] = uint16_t(v);
    }
}

void FrameBuilder::reset() {
    flight_.reset();
    lastBlockWords_.clear();
    repeatPending_ = truncatePending_ = false;
}

void FrameBuilder::acknowledge(uint32_t number) {
    // Only a block whose last part is out and whose number matches is cleared; an acknowledgement
    // of a number that a resend has replaced is ignored and the flight stays.
    if (flight_ && flight_->sentWords == flight_->words.size() && number == flight_->number) flight_.reset();
}

uint32_t FrameBuilder::nextNumber() {
    // Wraps from kMaxReportNumber to 1, so 0 is never handed out; with numberBefore at the
    // maximum, the first block gets 1.
    lastNumber_ = lastNumber_ >= kMaxReportNumber ? 1 : lastNumber_ + 1;
    return lastNumber_;
}

void FrameBuilder::encode(Flight& f) {
    f.words.clear();
    f.words.push_back(0);
    for (const auto& item : f.items) f.words.insert(f.words.end(), item.begin(), item.end());
    // The length word counts bytes including itself; for example, items of 3 and 5 words give 9
    // words and a length of 36.
    f.words[0] = uint32_t(f.words.size() * 4);
}

size_t FrameBuilder::writePart(uint8_t* body, uint32_t number, bool continuation, const uint32_t* words,
                               size_t n) {
    // Capped at the frame's room, and the capped count is returned, so the caller advances
    // sentWords by what actually went in.
    n = std::min<size_t>(n, kMaxReportWordsPerFrame);
    uint32_t header =
        uint32_t(n) | (number & kReportNumberMask) << 8 | (continuation ? kContinuationBit : 0u);
    writeLe32(body + kReportHeaderOffset, header);
    for (size_t i = 0; i < n; ++i) writeLe32(body + kReportWordsOffset + 4 * i, words[i]);
    return n;
}

void FrameBuilder::build(std::deque<ReportItem>& queue, const int16_t* audio, const uint16_t* heights,
                         uint32_t status, uint8_t* body) {
    // Zeroes everything before the audio, so a frame without a report part carries a zero header.
    std::memset(body, 0, kAudioOffset);
    const size_t perFrame = size_t(std::clamp(options_.maxWordsPerFrame, 2, kMaxReportWordsPerFrame));

    // waitFrames only counts once the last part is out; with the default of 24, the block starts
    // again from its first word in the 25th frame after that.
    if (flight_ && flight_->sentWords == flight_->words.size() &&
        ++flight_->waitFrames > options_.resendAfterFrames) {
        // Not acknowledged: the same items again under a new number.
        flight_->number = nextNumber();
        flight_->sentWords = 0;
        flight_->waitFrames = 0;
        ++resends_;
    }
    if (!flight_ && !queue.empty()) {
        Flight f;
        // Four bytes for the length word. Items are taken while the total stays within
        // kReportBlockMax, and the first item that does not fit stays at the front of the queue.
        size_t bytes = 4;
        while (!queue.empty()) {
            size_t need = queue.front().size() * 4;
            // Empty items are removed from the queue and never become part of a block.
            if (need == 0) {
                queue.pop_front();
                continue;
            }
            if (bytes + need > kReportBlockMax) break;
            bytes += need;
            f.items.push_back(std::move(queue.front()));
            queue.pop_front();
        }
        if (!f.items.empty()) {
            encode(f);
            f.number = nextNumber();
            flight_ = std::move(f);
        }
    }
    bool wrote = false;
    // Also true right after a resend, because sentWords was set back to 0.
    if (flight_ && flight_->sentWords < flight_->words.size()) {
        Flight& f = *flight_;
        bool continuation = f.sentWords > 0;
        size_t left = f.words.size() - f.sentWords;
        // A block takes at most two frames: the second part carries whatever is left.
        size_t n = continuation ? left : std::min(left, perFrame);
        f.sentWords += writePart(body, f.number, continuation, f.words.data() + f.sentWords, n);
        if (f.sentWords == f.words.size()) {
            f.waitFrames = 0;
            ++blocksSent_;
            // Kept for the repeated-number fault, which sends exactly these words again.
            lastBlockWords_ = f.words;
            lastBlockNumber_ = f.number;
        }
        wrote = true;
    }
    // Skipped while parts are going out or while the last block needs two frames, with the request
    // still pending; it reuses the old number, so the interface sees that number twice.
    if (!wrote && repeatPending_ && !lastBlockWords_.empty() &&
        lastBlockWords_.size() <= kMaxReportWordsPerFrame) {
        writePart(body, lastBlockNumber_, false, lastBlockWords_.data(), lastBlockWords_.size());
        repeatPending_ = false;
        wrote = true;
    }
    if (!wrote && truncatePending_) {
        // A radio-text report (16 value words) of which the block's length covers only three values.
        std::vector<uint32_t> words{0, parameterWord(report::RadioText, page::Main), 0x41414141, 0x41414141,
                                    0x41414141};
        // Filled to 18 words (length word, parameter word and 16 values), while the length word
        // set below claims 20 bytes, that is five words.
        words.resize(1 + 1 + 16, 0x42424242);
        words[0] = 5 * 4;
        // Takes a fresh number, so this block advances the numbering like any other.
        writePart(body, nextNumber(), false, words.data(), words.size());
        truncatePending_ = false;
    }

    // Each sample is written low byte first, independent of the host's byte order.
    for (size_t i = 0; i < kAudioSize / 2; ++i) {
        uint16_t v = uint16_t(audio[i]);
        body[kAudioOffset + 2 * i] = uint8_t(v);
        body[kAudioOffset + 2 * i + 1] = uint8_t(v >> 8);
    }
    packSpectrum(heights, body + kSpectrumOffset);
    writeLe32(body + kSpectrumStatusOffset, status);
}

}  // namespace kv::sim
