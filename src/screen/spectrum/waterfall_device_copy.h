// The waterfall at device resolution, for a painter that scales the panel (the windowed screen draws
// the form through a scaling view).
//
// Drawn through a scaling transform, the 1024 x 320 block is filtered again in full for every new row:
// at a row per line that is the whole panel 80 times a second. This copy scales each new row across
// once and keeps the device rows in a ring of their own. A device row is the blend of the two rows its
// centre falls between, with the weights the smooth filter gives them, so the picture is the filtered
// one; a frame then costs the few device rows that are new and one plain copy of the ring.
//
// The rows move down by the scale's fraction of a device row per row (0.8 at 0.8), the ring by whole
// device rows: the shown block is the filtered block moved up by lag() device rows, less than one. The
// device rows the block shares with the frame's top and bottom are drawn as the scaled draw draws them.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>
#include <cstdint>
#include <limits>

namespace kv {

class WaterfallRing;

// Where the ring's visible block sits in the waterfall panel: inside its one-pixel frame.
QRect waterfallBlock();

// The waterfall panel as the widget draws it: the ring's visible block at (1, 1), a one-pixel frame
// around it. A valid deviceLimit leaves out the device pixels outside it.
void drawWaterfallPanel(QPainter& p, const WaterfallRing& ring, const QRect& deviceLimit = QRect());

class WaterfallDeviceCopy {
  public:
    // Whether paint() draws through the copy for this painter: it scales the panel smoothly (a plain
    // scale with an offset), at most 4 times, and the block is at least three device rows high.
    static bool scales(const QPainter& p);
    // Draws what drawWaterfallPanel(p, ring) draws when scales(p); otherwise draws nothing and returns
    // false.
    bool paint(QPainter& p, const WaterfallRing& ring);

    // How many device rows (0 <= lag < 1) the block shown sits above where the scaled draw puts it, for
    // the panel-to-device transform and the ring's rows written.
    static double lag(const QTransform& toDevice, uint64_t rowsWritten);

  private:
    // For a transform scales() took; false when the block covers no whole device row.
    bool rebuild(const QTransform& toDevice, QPainter::RenderHints hints);
    // Scales visible rows 0 .. count - 1 across into their lines of across_.
    void scaleAcross(const WaterfallRing& ring, int count);
    // Device row m (its place in the ring of device rows): the blend of its two rows, as the picture
    // stands with `newest` the index of the newest row (rows written - 1).
    void blendRow(const WaterfallRing& ring, int64_t m, int64_t newest);
    // The upper (newer) of device row m's two rows, as a visible row index while `newest` is the newest,
    // and the weight of the lower one in 256ths.
    int upperRow(int64_t m, int64_t newest) const;
    int lowerWeight(int64_t m) const;
    double place(int64_t m) const;        // where device row m's centre falls, in rows
    int64_t shift(int64_t newest) const;  // device rows the picture has slid

    QTransform device_;
    QPainter::RenderHints hints_;
    bool valid_ = false;
    double sx_ = 1.0, sy_ = 1.0, dx_ = 0.0, dy_ = 0.0;
    QRect bounds_;       // the device pixels the panel touches
    int top_ = 0;        // first device row wholly inside the block
    int height_ = 0;     // device rows wholly inside the block
    QImage across_;      // each ring row scaled across: line k holds the ring's row k
    QImage rows_;        // the device rows, each twice (rows i and i + height_)
    uint64_t seen_ = 0;  // rows written when across_ was last brought up to date
    bool acrossWhole_ = true;
    int64_t final_ = std::numeric_limits<int64_t>::min();  // device rows up to it are complete
};

}  // namespace kv
