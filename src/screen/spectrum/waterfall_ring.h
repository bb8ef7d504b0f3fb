// The waterfall picture: 320 rows of 1024 pixels, the newest at the top. It scrolls by moving a ring
// offset instead of copying rows: the image holds every row twice (rows k and k + 320), so the 320
// visible rows are always one contiguous block starting at the current head.
// Beside the pixels each row carries a hole mark: lines were lost, or the link was down, within the span
// of lines the row stands for. The marks are shown outside the picture; the pixels never change for them.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>

namespace kv {

class WaterfallRing {
  public:
    static constexpr int kWidth = 1024;
    static constexpr int kRows = 320;

    WaterfallRing();

    // Moves every row down by one (the bottom row drops out) and returns the new top row, cleared to
    // black. The caller writes its pixels and then calls commitRow().
    uint32_t* beginRow();
    // Copies the top row into its twin so that the visible block stays whole.
    void commitRow();
    // Marks the top row as spanning a hole.
    void markHole();

    // Whether visible row r (0 = newest) spans a hole.
    bool hole(int r) const;
    // Whether a marked row is in the picture, or has just scrolled out of it (the strip must clear it).
    bool holeMarksShown() const { return rowsSinceHole_ <= kRows; }

    // Visible row r (0 = newest) of the picture.
    const uint32_t* row(int r) const;
    uint32_t pixel(int x, int r) const { return row(r)[x]; }
    // The image and the rectangle inside it that shows the current picture.
    const QImage& image() const { return image_; }
    QRect visibleRect() const { return QRect(0, head_, kWidth, kRows); }
    // Rows begun since the ring was made: the picture has scrolled this many times.
    uint64_t rowsWritten() const { return rowsWritten_; }

  private:
    QImage image_;
    int head_ = 0;
    std::array<bool, kRows> holes_{};  // by ring row, like the image's first half
    int rowsSinceHole_ = kRows + 1;
    uint64_t rowsWritten_ = 0;
};

}  // namespace kv
