// One spectrum line through the renderer and the repaint of both panels, as at 80 lines a second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <random>
#include <vector>

#include "screen/spectrum/spectrum_model.h"
#include "screen/spectrum/spectrum_widgets.h"
#include "screen/spectrum/waterfall_device_copy.h"

namespace kv {
namespace {

std::vector<uint8_t> pack(const SpectrumValues& v) {
    std::vector<uint8_t> out(kPackedLineBytes, 0);
    for (size_t i = 0; i < v.size(); ++i)
        for (unsigned b = 0; b < 9; ++b)
            if ((v[i] >> b) & 1u) out[(9 * i + b) / 8] |= uint8_t(1u << ((9 * i + b) % 8));
    return out;
}

// Noise around height 100 with a few strong carriers, different on every line.
std::vector<std::vector<uint8_t>> makeLines(int count) {
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(100.0, 18.0);
    std::vector<std::vector<uint8_t>> lines;
    for (int n = 0; n < count; ++n) {
        SpectrumValues v;
        for (auto& h : v) h = uint16_t(std::clamp(noise(rng), 0.0, 320.0));
        for (int c : {130, 450, 451, 452, 700, 990}) v[size_t(c)] = uint16_t(250 + (n * 7 + c) % 60);
        lines.push_back(pack(v));
    }
    return lines;
}

struct Scene {
    TReceiverState state;
    SpectrumModel model{state};
    std::vector<std::vector<uint8_t>> lines = makeLines(64);
    QImage spectrum{kPanelWidth, kPanelHeight, QImage::Format_RGB32};
    QImage waterfall{kPanelWidth, kPanelHeight, QImage::Format_RGB32};
    SpectrumPanelPainter painter;
    size_t next = 0;

    Scene() {
        state.SettingsWord = 1u << 31;  // priority High, full display rate
        state.Resolution = 20.0f;
        state.PassbandLeft = 401;
        state.PassbandRight = 501;
        state.NotchWidth = 10;
        state.NotchLeft = 440;
        state.NotchRight = 460;
        state.Demodulator = 3;
        state.InsideOpacity = 50;
        state.OutsideOpacity = 30;
        state.GridOpacity = 40;
        state.ThresholdLine = 160;
        state.AgcLimit = 1;
        state.AgcLine = 200;
        state.WaterfallSpeed = 1;  // a waterfall row on every line: the heaviest case
        model.RebuildGrid();
    }
    const uint8_t* line() { return lines[next++ % lines.size()].data(); }
};

void BM_LineAndBothPanels(benchmark::State& st) {
    Scene s;
    for (auto _ : st) {
        s.model.RenderSpectrumLine(s.line());
        s.painter.paint(s.spectrum, s.model.renderer(), s.model.grid(), s.state);
        s.model.paintWaterfall(s.waterfall);
        benchmark::DoNotOptimize(s.spectrum.constBits());
        benchmark::DoNotOptimize(s.waterfall.constBits());
    }
}
BENCHMARK(BM_LineAndBothPanels)->Unit(benchmark::kMicrosecond);

// The spectrum panel alone, repainted in place line after line (the 80-lines-a-second case).
void BM_LineAndSpectrumInPlace(benchmark::State& st) {
    Scene s;
    int64_t rows = 0;
    for (auto _ : st) {
        s.model.RenderSpectrumLine(s.line());
        s.painter.paint(s.spectrum, s.model.renderer(), s.model.grid(), s.state);
        rows += s.painter.lastEndRow() - s.painter.lastFirstRow();
        benchmark::DoNotOptimize(s.spectrum.constBits());
    }
    st.counters["rows_copied"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LineAndSpectrumInPlace)->Unit(benchmark::kMicrosecond);

void BM_RenderLine(benchmark::State& st) {
    Scene s;
    for (auto _ : st) benchmark::DoNotOptimize(s.model.RenderSpectrumLine(s.line()));
}
BENCHMARK(BM_RenderLine)->Unit(benchmark::kMicrosecond);

// A repaint from scratch, as after any change of the grid, edges, notch or opacities.
void BM_PaintSpectrumWhole(benchmark::State& st) {
    Scene s;
    s.model.RenderSpectrumLine(s.line());
    for (auto _ : st) {
        s.model.paintSpectrum(s.spectrum);
        benchmark::DoNotOptimize(s.spectrum.constBits());
    }
}
BENCHMARK(BM_PaintSpectrumWhole)->Unit(benchmark::kMicrosecond);

void BM_PaintWaterfall(benchmark::State& st) {
    Scene s;
    s.model.RenderSpectrumLine(s.line());
    for (auto _ : st) {
        s.model.paintWaterfall(s.waterfall);
        benchmark::DoNotOptimize(s.waterfall.constBits());
    }
}
BENCHMARK(BM_PaintWaterfall)->Unit(benchmark::kMicrosecond);

// The whole road through the widgets: their paint events render into an offscreen image.
void BM_LineAndWidgetRender(benchmark::State& st) {
    Scene s;
    SpectrumPanel spectrum(s.model);
    WaterfallPanel waterfall(s.model);
    QImage target(kPanelWidth, 2 * kPanelHeight, QImage::Format_RGB32);
    for (auto _ : st) {
        s.model.RenderSpectrumLine(s.line());
        QPainter p(&target);
        spectrum.render(&p, QPoint(0, 0));
        waterfall.render(&p, QPoint(0, kPanelHeight));
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_LineAndWidgetRender)->Unit(benchmark::kMicrosecond);

// The windowed screen draws the form scaled by 0.8 (1536 x 960), with its view's hints: `p` set up so for
// a panel at `at` on the form.
void scaleAsTheWindow(QPainter& p, QPointF at) {
    constexpr double kScale = 0.8;
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.translate(at * kScale);
    p.scale(kScale, kScale);
}

// A line with a new waterfall row, then
// the waterfall panel through the scaling painter, plainly (the whole block filtered again: 0) or
// through the copy at device resolution (1).
void BM_LineAndScaledWaterfall(benchmark::State& st) {
    Scene s;
    WaterfallDeviceCopy copy;
    const bool throughCopy = st.range(0) != 0;
    QImage target(1000, 600, QImage::Format_RGB32);
    target.fill(Qt::black);
    const WaterfallRing& ring = s.model.renderer().waterfall();
    for (auto _ : st) {
        s.model.RenderSpectrumLine(s.line());
        QPainter p(&target);
        scaleAsTheWindow(p, QPointF(80, 366));  // Panel3's place on the form
        if (!throughCopy || !copy.paint(p, ring)) drawWaterfallPanel(p, ring);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_LineAndScaledWaterfall)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The windowed screen's spectrum panel: a line, then the panel drawn through the scaling painter, the
// device pixels its changed panel pixels touch worked out again in the copy at device resolution.
void BM_LineAndScaledSpectrum(benchmark::State& st) {
    Scene s;
    SpectrumPanel spectrum(s.model);
    QImage target(1000, 600, QImage::Format_RGB32);
    target.fill(Qt::black);
    for (auto _ : st) {
        s.model.RenderSpectrumLine(s.line());
        QPainter p(&target);
        scaleAsTheWindow(p, QPointF(80, 38));  // Panel2's place on the form
        spectrum.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_LineAndScaledSpectrum)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
