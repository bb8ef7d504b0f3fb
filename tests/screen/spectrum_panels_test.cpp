// What the spectrum and waterfall panels, the tick strips and the scales show, pixel by pixel, through
// the widgets the main form hosts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <functional>
#include <random>

#include "screen/spectrum/scales.h"
#include "screen/spectrum/spectrum_model.h"
#include "screen/spectrum/spectrum_painter.h"
#include "screen/spectrum/spectrum_widgets.h"
#include "spectrum_test_support.h"
#include "support/paint_count.h"

namespace kv {
namespace {

using namespace panel_colour;
using test::flatLine;
using test::packLine;

QImage grabbed(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }
uint32_t at(const QImage& img, int x, int y) { return img.pixel(x, y); }

struct SpectrumPanelsTest : ::testing::Test {
    TReceiverState state;
    SpectrumModel model{state};
    SpectrumPanel spectrum{model};
    WaterfallPanel waterfall{model};

    SpectrumPanelsTest() {
        test::setPriorityHigh(state, true);
        state.Resolution = 20.0f;
        state.PassbandLeft = 301;
        state.PassbandRight = 401;
        state.InsideOpacity = 50;
        state.OutsideOpacity = 0;
        state.GridOpacity = 100;
        state.ThresholdLine = 160;
        state.AgcLimit = 1;
        state.AgcLine = 250;
        state.WaterfallSpeed = 1;
        model.RebuildGrid();
    }
    void feed(const SpectrumValues& v) { model.RenderSpectrumLine(packLine(v).data()); }
};

TEST_F(SpectrumPanelsTest, SpectrumPanelShowsOutlinesGridEdgesAndLevelLines) {
    SpectrumValues v = flatLine(100);
    v[600] = 200;
    feed(v);
    const QImage img = grabbed(spectrum);
    ASSERT_EQ(img.size(), QSize(1026, 322));
    const auto bg = [](int y) { return spectrumBackground(y); };
    const int half = opacityAlpha(50);
    const struct {
        int x, y;
        uint32_t colour;
        const char* what;
    } cases[] = {
        {0, 0, kFrame, "frame corner"},
        {1025, 321, kFrame, "frame corner"},
        {500, 10, bg(10), "background above the trace"},
        {500, 300, bg(300), "background below the trace: the outside fill is at 0 %"},
        {50, 220, kOutside, "outside outline at height 100"},
        {50, 221, bg(221), "no outside fill"},
        {50, 320, kOutside, "outside base line"},
        {350, 220, kInside, "inside outline"},
        {350, 250, blendPixel(kInside, bg(250), half), "inside fill at 50 %"},
        {301, 300, blendPixel(kEdges, kInside, half), "passband edge over the inside outline's edge"},
        {301, 100, blendPixel(kEdges, bg(100), half), "passband edge above the trace"},
        {401, 100, blendPixel(kEdges, bg(100), half), "right passband edge"},
        {601, 150, kOutside, "peak drawn at the right edge of its column"},
        {600, 150, bg(150), "left of the peak"},
        {602, 150, bg(150), "right of the peak"},
        {65, 10, kFrame, "vertical grid line at 100 %"},
        {500, 41, kFrame, "horizontal grid line"},
        {700, 160, kThreshold, "threshold line"},
        {1, 160, kThreshold, "threshold line starts at 1"},
        {1025, 160, kFrame, "frame over the line's end"},
        {700, 70, kAgc, "AGC line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at(img, c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y << std::hex << " got "
                                               << at(img, c.x, c.y) << " want " << c.colour;
}

TEST_F(SpectrumPanelsTest, LinesAndFillsFollowTheirSwitches) {
    feed(flatLine(100));
    state.GridOpacity = 0;
    state.ThresholdLine = 320;
    state.AgcLine = 320;
    state.NotchWidth = 5;
    state.NotchLeft = 801;
    state.NotchRight = 851;
    state.OutsideOpacity = 40;
    state.Demodulator = kDemodUsb;
    model.RebuildNotch();
    QImage img = grabbed(spectrum);
    const int notch = opacityAlpha(40);
    const int half = opacityAlpha(50);
    EXPECT_EQ(at(img, 65, 10), spectrumBackground(10));  // grid off
    EXPECT_EQ(at(img, 700, 0), kFrame);                  // no line at 320
    EXPECT_EQ(at(img, 820, 10), blendPixel(kNotch, spectrumBackground(10), notch));
    EXPECT_EQ(at(img, 801, 10), blendPixel(kNotch, blendPixel(kEdges, spectrumBackground(10), half), notch));
    EXPECT_EQ(at(img, 851, 10),
              blendPixel(kEdges, spectrumBackground(10), half));  // the fill ends left of it
    EXPECT_EQ(at(img, 50, 250),
              blendPixel(kOutside, spectrumBackground(250), notch));  // outside fill at 40 %

    state.Demodulator = kDemodFmW;  // no notch under FM-W
    img = grabbed(spectrum);
    EXPECT_EQ(at(img, 820, 10), spectrumBackground(10));
    EXPECT_EQ(at(img, 801, 10), spectrumBackground(10));
}

TEST_F(SpectrumPanelsTest, PriorityLowMovesTraceAndEdgesRight) {
    state.Resolution = 160.0f;
    state.Demodulator = kDemodUsb;
    test::setPriorityHigh(state, false);
    model.RebuildGrid();
    feed(flatLine(100));
    const QImage img = grabbed(spectrum);
    EXPECT_EQ(at(img, 100, 220), spectrumBackground(220));  // nothing left of the shift
    EXPECT_EQ(at(img, 100, 320), spectrumBackground(320));
    EXPECT_EQ(at(img, 200, 220), kOutside);
    EXPECT_EQ(at(img, 301 + 128, 100), blendPixel(kEdges, spectrumBackground(100), opacityAlpha(50)));
    EXPECT_EQ(at(img, 65, 10), kFrame);  // the grid stays
}

// On screen the panel copies only the rows a new line changed; what the window shows must still be the
// whole picture, also when a peak falls back down and uncovers rows the new line does not reach.
TEST_F(SpectrumPanelsTest, ShownPanelKeepsUpWithLinesThatRepaintOnlyChangedRows) {
    spectrum.show();
    QCoreApplication::processEvents();
    test::PaintCount count;
    spectrum.installEventFilter(&count);
    std::mt19937 rng(7);
    for (int step = 0; step < 40; ++step) {
        SpectrumValues v = flatLine(uint16_t(40 + rng() % 20));
        v[0] = v[1023] = 0;  // the line leaves the edge columns alone
        if (step % 3 == 0)
            v[rng() % 1022 + 1] = uint16_t(150 + rng() % 350);  // a peak, gone on the next line
        feed(v);
        const int before = count.paints;
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_LE(count.paints - before, 1) << "step " << step;  // a line is one paint, no echo of it
        if (step % 10 != 9) continue;
        const QImage shown =
            spectrum.screen()->grabWindow(spectrum.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QImage whole;
        paintSpectrumPanel(whole, model.renderer(), model.grid(), state);
        ASSERT_EQ(shown.size(), whole.size());
        ASSERT_EQ(shown, whole) << "step " << step;
    }
}

TEST_F(SpectrumPanelsTest, WaterfallPanelShowsTheNewestRowAtTheTop) {
    for (uint16_t h : {100, 200, 300}) feed(flatLine(h));
    const QImage img = grabbed(waterfall);
    ASSERT_EQ(img.size(), QSize(1026, 322));
    const WaterfallColours& c = model.colours();
    for (int x : {1, 512, 1024}) {
        EXPECT_EQ(at(img, x, 1), c.lookup(300)) << x;
        EXPECT_EQ(at(img, x, 2), c.lookup(200)) << x;
        EXPECT_EQ(at(img, x, 3), c.lookup(100)) << x;
        EXPECT_EQ(at(img, x, 4), kBlack) << x;
        EXPECT_EQ(at(img, x, 0), kFrame) << x;
    }
    EXPECT_EQ(at(img, 0, 2), kFrame);
    EXPECT_EQ(at(img, 1025, 2), kFrame);
    EXPECT_EQ(at(img, 500, 320), kBlack);
    EXPECT_EQ(at(img, 500, 321), kFrame);
    QImage composed;  // the same picture composed into an image without the widget
    model.paintWaterfall(composed);
    EXPECT_EQ(composed, img);

    // The contrast applies to rows drawn after the track bars moved.
    model.setContrast(0, 160);
    feed(flatLine(100));
    EXPECT_EQ(at(grabbed(waterfall), 10, 1), WaterfallColours::pixel(100, 0, 160));
    EXPECT_EQ(at(grabbed(waterfall), 10, 2), WaterfallColours::pixel(300, 5, 70));
}

// Lost lines mark the waterfall row that spans them, in the strip left of the waterfall; the 1024 data
// columns stay as the colour table paints them.
TEST_F(SpectrumPanelsTest, AGapMarksItsRowInTheLeftStripAndLeavesTheDataColumns) {
    WaterfallHoleStrip strip{model};
    ASSERT_EQ(strip.size(), QSize(WaterfallHoleStrip::kWidth, 320));
    const uint32_t red = WaterfallHoleStrip::kMark;
    const WaterfallColours& c = model.colours();

    // Two lines to a row: the gap falls inside the span of the middle row.
    state.WaterfallSpeed = 2;
    const uint16_t heights[] = {40, 40, 120, 120, 250, 250};
    for (int i = 0; i < 6; ++i) {
        if (i == 3) model.noteGap();
        feed(flatLine(heights[i]));
    }
    const QImage marks = grabbed(strip);
    const QImage picture = grabbed(waterfall);
    for (int x = 0; x < WaterfallHoleStrip::kWidth; ++x) {
        EXPECT_EQ(at(marks, x, 0), kBlack) << x;  // newest row: 250
        EXPECT_EQ(at(marks, x, 1), red) << x;     // the row of 120 spans the gap
        EXPECT_EQ(at(marks, x, 2), kBlack) << x;
        EXPECT_EQ(at(marks, x, 3), kBlack) << x;  // no row yet
    }
    for (int x = 1; x <= 1024; ++x) {
        ASSERT_EQ(at(picture, x, 1), c.lookup(250)) << x;
        ASSERT_EQ(at(picture, x, 2), c.lookup(120)) << x;
        ASSERT_EQ(at(picture, x, 3), c.lookup(40)) << x;
    }
    EXPECT_EQ(at(picture, 0, 2), kFrame);  // the frame is not the mark

    // The mark scrolls with its row and leaves with it.
    state.WaterfallSpeed = 1;
    for (int i = 0; i < 100; ++i) feed(flatLine(60));
    EXPECT_EQ(at(grabbed(strip), 2, 101), red);
    EXPECT_EQ(at(grabbed(strip), 2, 1), kBlack);
    for (int i = 0; i < 218; ++i) feed(flatLine(60));
    EXPECT_TRUE(model.renderer().waterfall().hole(319));
    feed(flatLine(60));
    const QImage cleared = grabbed(strip);
    for (int r = 0; r < 320; ++r) ASSERT_EQ(at(cleared, 3, r), kBlack) << r;
}

TEST_F(SpectrumPanelsTest, ModelAsksForRepaintsAndReportsTheAntenna) {
    int spectrumRepaints = 0, waterfallRepaints = 0, grids = 0;
    QObject::connect(&model, &SpectrumModel::spectrumRepaintWanted, [&] { ++spectrumRepaints; });
    QObject::connect(&model, &SpectrumModel::waterfallRepaintWanted, [&] { ++waterfallRepaints; });
    QObject::connect(&model, &SpectrumModel::gridRebuilt, [&] { ++grids; });
    std::vector<uint8_t> body(3700, 0);
    body[3699] = 0x80;
    const SpectrumFrameOutcome out = model.handleFrame(body, false);
    ASSERT_TRUE(out.antenna.has_value());
    EXPECT_TRUE(out.antenna->externalAntenna);
    EXPECT_EQ(out.antenna->wifiLabelColour, 0xFFFF69B4u);
    EXPECT_EQ(spectrumRepaints, 1);
    EXPECT_EQ(waterfallRepaints, 1);
    model.RebuildGrid();
    EXPECT_EQ(grids, 1);
}

TEST_F(SpectrumPanelsTest, TickStripsMarkEveryOtherGridDivision) {
    TickStrip top(model, TickStrip::Kind::Top);
    TickStrip middle(model, TickStrip::Kind::Middle);
    top.setAttribute(Qt::WA_TranslucentBackground);
    const QImage t = grabbed(top);
    const QImage m = grabbed(middle);
    ASSERT_EQ(t.size(), QSize(1026, 8));
    const uint32_t yellow = 0xFFFFFF00u;
    for (int x : {1, 129, 961 - 64, 1025})
        for (int y : {0, 7}) EXPECT_EQ(at(t, x, y), yellow) << x;
    for (int x : {65, 193, 961}) {
        EXPECT_NE(at(t, x, 3), yellow) << x;
        EXPECT_EQ(at(m, x, 3), yellow) << x;
    }
    EXPECT_NE(at(m, 1, 3), yellow);
    EXPECT_NE(at(t, 2, 3), yellow);
    middle.setOpacity(0.0);  // as the strips between and below the panels are laid out
    EXPECT_NE(at(grabbed(middle), 65, 3), yellow);
}

// Lines of random bytes under random, often absurd, settings: every pixel stays inside the panel (the
// sanitizer builds catch any stray access) and the bottom frame row, which nothing else draws on, stays.
TEST(SpectrumRobustness, RandomLinesAndSettingsPaintInsideThePanel) {
    std::mt19937 rng(12345);
    const auto pick = [&](std::initializer_list<int64_t> v) { return *(v.begin() + rng() % v.size()); };
    TReceiverState s;
    SpectrumModel model(s);
    QImage spectrum, waterfall;
    std::vector<uint8_t> body(3700);
    for (int round = 0; round < 300; ++round) {
        for (auto& b : body) b = uint8_t(rng());
        s.SettingsWord = uint32_t(rng());
        s.WaterfallSpeed = uint8_t(pick({0, 1, 2, 255}));
        s.PassbandLeft = uint16_t(pick({0, 1, 500, 1023, 1024, 1025, 65535}));
        s.PassbandRight = uint16_t(pick({0, 1, 600, 1024, 1025, 65535}));
        s.NotchLeft = int32_t(pick({INT32_MIN, -5, 0, 512, 1025, 65536, INT32_MAX}));
        s.NotchRight = int32_t(pick({INT32_MIN, -1, 0, 700, 1024, 70000, INT32_MAX}));
        s.NotchWidth = uint16_t(rng() % 2);
        s.InsideOpacity = uint8_t(rng());
        s.OutsideOpacity = uint8_t(rng());
        s.GridOpacity = uint8_t(rng());
        s.ThresholdLine = int32_t(pick({INT32_MIN, -1, 0, 1, 319, 320, INT32_MAX}));
        s.AgcLimit = uint16_t(rng() % 2);
        s.Resolution = float(pick({0, 20, 160, 640}));
        s.Demodulator = uint8_t(pick({0, 2, 3, 5, 8, 9, 25, 41, 200}));
        s.Bandwidth = uint16_t(pick({0, 3000, 65535}));
        s.AudioResolution = uint8_t(rng());
        s.Frequency = int32_t(rng());
        if (rng() % 2) model.RebuildGrid();
        if (rng() % 3 == 0) s.GridOrigin = float(pick({-100000, -1047, 0, 2, 174, 100000}));
        if (rng() % 2) model.RebuildNotch();
        model.setContrast(int(rng() % 160), int(rng() % 161));
        model.handleFrame(body, rng() % 2);
        model.paintSpectrum(spectrum);
        model.paintWaterfall(waterfall);
        ASSERT_EQ(spectrum.size(), QSize(1026, 322));
        for (int x = 0; x < 1026; ++x)
            ASSERT_EQ(at(spectrum, x, 321), kFrame) << "round " << round << " x " << x;
        ASSERT_EQ(at(waterfall, 0, 0), kFrame);
    }
}

// The panel widget repaints only the rows that can have changed; after any sequence of lines and
// settings its picture must equal one painted from scratch.
TEST(SpectrumPanelPainter, InPlaceRepaintMatchesAFullPaint) {
    std::mt19937 rng(99);
    TReceiverState s;
    test::setPriorityHigh(s, true);
    s.Resolution = 20.0f;
    s.GridOpacity = 40;
    s.InsideOpacity = 50;
    s.OutsideOpacity = 30;
    s.PassbandLeft = 300;
    s.PassbandRight = 420;
    s.Demodulator = kDemodUsb;
    s.AgcLimit = 1;
    SpectrumModel model(s);
    model.RebuildGrid();
    SpectrumPanelPainter painter;
    QImage incremental, fresh;
    int partial = 0;
    for (int step = 0; step < 300; ++step) {
        SpectrumValues v;
        const int floor = int(rng() % 3) * 60 + 20;
        for (auto& h : v) h = uint16_t(floor + rng() % 30);
        if (rng() % 4 == 0) v[rng() % 1024] = uint16_t(rng() % 512);
        model.RenderSpectrumLine(packLine(v).data());
        s.AgcLine = int32_t(rng() % 330);
        if (rng() % 5 == 0) s.ThresholdLine = int32_t(rng() % 330);
        switch (rng() % 12) {
            case 0:
                s.GridOpacity = uint8_t(rng() % 101);
                break;
            case 1:
                s.PassbandLeft = uint16_t(rng() % 1100);
                break;
            case 2:
                s.NotchWidth = uint16_t(rng() % 2);
                s.NotchLeft = int32_t(rng() % 1100);
                model.RebuildNotch();
                break;
            case 3:
                test::setPriorityHigh(s, rng() % 2);
                s.Resolution = 160.0f;
                model.RebuildGrid();
                break;
            case 4:
                s.OutsideOpacity = uint8_t(rng() % 101);
                break;
            default:
                break;
        }
        const QImage before = incremental;
        // What the panel asks to repaint before it paints: the rows the paint then changes, across every
        // column a pixel changes in (checked below).
        const QRect planned = painter.areaToChange(incremental, model.renderer(), model.grid(), s);
        painter.paint(incremental, model.renderer(), model.grid(), s);
        ASSERT_EQ(planned, painter.lastArea()) << "step " << step;
        paintSpectrumPanel(fresh, model.renderer(), model.grid(), s);
        ASSERT_EQ(incremental, fresh) << "step " << step;
        // Every pixel that changed lies in the rows the painter names for its column (what the scaled
        // copy works out again): all of them, the column's own, or a level row across the width.
        if (before.size() == incremental.size()) {
            const auto named = [&painter](int x, int y) {
                const auto& levels = painter.lastLevelRows();
                return painter.lastWhole() ||
                       (y >= painter.lastLo()[size_t(x)] && y <= painter.lastHi()[size_t(x)]) ||
                       std::find(levels.begin(), levels.end(), y) != levels.end();
            };
            for (int y = 0; y < incremental.height(); ++y) {
                const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
                const auto* now = reinterpret_cast<const QRgb*>(incremental.constScanLine(y));
                for (int x = 0; x < incremental.width(); ++x) {
                    if (was[x] == now[x]) continue;
                    ASSERT_TRUE(named(x, y)) << "step " << step << " x " << x << " y " << y;
                    ASSERT_TRUE(planned.contains(x, y)) << "step " << step << " x " << x << " y " << y;
                }
            }
        }
        if (painter.lastFirstRow() > 0) ++partial;
    }
    EXPECT_GT(partial, 100);                 // most paints redrew only part of the panel
    incremental.setPixel(5, 5, 0xFF123456);  // someone else wrote to the image: the next paint is whole
    EXPECT_EQ(painter.areaToChange(incremental, model.renderer(), model.grid(), s), QRect(0, 0, 1026, 322));
    painter.paint(incremental, model.renderer(), model.grid(), s);
    EXPECT_EQ(painter.lastFirstRow(), 0);
    EXPECT_EQ(incremental.pixel(5, 5), spectrumBackground(5));
}

// Scaled (the windowed screen), the panels copy their images in bands; the picture must be the one a
// single copy gives, at every scale and offset, whether the copy is smooth or not.
TEST(SpectrumPanelDrawing, BandedCopyEqualsOneCopy) {
    std::mt19937 rng(7);
    QImage source(1026, 322, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
    struct Case {
        double scale;
        QPointF offset;
        QRect target, from;
        bool smooth;
    };
    const Case cases[] = {
        {0.8, {64.0, 294.4}, {0, 0, 1026, 322}, {0, 0, 1026, 322}, true},
        {0.8, {64.0, 294.4}, {1, 1, 1024, 320}, {0, 1, 1024, 320}, true},   // the waterfall ring's block
        {0.53, {3.3, 17.9}, {0, 40, 1026, 200}, {0, 40, 1026, 200}, true},  // some changed rows
        {1.7, {0.0, 0.0}, {0, 0, 1026, 322}, {0, 0, 1026, 322}, true},
        {0.8, {64.0, 294.4}, {0, 0, 1026, 322}, {0, 0, 1026, 322}, false},
    };
    for (const Case& c : cases) {
        QImage one(1400, 900, QImage::Format_RGB32), banded(1400, 900, QImage::Format_RGB32);
        one.fill(Qt::black);
        banded.fill(Qt::black);
        for (QImage* img : {&one, &banded}) {
            QPainter p(img);
            p.setRenderHint(QPainter::SmoothPixmapTransform, c.smooth);
            p.translate(c.offset);
            p.scale(c.scale, c.scale);
            p.setClipRect(QRect(0, 0, 1026, 322));  // a paint event's clip
            if (img == &one)
                p.drawImage(QRectF(c.target), source, QRectF(c.from));
            else
                drawImageInBands(p, c.target, source, c.from);
        }
        EXPECT_EQ(one, banded) << "scale " << c.scale << " smooth " << c.smooth;
    }
}

// Scaled, the spectrum panel keeps a copy at device resolution and scales again only the columns and
// rows a line changed; what it shows must be what scaling the whole picture gives, line after line,
// also when peaks fall back, level lines move and settings repaint the whole panel.
TEST_F(SpectrumPanelsTest, ScaledPanelShowsWhatScalingTheWholePictureGives) {
    struct Case {
        double scale;
        QPointF offset;
    };
    for (const Case& c : {Case{0.8, {64.0, 30.4}}, Case{0.53, {3.3, 17.9}}, Case{1.3, {0.0, 0.0}}}) {
        SCOPED_TRACE(c.scale);
        std::mt19937 rng(11);
        const QSize size(1400, 500);
        const auto scaled = [&](const std::function<void(QPainter&)>& draw) {
            QImage img(size, QImage::Format_RGB32);
            img.fill(Qt::black);
            QPainter p(&img);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.translate(c.offset);
            p.scale(c.scale, c.scale);
            draw(p);
            return img;
        };
        int worst = 0;
        for (int step = 0; step < 40; ++step) {
            SpectrumValues v = flatLine(uint16_t(40 + rng() % 20));
            for (auto& h : v) h = uint16_t(h + rng() % 12);
            if (step % 3 == 0) v[rng() % 1024] = uint16_t(150 + rng() % 350);  // gone on the next line
            if (step % 7 == 0) state.AgcLine = int32_t(rng() % 320);
            if (step == 20) {
                state.GridOpacity = 40;  // the whole panel changes
                model.RebuildGrid();
            }
            feed(v);
            const QImage shown = scaled([&](QPainter& p) { spectrum.render(&p); });
            QImage whole;
            paintSpectrumPanel(whole, model.renderer(), model.grid(), state);
            const QImage expected =
                scaled([&](QPainter& p) { drawImageInBands(p, whole.rect(), whole, whole.rect()); });
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                    const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                            std::abs(qBlue(a) - qBlue(b))});
                    worst = std::max(worst, d);
                }
            }
        }
        // The filter may round a weight differently where a part starts: a few levels at most. A part
        // left stale would show a peak that fell back, or the lines of the old grid: far more.
        EXPECT_LE(worst, 4);
    }
}

bool anyInk(const QImage& img, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0) return true;
    return false;
}

TEST(ScalesDrawing, LabelsLandInTheirSlotsOnly) {
    TReceiverState s;
    s.Resolution = 160.0f;
    s.Demodulator = kDemodUsb;
    s.Frequency = 71000000;
    test::setPriorityHigh(s, true);
    SpectrumGrid g;
    g.RebuildGrid(s);
    QImage img(1210, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        QFont f = p.font();
        f.setPixelSize(20);
        p.setFont(f);
        p.setPen(QColor(0xFFFF00));
        EXPECT_TRUE(drawScale(kTagPanel6, p, QRectF(2, 8, 1202, 18), s));
        EXPECT_FALSE(drawScale(37, p, QRectF(0, 0, 1210, 40), s));
    }
    EXPECT_FALSE(anyInk(img, QRect(0, 0, 17, 40)));          // the slot of k = 0 starts left of 16: not drawn
    EXPECT_TRUE(anyInk(img, QRect(18, 8, 127, 18)));         // k = 1
    EXPECT_TRUE(anyInk(img, QRect(18 + 1024, 8, 127, 18)));  // k = 9, the last
    EXPECT_FALSE(anyInk(img, QRect(1170, 0, 40, 40)));
}

}  // namespace
}  // namespace kv
