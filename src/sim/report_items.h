// Report items as the receiver puts them into its report blocks: an item word (kind in the low byte)
// followed by value words.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "link/device_names.h"
#include "link/protocol.h"

namespace kv::sim {

using ReportItem = std::vector<uint32_t>;

inline uint32_t parameterWord(uint8_t number, uint8_t page, uint8_t fine = 0) {
    return uint32_t(proto::kItemParameter) | uint32_t(number) << 8 | uint32_t(page) << 16 |
           uint32_t(fine) << 24;
}

inline ReportItem parameterItem(uint8_t number, uint8_t page, std::initializer_list<uint32_t> values,
                                uint8_t fine = 0) {
    ReportItem item{parameterWord(number, page, fine)};
    item.insert(item.end(), values);
    return item;
}

inline ReportItem pageOpenItem(uint8_t page) {
    return {uint32_t(proto::kItemPageOpen) | uint32_t(page & 15) << 12};
}
inline ReportItem pageCloseItem(uint8_t page) {
    return {uint32_t(proto::kItemPageClose) | uint32_t(page & 15) << 12};
}
inline ReportItem selectionItem(uint8_t tag, uint8_t page) {
    return {uint32_t(proto::kItemSelection) | uint32_t(tag) << 8 | uint32_t(page) << 16};
}
inline ReportItem identificationItem(uint8_t bridgeVersion, uint16_t serial, uint32_t versions) {
    return {uint32_t(proto::kItemIdentification) | uint32_t(bridgeVersion) << 8 | uint32_t(serial) << 16,
            versions};
}
inline ReportItem knobStepItem(int8_t steps) {
    return {uint32_t(proto::kItemKnobStep) | uint32_t(uint8_t(steps)) << 8};
}
// The interface forwards this item's value to the loop antenna as its direction.
inline ReportItem relayItem(uint32_t value) {
    return {uint32_t(proto::kItemParameter) | uint32_t(page::LoopAntenna) << 16, value};
}

// Single-byte text packed into `words` little-endian words, zero padded (cut to fit).
inline void appendText(ReportItem& item, std::string_view text, size_t words) {
    for (size_t w = 0; w < words; ++w) {
        uint32_t v = 0;
        for (size_t b = 0; b < 4; ++b) {
            size_t i = w * 4 + b;
            if (i < text.size()) v |= uint32_t(uint8_t(text[i])) << (8 * b);
        }
        item.push_back(v);
    }
}

}  // namespace kv::sim
