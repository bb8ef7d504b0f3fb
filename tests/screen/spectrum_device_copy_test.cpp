// The spectrum panel's copy at device resolution must hold the picture the toolkit's smooth draw of the
// whole panel gives, pixel for pixel, and stay so when only what changed is worked out again.
#include "screen/spectrum/spectrum_device_copy.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>

namespace kv {
namespace {

QImage randomImage(QSize size, std::mt19937& rng) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
    return img;
}

// The toolkit's smooth draw of the whole image through `toDevice`, cut to the copy's pixels.
QImage drawnByTheToolkit(const QImage& source, const QTransform& toDevice, const SpectrumDeviceCopy& copy) {
    const QRect area(copy.origin(), copy.image().size());
    QImage target(area.right() + 3, area.bottom() + 3, QImage::Format_RGB32);
    target.fill(Qt::black);
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setTransform(toDevice);
    p.drawImage(QRectF(source.rect()), source, QRectF(source.rect()));
    p.end();
    return target.copy(area);
}

int worstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1000;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

struct Scale {
    double sx, sy, dx, dy;
};
const Scale kScales[] = {
    {0.8, 0.8, 64.0, 30.4},                              // the 1536 x 960 window: Panel2 at 80,38 on the form
    {0.53, 0.53, 3.3, 17.9},                             // a small window, fractional offsets
    {0.5, 0.5, 0.0, 0.0},                                // the smallest scale taken
    {0.96, 0.96, 76.8, 36.48}, {1.3, 1.3, 0.0, 0.0},     // larger than the form
    {1.7, 1.7, 11.2, 5.6},     {0.8, 0.6, 10.0, 20.25},  // not the same both ways
};

TEST(SpectrumDeviceCopy, HoldsWhatTheToolkitsSmoothDrawGives) {
    std::mt19937 rng(5);
    const QImage source = randomImage(QSize(1026, 322), rng);
    for (const Scale& s : kScales) {
        SCOPED_TRACE(testing::Message() << s.sx << " x " << s.sy << " at " << s.dx << ", " << s.dy);
        const QTransform toDevice(s.sx, 0, 0, s.sy, s.dx, s.dy);
        ASSERT_TRUE(SpectrumDeviceCopy::takes(toDevice, true, source.size()));
        SpectrumDeviceCopy copy;
        copy.setTransform(toDevice, source.size());
        copy.update(source);
        EXPECT_EQ(worstDifference(copy.image(), drawnByTheToolkit(source, toDevice, copy)), 0);
    }
}

TEST(SpectrumDeviceCopy, WorksOutAgainExactlyWhatChanged) {
    for (const Scale& s : {kScales[0], kScales[1], kScales[4]}) {
        SCOPED_TRACE(s.sx);
        std::mt19937 rng(9);
        QImage source = randomImage(QSize(1026, 322), rng);
        const QTransform toDevice(s.sx, 0, 0, s.sy, s.dx, s.dy);
        SpectrumDeviceCopy copy;
        copy.setTransform(toDevice, source.size());
        copy.update(source);
        for (int step = 0; step < 12; ++step) {
            // A few column runs (a line's outline moved there), sometimes a row across (a level line),
            // sometimes nothing at all; marks add up over two changes before an update.
            for (int change = 0; change < 2; ++change) {
                for (int run = 0; run < 5; ++run) {
                    const int x0 = int(rng() % 1026), width = 1 + int(rng() % 40);
                    for (int x = x0; x < std::min(1026, x0 + width); ++x) {
                        const int first = int(rng() % 322), end = std::min(322, first + 1 + int(rng() % 60));
                        for (int y = first; y < end; ++y)
                            source.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
                        copy.markColumn(x, first, end);
                    }
                }
                if (step % 3 == 0) {
                    const int row = int(rng() % 322);
                    for (int x = 0; x < 1026; ++x) source.setPixel(x, row, 0xFF000000u | (rng() & 0xFFFFFFu));
                    copy.markRow(row);
                }
            }
            copy.update(source);
            SpectrumDeviceCopy fresh;
            fresh.setTransform(toDevice, source.size());
            fresh.update(source);
            ASSERT_EQ(copy.image(), fresh.image()) << "step " << step;
        }
        // Everything stale: a new transform, or markAll().
        for (int y = 0; y < 322; y += 7) source.setPixel(500, y, 0xFFFFFFFFu);
        copy.markAll();
        copy.update(source);
        SpectrumDeviceCopy fresh;
        fresh.setTransform(toDevice, source.size());
        fresh.update(source);
        EXPECT_EQ(copy.image(), fresh.image());
    }
}

TEST(SpectrumDeviceCopy, TakesOnlyTheDrawsItMatches) {
    const QSize panel(1026, 322);
    struct Case {
        QTransform toDevice;
        bool smooth;
        bool taken;
    };
    const Case cases[] = {
        {QTransform(0.8, 0, 0, 0.8, 64, 30.4), true, true},
        {QTransform(0.8, 0, 0, 0.8, 64, 30.4), false, false},  // nearest pixel: other sampling
        {QTransform(0.45, 0, 0, 0.45, 0, 0), true, false},     // below 1/2 the filter weighs otherwise
        {QTransform(2.1, 0, 0, 2.1, 0, 0), true, false},
        {QTransform(1.99, 0, 0, 1.99, 0, 0), true, true},
        {QTransform(2.0, 0, 0, 2.0, 0, 0), true, false},  // 2052 device pixels: a span filtered in pieces
        {QTransform().rotate(10).scale(0.8, 0.8), true, false},
        {QTransform::fromTranslate(5, 5), true, false},  // not scaled: the caller copies plainly
    };
    for (const Case& c : cases) EXPECT_EQ(SpectrumDeviceCopy::takes(c.toDevice, c.smooth, panel), c.taken);
}

}  // namespace
}  // namespace kv
