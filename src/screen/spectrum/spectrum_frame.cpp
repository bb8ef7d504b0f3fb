/*
 * Reads the status word from a frame body to set the AGC line height and decide whether the
 * antenna indicator must change, then hands the packed line to the renderer. The two status
 * helpers only compute; handleSpectrumFrame is the one that writes state and drives the renderer.
 */
#include "screen/spectrum/spectrum_frame.h"

#include "link/protocol.h"

namespace kv {

int agcLineFromStatus(uint32_t status) { return int(status & 0x1FFu); }

std::optional<AntennaChange> antennaChangeFromStatus(uint32_t status, bool externalChecked) {
    const bool external = (status >> 31) & 1u;
    // Bit 31 set means external; when it already matches the dialog, no change is reported.
    if (external == externalChecked) return std::nullopt;
    return AntennaChange{external, external ? kWifiColourExternalAntenna : kWifiColourInternalAntenna};
}

SpectrumFrameOutcome handleSpectrumFrame(std::span<const uint8_t> body, bool externalChecked,
                                         TReceiverState& state, SpectrumRenderer& renderer) {
    static_assert(proto::kSpectrumPackedSize == kPackedLineBytes);
    SpectrumFrameOutcome out;
    // Only the status word's end is checked; a shorter body leaves state alone and returns handled
    // false.
    if (body.size() < proto::kSpectrumStatusOffset + 4) return out;
    const uint32_t status = proto::readLe32(body.data() + proto::kSpectrumStatusOffset);
    state.AgcLine = agcLineFromStatus(status);
    out.antenna = antennaChangeFromStatus(status, externalChecked);
    out.render = renderer.RenderSpectrumLine(body.data() + proto::kSpectrumOffset);
    out.handled = true;
    return out;
}

}  // namespace kv
