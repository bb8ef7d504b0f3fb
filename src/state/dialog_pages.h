// The page table as the report handling sees it: parameter reports addressed to a dialog page go to that
// dialog's report routine.
#pragma once

#include <cstdint>

#include "state/word_view.h"

namespace kv {

class DialogPages {
  public:
    virtual ~DialogPages() = default;
    // A report of type `type` for page `page` (1..15). `values` holds exactly the value words the page
    // uses (1 for most pages, 5 for the memory page, 1 + count for the DAB page).
    virtual void showReport(int page, uint8_t type, WordView values) {
        (void)page;
        (void)type;
        (void)values;
    }
};

}  // namespace kv
