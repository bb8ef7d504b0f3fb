// The waterfall panel drawn through a scaling painter (the windowed screen's view) keeps its picture at
// device resolution; what it shows is held against the scaled draw of the same ring.
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <random>

#include "screen/spectrum/spectrum_model.h"
#include "screen/spectrum/spectrum_widgets.h"
#include "screen/spectrum/waterfall_device_copy.h"
#include "spectrum_test_support.h"

namespace kv {
namespace {

using test::packLine;

struct View {
    double scale;
    QPointF offset;
    QPainter::RenderHints hints;
    QTransform toDevice() const {
        return QTransform::fromTranslate(offset.x(), offset.y()).scale(scale, scale);
    }
};

constexpr QPainter::RenderHints kViewHints =
    QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
const QSize kCanvas(1400, 600);  // holds every panel of the views below

QImage drawn(const View& v, double up, const std::function<void(QPainter&)>& draw,
             const QRect& widget = QRect(0, 0, kPanelWidth, kPanelHeight)) {
    QImage img(kCanvas, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHints(v.hints);
    p.translate(v.offset.x(), v.offset.y() - up);
    p.scale(v.scale, v.scale);
    p.setClipRect(widget);  // as a widget's paint is clipped
    draw(p);
    return img;
}

// The largest difference of a colour component over device rows [first, end).
int largestDifference(const QImage& a, const QImage& b, int first, int end) {
    int worst = 0;
    for (int y = std::max(first, 0); y < std::min(end, a.height()); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            worst =
                std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                          std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
    }
    return worst;
}

struct WaterfallScaledTest : ::testing::Test {
    TReceiverState state;
    SpectrumModel model{state};
    WaterfallPanel panel{model};
    std::mt19937 rng{5};

    WaterfallScaledTest() {
        test::setPriorityHigh(state, true);
        state.WaterfallSpeed = 1;
    }
    // A row of random heights: every row differs from its neighbours by up to the whole colour range,
    // so a row shown in the wrong place, or left stale, stands out.
    void feed(int lines) {
        for (int i = 0; i < lines; ++i) {
            SpectrumValues v;
            for (auto& h : v) h = uint16_t(rng() % 321);
            model.RenderSpectrumLine(packLine(v).data());
        }
    }
    const WaterfallRing& ring() const { return model.renderer().waterfall(); }

    // Compares what the panel shows under view v with the scaled draw of the ring. The device rows wholly
    // inside the block are the scaled draw moved up by lag(); the rows shared with the frame's top and
    // bottom and every pixel outside the block's rows are the scaled draw itself. Returns the largest
    // difference in the block's rows and the largest one against the scaled draw not moved.
    std::pair<int, int> compare(const View& v) {
        // Painted twice, as the view paints each frame over the last: nothing may build up where the
        // frame only partly covers a device pixel.
        const QImage shown = drawn(v, 0.0, [&](QPainter& p) {
            panel.render(&p);
            panel.render(&p);
        });
        const double lag = WaterfallDeviceCopy::lag(v.toDevice(), ring().rowsWritten());
        EXPECT_GE(lag, 0.0);
        EXPECT_LT(lag, 1.0);
        const QImage plain = drawn(v, 0.0, [&](QPainter& p) { drawWaterfallPanel(p, ring()); });
        const QImage moved = drawn(v, lag, [&](QPainter& p) { drawWaterfallPanel(p, ring()); });
        const double oy = v.offset.y();
        const int top = int(std::ceil(oy + v.scale));         // first device row inside the block
        const int end = int(std::floor(oy + 321 * v.scale));  // past the last one
        // The moved draw's frame starts above `end` by the lag: the row it covers shows the oldest row.
        const int movedEnd = int(std::floor(oy - lag + 321 * v.scale));
        EXPECT_EQ(largestDifference(shown, plain, 0, top), 0) << "above the block";
        EXPECT_EQ(largestDifference(shown, plain, end, kCanvas.height()), 0) << "below the block";
        return {largestDifference(shown, moved, top, movedEnd), largestDifference(shown, plain, top, end)};
    }
};

// Line after line, with several rows or none between two paints, a contrast change, more rows than the
// picture holds at once (the whole picture new) and the view resized: the block shown is the scaled
// draw moved up by less than one device row, within a few levels of each colour.
TEST_F(WaterfallScaledTest, ShowsTheScaledPictureLineAfterLine) {
    const View views[] = {
        {0.8, {64.0, 292.8}, kViewHints},  // the windowed form: 1536 x 960
        {0.53, {3.3, 17.9}, kViewHints},
        {1.3,
         {0.0, 0.7},
         kViewHints},  // the block starts on a device row: its top row takes the newest alone
        {0.8, {64.25, 30.4}, QPainter::SmoothPixmapTransform},  // frame edges not antialiased
    };
    for (const View& v : views) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << v.scale << " offset " << v.offset.x() << "," << v.offset.y());
        int worst = 0, movedApart = 0;
        const int batches[] = {1, 1, 0, 2, 1, 3, 1, 1, 400, 1, 1, 1, 2, 1, 1};
        int step = 0;
        for (int lines : batches) {
            if (step == 5) model.setContrast(0, 160);
            feed(lines);
            const auto [moved, plain] = compare(v);
            worst = std::max(worst, moved);
            if (plain > 40) ++movedApart;
            ++step;
        }
        // Rounding where the filter's weights fall differently: a few levels. A row in the wrong place
        // or left stale would be off by most of the colour range.
        EXPECT_LE(worst, 4);
        // The moved draw is not the plain one: the device rows were really drawn from the copy.
        EXPECT_GT(movedApart, 0);
        model.setContrast(WaterfallColours::kDefaultLow, WaterfallColours::kDefaultHigh);
    }
}

// The view resized between two paints: the copy starts again for the new scale.
TEST_F(WaterfallScaledTest, FollowsTheViewWhenItIsResized) {
    const View before{0.8, {64.0, 292.8}, kViewHints};
    const View after{0.62, {50.2, 227.0}, kViewHints};
    int worst = 0;
    for (const View* v : {&before, &after, &after, &before}) {
        feed(3);
        worst = std::max(worst, compare(*v).first);
    }
    EXPECT_LE(worst, 4);
}

// The centre of what a column of device pixels shows in rows [first, end), weighted by `weight` of
// each pixel.
double centre(const QImage& img, int x, int first, int end, const std::function<int(QRgb)>& weight) {
    double sum = 0.0, moment = 0.0;
    for (int y = first; y < end; ++y) {
        const int w = weight(img.pixel(x, y));
        sum += w;
        moment += w * (y + 0.5);
    }
    return sum > 0.0 ? moment / sum : -1.0;
}

// Scaled, the mark beside a row that spans a hole stays level with the row as the waterfall shows it,
// also when the row is shown moved up by the lag.
TEST_F(WaterfallScaledTest, HoleMarksStayLevelWithTheirRowsWhenScaled) {
    WaterfallHoleStrip strip{model};
    const auto flat = [&](uint16_t h) { model.RenderSpectrumLine(packLine(test::flatLine(h)).data()); };
    for (const View& v : {View{0.8, {64.0, 292.8}, kViewHints}, View{0.53, {3.3, 17.9}, kViewHints}}) {
        SCOPED_TRACE(v.scale);
        for (int i = 0; i <= WaterfallRing::kRows; ++i) flat(0);  // nothing left of the last case
        model.noteGap();
        flat(300);  // the one bright row, marked
        double lagSeen = 0.0;
        flat(0);
        flat(0);  // the row away from the frame's top
        for (int after = 3; after <= 14; ++after) {
            flat(0);
            const QImage rows = drawn(v, 0.0, [&](QPainter& p) { panel.render(&p); });
            // The strip's place on the form: 6 left of the waterfall, level with its row 1.
            const QRect place(-WaterfallHoleStrip::kWidth, 1, WaterfallHoleStrip::kWidth, 320);
            const QImage marks = drawn(
                v, 0.0, [&](QPainter& p) { strip.render(&p, place.topLeft()); }, place);
            const int rowX = int(v.offset.x() + 513 * v.scale), markX = int(v.offset.x() - 3 * v.scale);
            // Between the frame's top and bottom rows: the bright row only.
            const int below = int(std::ceil(v.offset.y() + v.scale));
            const int above = int(std::floor(v.offset.y() + 321 * v.scale));
            const double row =
                centre(rows, rowX, below, above, [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); });
            const double mark = centre(marks, markX, 0, kCanvas.height(), [](QRgb c) { return qRed(c); });
            ASSERT_GT(row, 0.0);
            ASSERT_GT(mark, 0.0);
            // The filter spreads the row over two or three device rows, about its centre.
            EXPECT_NEAR(mark, row, 0.25) << after << " rows later";
            lagSeen = std::max(lagSeen, WaterfallDeviceCopy::lag(v.toDevice(), ring().rowsWritten()));
        }
        EXPECT_GT(lagSeen, 0.5);  // the rows were shown moved up far enough to tell
    }
}

}  // namespace
}  // namespace kv
