// The page table: the dialog forms the device opens, closes and selects in by page number.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "link/device_names.h"
#include "state/dialog_pages.h"
#include "state/word_view.h"

namespace kv {

// A dialog form as the page reports drive it. Its rows are the edits placed directly on the form, each
// known by its Tag; the form keeps one of them as its selected row.
class PageDialog {
  public:
    virtual ~PageDialog() = default;
    virtual void show() = 0;  // not modal
    virtual void close() = 0;
    // A report addressed to this page (the words it uses, already bounded).
    virtual void showReport(uint8_t type, WordView values) {
        (void)type;
        (void)values;
    }
    // Rows: whether an edit with this Tag sits on the form; the selected row's Tag; styles.
    virtual bool hasRow(int tag) const = 0;
    virtual int selectedRow() const = 0;
    virtual void setSelectedRow(int tag) = 0;
    virtual void setRowStyle(int tag, const QString& style) = 0;
};

class PageTable : public DialogPages {
  public:
    // Enters `dialog` at `page` (0..15; other numbers are ignored). The dialog must outlive the table.
    void enter(int page, PageDialog* dialog) {
        if (page >= 0 && page < kPageSlots) slots_[size_t(page)] = dialog;
    }
    // The dialog at `page`, nullptr for an empty slot or a number outside the table.
    PageDialog* at(int page) const { return page >= 0 && page < kPageSlots ? slots_[size_t(page)] : nullptr; }

    void showReport(int page, uint8_t type, WordView values) override {
        if (PageDialog* d = at(page)) d->showReport(type, values);
    }

  private:
    std::array<PageDialog*, kPageSlots> slots_{};
};

}  // namespace kv
