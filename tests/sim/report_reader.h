// The interface's side of the report blocks, as the tests need it: reassembles blocks from frame
// bodies (a block may continue in the next frame) and splits them into items.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "link/protocol.h"
#include "sim/report_items.h"

namespace kv::sim::test {

// Value words that follow an item word, or -1 when the item kind ends the walk.
inline int valueWords(const uint32_t* words, size_t left) {
    uint32_t w = words[0];
    uint8_t kind = uint8_t(w), n = uint8_t(w >> 8), page = uint8_t(w >> 16);
    switch (kind) {
        case 0:
        case 0x55:
        case 0x5A:
        case proto::kItemKnobStep:
        case proto::kItemSelection:
        case proto::kItemPageOpen:
        case proto::kItemPageClose:
            return 0;
        case proto::kItemIdentification:
            return 1;
        case proto::kItemParameter:
            break;
        default:
            return -1;
    }
    if (page == 5) return 5;
    if (page == 15) return left > 1 ? 1 + int(words[1]) : 1;
    if (page != 0) return 1;
    switch (n) {
        case 0:
        case 33:
        case 40:
            return 3;
        case 47:
            return left > 1 && words[1] != 0 ? 5 : 1;
        case 48:
            return 4;
        case 49:
            return 16;
        case 51:
            return 10;
        case 52:
        case 55:
        case 56:
        case 58:
            return 2;
        case 59:
            return left > 1 ? 1 + int((words[1] + 3) / 4) : 1;
        default:
            return 1;
    }
}

struct Block {
    uint32_t number = 0;
    std::vector<uint32_t> words;  // length word first
    std::vector<ReportItem> items;
    bool overran = false;  // an item claimed more words than the block holds
};

class ReportReader {
  public:
    // Feeds one frame body; returns a block when one is complete and new (not the previous number).
    std::optional<Block> frame(const uint8_t* body) {
        uint32_t h = proto::readLe32(body);
        uint32_t n = h & 0xFF, r = (h >> 8) & proto::kReportNumberMask;
        bool cont = h & proto::kContinuationBit;
        if (n < 1 || n > 124 || r == 0 || r == last_) return std::nullopt;
        auto word = [&](size_t i) { return proto::readLe32(body + 4 + 4 * i); };
        if (!cont) {
            if (pending_ > 0) return std::nullopt;
            uint32_t len = word(0);
            if (len < 8 || len > 496) return std::nullopt;
            cur_ = Block{r, {}, {}, false};
            for (size_t i = 0; i < n; ++i) cur_.words.push_back(word(i));
            pending_ = int(len) - int(4 * n);
            if (pending_ > 0) return std::nullopt;
            cur_.words.resize(len / 4);
        } else {
            if (pending_ <= 0) return std::nullopt;
            size_t take = std::min<size_t>(n, size_t(pending_) / 4);
            for (size_t i = 0; i < take; ++i) cur_.words.push_back(word(i));
            pending_ -= int(4 * take);
            if (pending_ > 0) {
                pending_ = 0;
                return std::nullopt;
            }
        }
        pending_ = 0;
        last_ = r;
        ++continuationsSeen_;
        split(cur_);
        return cur_;
    }
    uint32_t last() const { return last_; }
    int blocks() const { return continuationsSeen_; }

    static void split(Block& b) {
        size_t pos = 1;
        while (pos < b.words.size()) {
            int v = valueWords(b.words.data() + pos, b.words.size() - pos);
            if (v < 0) break;
            if (pos + 1 + size_t(v) > b.words.size()) {
                b.overran = true;
                break;
            }
            b.items.emplace_back(b.words.begin() + long(pos), b.words.begin() + long(pos + 1 + size_t(v)));
            pos += 1 + size_t(v);
        }
    }

  private:
    Block cur_;
    int pending_ = 0;
    uint32_t last_ = 0xFFFFFFFF;
    int continuationsSeen_ = 0;
};

// Main-screen parameter report N among items, or null.
inline const ReportItem* findMain(const std::vector<ReportItem>& items, int n) {
    const ReportItem* found = nullptr;
    for (const auto& i : items)
        if ((i[0] & 0x00FFFFFF) == (0xF5u | uint32_t(n) << 8)) found = &i;  // the newest wins
    return found;
}

}  // namespace kv::sim::test
