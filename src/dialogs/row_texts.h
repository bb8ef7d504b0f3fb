// What the settings pages show for the device's reports: each function stores the reported value in the
// receiver state as the page does and returns the text of the report's row. nullopt means the row keeps
// its text (an unknown report type, or a value the row has no text for).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "state/number_format.h"
#include "state/receiver_state.h"

namespace kv::rowtext {

// Setup page (1), types 0-13.
std::optional<QString> applySetupReport(TReceiverState& s, int type, int32_t value, const NumberFormat& nf);

// System page (2), types 0-17.
std::optional<QString> applySystemReport(TReceiverState& s, int type, int32_t value, const NumberFormat& nf);
// The label of the deviation row (type 3): it names the deviation of the current demodulator.
QString deviationLabel(const TReceiverState& s);
// The corrected PEP of a raw reading `raw` (not 0) at the transmit frequency, in 0.1 dBm.
int16_t correctedPep(uint16_t raw, int32_t txFrequency);

// Microphone page (4), types 1-9 (10-15 are the equaliser sliders and have no text).
std::optional<QString> applyMicrophoneReport(TReceiverState& s, int type, int32_t value,
                                             const NumberFormat& nf);
// Whether a type-9 value leaves the equaliser usable (its high-pass is not "Off").
inline bool equaliserEnabled(int32_t value) { return ((uint32_t(value) >> 6) & 3u) != 0; }

// Undo page (3): every type stores the level; only type 0 has a text.
std::optional<QString> applyUndoReport(TReceiverState& s, int type, int32_t value);

// Wi-Fi page (10), types 1-3.
std::optional<QString> wifiRowText(int type, int32_t value);

// Memory page (5): the 28-character line of a memory report's 20 payload bytes (fewer when a zero byte
// ends the text early).
QString memoryLine(const uint8_t (&data)[20]);

// DAB page (15): the name of a data service type.
QString dabServiceName(uint8_t type);
// A text of single-byte characters that ends at the first zero byte or after `max` bytes.
QString latin1Text(const uint8_t* bytes, size_t max);

}  // namespace kv::rowtext
