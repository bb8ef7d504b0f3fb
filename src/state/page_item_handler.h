// Items of a report block that open, close and select pages, identify the device and step the knob.
// The item walk hands each of them over with a bounded view of the words that follow it.
#pragma once

#include <cstdint>

#include "state/word_view.h"

namespace kv {

class PageItemHandler {
  public:
    // Return values besides a word count.
    static constexpr int kEndWalk = -1;  // stop the walk; the block still counts as handled
    static constexpr int kFailed = -2;   // stop the walk as after a failure: the block is not acknowledged

    virtual ~PageItemHandler() = default;

    // Called for the item kinds 0xF6/0xF7 (page open/close), 0xC0 (selection), 0x12 (identification) and
    // 0x02 (knob step). `item` is the item word; `following` holds the words after it up to the end of the
    // block. Returns the number of value words used (at most following.size()), or kEndWalk / kFailed.
    // Set `redrawWanted` when a main-screen field was marked for redraw.
    virtual int handleItem(uint32_t item, WordView following, bool& redrawWanted) = 0;
};

}  // namespace kv
