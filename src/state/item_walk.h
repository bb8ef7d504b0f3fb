// Walks the items of one reassembled report block and hands each to its handler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/dialog_pages.h"
#include "state/main_screen_model.h"
#include "state/page_item_handler.h"
#include "state/receiver_state.h"
#include "state/report_handlers.h"
#include "state/state_hooks.h"

namespace kv {

class ItemWalker {
  public:
    ItemWalker(TReceiverState& state, MainScreenModel& model, const ReportHooks& hooks,
               ReportHandlers& reports);

    void setPageItemHandler(PageItemHandler* handler) { pageItems_ = handler; }
    void setDialogPages(DialogPages* pages) { pages_ = pages ? pages : &noPages_; }

    // Walks the block of `length` bytes (its length word first). The walk never reads past the block:
    // an item whose value words would run past its end ends the walk.
    WalkResult walk(const uint8_t* block, size_t length);

  private:
    int pageReport(uint32_t item, WordView values);

    TReceiverState& s_;
    MainScreenModel& m_;
    const ReportHooks& hooks_;
    ReportHandlers& reports_;
    PageItemHandler* pageItems_ = nullptr;
    DialogPages noPages_;
    DialogPages* pages_ = &noPages_;
};

}  // namespace kv
