/*
 * Wires the frame handler, renderer, grid and threshold helpers to Qt signals: each call updates
 * the shared receiver state or panels, then emits the repaints its result calls for. Painting
 * reads the renderer, grid and state as they stand and emits nothing.
 */
#include "screen/spectrum/spectrum_model.h"

#include "screen/spectrum/spectrum_painter.h"

namespace kv {

// Members start in declaration order, so colours_ exists before the renderer is given it.
SpectrumModel::SpectrumModel(TReceiverState& state, QObject* parent)
    : QObject(parent), state_(state), renderer_(state_, colours_) {}

SpectrumFrameOutcome SpectrumModel::handleFrame(std::span<const uint8_t> body, bool externalAntennaChecked) {
    SpectrumFrameOutcome out = handleSpectrumFrame(body, externalAntennaChecked, state_, renderer_);
    announce(out.render);
    return out;
}

RenderResult SpectrumModel::RenderSpectrumLine(const uint8_t* packed) {
    const RenderResult r = renderer_.RenderSpectrumLine(packed);
    announce(r);
    return r;
}

void SpectrumModel::announce(const RenderResult& r) {
    // Only the panels whose flags are set get a signal; an empty result emits none.
    if (r.repaintSpectrum) emit spectrumRepaintWanted();
    if (r.repaintWaterfall) emit waterfallRepaintWanted();
}

void SpectrumModel::RebuildGrid() {
    grid_.RebuildGrid(state_);
    // The tick strips hear of the rebuild before the spectrum repaint is asked for.
    emit gridRebuilt();
    emit spectrumRepaintWanted();
}

void SpectrumModel::RebuildNotch() {
    grid_.RebuildNotch(state_);
    emit spectrumRepaintWanted();
}

void SpectrumModel::UpdateThresholdLine() {
    kv::UpdateThresholdLine(state_);
    emit spectrumRepaintWanted();
}

// No signal here; the waterfall is repainted only when the caller or a later line asks.
void SpectrumModel::setContrast(int lo, int hi) { colours_.setContrast(lo, hi); }

void SpectrumModel::paintSpectrum(QImage& image) const {
    paintSpectrumPanel(image, renderer_, grid_, state_);
}

void SpectrumModel::paintWaterfall(QImage& image) const { paintWaterfallPanel(image, renderer_.waterfall()); }

}  // namespace kv
