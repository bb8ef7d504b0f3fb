// The waterfall picture: 320 rows of 1024 pixels, the newest at the top. It scrolls by moving a ring
// offset instead of copying rows: the image holds every row twice (rows k and k + 320), so the 320
// visible rows are always one contiguous block starting at the current head.
#pragma once

#include <QImage>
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

    // Visible row r (0 = newest) of the picture.
    const uint32_t* row(int r) const;
    uint32_t pixel(int x, int r) const { return row(r)[x]; }
    // The image and the rectangle inside it that shows the current picture.
    const QImage& image() const { return image_; }
    QRect visibleRect() const { return QRect(0, head_, kWidth, kRows); }

  private:
    QImage image_;
    int head_ = 0;
};

}  // namespace kv
