// Where every control of the 1920 x 1200 main screen sits, with its Tag, text, font and colours: one
// readable table that the main form is built from.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kv::layout {

inline constexpr int kFormWidth = 1920;
inline constexpr int kFormHeight = 1200;

enum class Kind {
    Field,        // read-only value field that paints the text it is given
    Key,          // push button (style "Button1Style1")
    Label,        // static or report-driven text
    Panel,        // drawing surface (spectrum, waterfall, scales, tick strips, markers)
    Rect,         // filled / framed rectangle
    Circle,       // filled ellipse (knob, grip dot)
    Line,         // horizontal line (drawn as the top edge of its box)
    ScrollBar,    // horizontal scroll bar (volume)
    TrackBar,     // vertical track bar
    ProgressBar,  // progress bar (vertical when taller than wide)
    Arrow,        // arrow indicator, pointing right before it is rotated
};

enum class Align { Left, Centre, Right };

// Flags of a control.
enum : uint32_t {
    kHidden = 1u << 0,        // not visible at start
    kNoHit = 1u << 1,         // touches pass through
    kStaysPressed = 1u << 2,  // key that stays pressed (toggle)
    kWordWrap = 1u << 3,      // label / key caption wraps
    kDisabled = 1u << 4,      // not enabled at start
    kBold = 1u << 5,          // bold font
    kGradient = 1u << 6,   // fill runs from `fill` to `fill2` (vertical for rectangles, radial for circles)
    kMonospace = 1u << 7,  // "Courier New" (a fixed-pitch font)
};

struct Place {
    const char* name;
    Kind kind;
    int tag;  // -1: none
    int x, y, w, h;
    const char* text = "";  // caption, label text or design-time text
    int fontPx = 0;         // font size in pixels of the 1920 x 1200 form (0: not text)
    uint32_t colour = 0;    // text colour (or stroke of lines and frames), 0xAARRGGBB, 0 = default
    Align align = Align::Left;
    int maxLength = 0;                // value fields: the maximum length sent in the selection record
    uint32_t fill = 0;                // shapes: fill colour (0: none)
    uint32_t fill2 = 0;               // shapes: second gradient colour
    int strokeWidth = 0;              // shapes and frames: stroke width (0: none)
    int min = 0, max = 0, value = 0;  // sliders and bars; scroll bars: max is the last thumb position
    uint32_t flags = 0;
};

// The whole main screen, back to front (later rows are drawn over earlier ones).
const std::vector<Place>& mainLayout();

// The row named `name`, or nullptr.
const Place* findPlace(std::string_view name);

}  // namespace kv::layout
