// What the frame handler takes from the spectrum part of a frame body: the AGC line height and the
// antenna indicator from the status word, then the line for the renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "screen/spectrum/spectrum_renderer.h"
#include "state/receiver_state.h"

namespace kv {

inline constexpr uint32_t kWifiColourExternalAntenna = 0xFFFF69B4u;  // hot pink
inline constexpr uint32_t kWifiColourInternalAntenna = 0xFF00FF00u;  // lime

// A change of the antenna indicator: the Wi-Fi dialog's RBAnt ("External Antenna") becomes checked or
// unchecked and the main screen's LWiFi takes the given font colour (0xAARRGGBB).
struct AntennaChange {
    bool externalAntenna = false;
    uint32_t wifiLabelColour = 0;
    bool operator==(const AntennaChange&) const = default;
};

struct SpectrumFrameOutcome {
    std::optional<AntennaChange> antenna;  // empty when the indicator already agrees
    RenderResult render;
    bool handled = false;  // false when the body is too short to carry a spectrum line
};

// AGC line height: bits 0-8 of the status word.
int agcLineFromStatus(uint32_t status);
// The indicator change for a status word, given whether RBAnt is checked now; empty when they agree.
std::optional<AntennaChange> antennaChangeFromStatus(uint32_t status, bool externalChecked);

// Handles the spectrum part of one frame body: stores AgcLine, works out the antenna indicator and hands
// the line to the renderer. A body shorter than the spectrum block and its status word is left alone.
// The caller applies `antenna` to RBAnt and LWiFi and repaints the panels the render result names.
SpectrumFrameOutcome handleSpectrumFrame(std::span<const uint8_t> body, bool externalChecked,
                                         TReceiverState& state, SpectrumRenderer& renderer);

}  // namespace kv
