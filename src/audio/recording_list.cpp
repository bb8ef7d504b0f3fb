/*
 * Holds the row texts, the selected row and a scroll window of kVisibleRows rows, given by its top
 * row and the largest top row allowed. rebuild fills the rows from the folder. deleted and scroll
 * change the rows and the window and return a row for the page to bring into view.
 */
#include "audio/recording_list.h"

namespace kv {

int RecordingList::rebuild(const std::function<bool(int)>& exists) {
    rows_.clear();
    selected_.reset();
    for (int i = 0; i < kFiles; ++i) rows_.push_back(exists(i) ? QStringLiteral("File%1").arg(i) : kEmpty);
    // Row 0 always stays; the last recording above it is selected.
    while (rows_.size() > 1) {
        const int last = rows() - 1;
        if (!isEmpty(last)) {
            selected_ = last;
            break;
        }
        rows_.pop_back();
    }
    const int last = rows() - 1;
    // Example: with only File3 and File7 present, rows 8 to 199 are popped and row 7 is selected.
    // Both window values become 7 - 9 = -2, so they can be negative. With no file at all, only row
    // 0 is left and nothing is selected.
    topIndex_ = maxTopIndex_ = last - (kVisibleRows - 1);
    return last;
}

void RecordingList::select(std::optional<int> row) {
    if (row && (*row < 0 || *row >= rows())) row.reset();
    selected_ = row;
}

std::optional<int> RecordingList::deleted() {
    if (!selected_) return std::nullopt;
    int i = *selected_;
    rows_[size_t(i)] = kEmpty;
    std::optional<int> show;
    // A row is removed only while it is both the last row and the bottom row of the window at its
    // furthest position. Each removal moves that furthest top row back by one.
    while (i == maxTopIndex_ + kVisibleRows - 1 && i == rows() - 1 && i != 0 && isEmpty(i)) {
        rows_.pop_back();
        --i;
        maxTopIndex_ = i - (kVisibleRows - 1);
        selected_ = i;
        if (maxTopIndex_ > 0) show = maxTopIndex_ - 1;
    }
    return show;
}

int RecordingList::scroll(uint32_t value) {
    if (value == 0) {
        if (topIndex_ < maxTopIndex_) ++topIndex_;
        return topIndex_ + kVisibleRows - 1;
    }
    if (topIndex_ > 0) --topIndex_;
    return topIndex_;
}

void RecordingList::setWindow(int top, int maxTop) {
    topIndex_ = top;
    maxTopIndex_ = maxTop;
}

}  // namespace kv
