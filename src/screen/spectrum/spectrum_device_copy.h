// The spectrum panel at device resolution, for a painter that scales the panel smoothly (the windowed
// screen draws the form through a scaling view).
//
// A smooth draw of the panel through a scaling transform filters every device pixel it covers; drawn
// again for each changed block at 80 lines a second, the filter's set-up per draw and the rows a block
// spans cost more than the rest of the scaled paint together. This copy works each device pixel out
// itself from its four panel pixels, with the weights and rounding the toolkit's smooth filter uses at
// such a scale (16.16 fixed-point steps along the row, 8-bit weights, rows blended before columns), so
// it holds the picture a smooth draw of the whole panel gives. A line then costs only the device pixels
// whose panel pixels changed, column by column.
#pragma once

#include <QImage>
#include <QPoint>
#include <QTransform>
#include <cstdint>
#include <vector>

namespace kv {

class SpectrumDeviceCopy {
  public:
    // Whether the copy can stand in for a draw of a `size` image through `toDevice`: a smooth draw with
    // a plain scale (and an offset) from 1/2 up to 2, at most 2048 device pixels wide. Elsewhere the
    // toolkit filters with other weights: the caller draws the image itself.
    static bool takes(const QTransform& toDevice, bool smooth, QSize size);

    // For a transform takes() accepted: the copy covers the device pixels a draw of the image fills.
    // A transform or size other than the last one makes everything stale.
    void setTransform(const QTransform& toDevice, QSize size);
    bool valid() const { return valid_; }

    // What changed in the image since the last update(): everything, rows first .. end - 1 of column x,
    // or a whole row.
    void markAll() { all_ = true; }
    void markColumn(int x, int first, int end);
    void markRow(int row);

    // Works the stale device pixels out from `image` (the size given to setTransform) and clears the
    // marks.
    void update(const QImage& image);

    // The copy: device pixel origin() + (i, j) is pixel (i, j) of image().
    const QImage& image() const { return copy_; }
    QPoint origin() const { return origin_; }

  private:
    // Device rows j0 .. j1 of device column i.
    void computeRows(const QImage& image, int i, int j0, int j1);

    bool valid_ = false;
    bool all_ = true;
    QTransform toDevice_;
    QSize size_;
    QImage copy_;
    QPoint origin_;
    // Per device column: its two image columns and the weight of the right one (0 .. 255).
    std::vector<int16_t> colA_, colB_;
    std::vector<uint16_t> colW_;
    // Per device row: its two image rows and the weight of the lower one.
    std::vector<int16_t> rowA_, rowB_;
    std::vector<uint16_t> rowW_;
    // Per image row r: the first device row that reads r or a later row, the last that reads r or an
    // earlier one; the device rows between them are those that read r.
    std::vector<int> usersOfRowFirst_, usersOfRowLast_;
    // Stale image rows per image column ([first, end), empty when end <= first) and stale whole rows.
    std::vector<int16_t> staleFirst_, staleEnd_;
    std::vector<uint8_t> staleRow_;
    bool anyColumn_ = false, anyRow_ = false;
};

}  // namespace kv
