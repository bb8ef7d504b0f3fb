// The spectrum side of the main screen in one object: the renderer, the grid, the waterfall colours and
// the receiver state they read. The frame handler, the report handlers and the setup dialog call in here;
// the panel widgets listen to its signals and paint from it.
#pragma once

#include <QImage>
#include <QObject>
#include <span>

#include "screen/spectrum/spectrum_frame.h"
#include "screen/spectrum/spectrum_grid.h"
#include "screen/spectrum/spectrum_renderer.h"
#include "screen/spectrum/waterfall_colours.h"
#include "state/receiver_state.h"

namespace kv {

class SpectrumModel : public QObject {
    Q_OBJECT
  public:
    explicit SpectrumModel(TReceiverState& state, QObject* parent = nullptr);

    // The spectrum part of a frame body (at least 3700 bytes): AgcLine, the antenna indicator (returned
    // for the caller to apply to RBAnt and LWiFi) and the line. Repaints are requested by signal.
    SpectrumFrameOutcome handleFrame(std::span<const uint8_t> body, bool externalAntennaChecked);
    // One packed line of 1152 bytes.
    RenderResult RenderSpectrumLine(const uint8_t* packed);
    // Spectrum lines were lost (missing frame numbers) or the link was down: the waterfall row that takes
    // the next line is marked in the strip left of the waterfall.
    void noteGap() { renderer_.noteGap(); }

    // After a report of the resolution, the demodulator or bandwidth at 160 Hz per column, SBCW crossing
    // 10 MHz, or the setup dialog's audio resolution. Emits gridRebuilt().
    void RebuildGrid();
    // After the notch report stored NotchLeft / NotchRight.
    void RebuildNotch();
    // After a report of the RF threshold, the top level or the dB per division, or the level unit.
    void UpdateThresholdLine();
    // The waterfall contrast track bars: TBWFL (lo) and TBWFH (hi).
    void setContrast(int lo, int hi);

    void paintSpectrum(QImage& image) const;
    void paintWaterfall(QImage& image) const;

    TReceiverState& state() { return state_; }
    const TReceiverState& state() const { return state_; }
    const SpectrumRenderer& renderer() const { return renderer_; }
    const SpectrumGrid& grid() const { return grid_; }
    const WaterfallColours& colours() const { return colours_; }

  signals:
    void spectrumRepaintWanted();
    void waterfallRepaintWanted();
    // The tick strips repaint themselves; the owner of the refresher marks Panel4 and Panel6 with 2.
    void gridRebuilt();

  private:
    void announce(const RenderResult& r);

    TReceiverState& state_;
    WaterfallColours colours_;
    SpectrumGrid grid_;
    SpectrumRenderer renderer_;
};

}  // namespace kv
