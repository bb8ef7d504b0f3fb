// The texts the main screen's value fields show, composed from the receiver state.
// Each text is given as it reads on screen: the fields draw right to left, which puts a sign in front of
// its digits and a number in front of a word, so the composed text already has that order and can be
// drawn as is, right-aligned.
#pragma once

#include <QString>

#include "state/main_screen_model.h"
#include "state/number_format.h"
#include "state/receiver_state.h"

namespace kv {

// Refresh marks.
inline constexpr int kMarkClean = 0;
inline constexpr int kMarkNormal = 1;
inline constexpr int kMarkFine = 2;

// First Tag whose drawing is not a value text: 33..36 the scale labels, 37 the knob's grip dot.
inline constexpr int kFirstScaleTag = tag::Panel4;

// What one value field shows. The selected field is drawn black on a fill of its own text colour.
struct FieldLook {
    QString text;       // the value as it reads on screen; empty = the field stays blank
    QString unit;       // resolution fields only: the unit, drawn at the right edge
    int unitInset = 0;  // resolution fields only: how much further left (pixels) the number's right edge is
    bool centred = false;     // the demodulator name is centred instead of right-aligned
    uint32_t color = 0;       // text colour (0xAARRGGBB)
    uint32_t background = 0;  // fill behind the text; 0 = transparent

    bool operator==(const FieldLook&) const = default;
};

// The text of field `tag` (0..32) for refresh mark `mark`. Tags without a text (19-21, 25-29, 33 and
// above) give an empty text. Colours are left
// to the caller.
FieldLook composeFieldText(int tag, int mark, const TReceiverState& s, const NumberFormat& fmt);

// The demodulator's name, empty for a number that names none.
QString demodulatorName(int demodulator);

// Text colour of the demodulator field: yellow for the FM and later modes (7 and above), else light pink.
uint32_t demodulatorColour(int demodulator);

}  // namespace kv

namespace kv {

// Font and text colour of a field, as the main form gives them.
struct FieldStyle {
    int pointSize = 0;             // 0: no value field at this Tag
    const char* family = nullptr;  // nullptr: the form's default family
    uint32_t color = 0;
};
FieldStyle fieldStyle(int tag);

}  // namespace kv
