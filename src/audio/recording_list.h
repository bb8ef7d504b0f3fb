// The recorder page's list of recordings: row i stands for "C:\WAV\File<i>.WAV" and reads "File<i>" or
// "empty"; the empty rows at the end are trimmed, the last recording is selected, and the device's scroll
// reports move a window of ten rows. No widgets: the page shows what this says.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kv {

class RecordingList {
  public:
    static constexpr int kFiles = 200;
    static constexpr int kVisibleRows = 10;
    static inline const QString kEmpty = QStringLiteral("empty");

    // Every row from the folder (`exists(i)`: File<i> is there), then the trimming and the selection.
    // Returns the row to scroll into view.
    int rebuild(const std::function<bool(int)>& exists);

    int rows() const { return int(rows_.size()); }
    const QString& text(int row) const { return rows_[size_t(row)]; }
    bool isEmpty(int row) const { return text(row) == kEmpty; }
    // The row Play, Delete and Export act on.
    std::optional<int> selected() const { return selected_; }
    void select(std::optional<int> row);

    // The file of the selected row is gone: the row reads "empty", and while it is the last row (and not
    // row 0) it is removed and the selection steps back. Returns a row to scroll into view, if any.
    std::optional<int> deleted();

    // A scroll report: value 0 moves the window one row towards the end, any other value one row back.
    // Returns the row to scroll into view.
    int scroll(uint32_t value);
    int topIndex() const { return topIndex_; }
    int maxTopIndex() const { return maxTopIndex_; }
    void setWindow(int top, int maxTop);

  private:
    std::vector<QString> rows_;
    std::optional<int> selected_;
    int topIndex_ = 0;
    int maxTopIndex_ = 0;
};

}  // namespace kv
