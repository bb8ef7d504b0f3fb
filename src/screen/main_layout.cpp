/*
 * Builds the one table of placed controls for the main screen and hands it out by reference. A
 * small factory function for each kind of control fills the nineteen Place members in declaration
 * order and zeroes the members that kind does not use. build() appends every row in painting
 * order, so a row listed later is drawn over the rows before it. mainLayout() builds that table on
 * its first call and keeps it for the life of the program, and findPlace() searches it by name.
 */
#include "screen/main_layout.h"

#include <string>

namespace kv::layout {

namespace {

// Named colours of the form (0xAARRGGBB).
constexpr uint32_t Black = 0xFF000000, White = 0xFFFFFFFF, Yellow = 0xFFFFFF00, PaleGreen = 0xFF98FB98,
                   Turquoise = 0xFF40E0D0, Lime = 0xFF00FF00, Khaki = 0xFFF0E68C, Fuchsia = 0xFFFF00FF,
                   DeepSkyBlue = 0xFF00BFFF, LightSkyBlue = 0xFF87CEFA, Pink = 0xFFFFC0CB,
                   GreenYellow = 0xFFADFF2F, LemonChiffon = 0xFFFFFACD, MediumSpringGreen = 0xFF00FA9A,
                   MediumVioletRed = 0xFFC71585, Aqua = 0xFF00FFFF, HotPink = 0xFFFF69B4, Red = 0xFFFF0000,
                   Caption = 0xFFE0E0E0, SpectrumTop = 0xFF001967;

// Default pixel size of key captions; key() uses it unless a size is passed, as EUndo does with
// 48.
constexpr int kKeyFont = 32;
// Default pixel size of label() text; many rows repeat it explicitly only to reach a later
// parameter they need to change.
constexpr int kCaptionFont = 20;

// Value field row: its text starts empty, Tag and maxLength come from the caller, and every shape
// and slider member is zero; with no flags passed it is visible and takes touches.
Place field(const char* name, int tag, int x, int y, int w, int h, int fontPx, uint32_t colour, Align align,
            int maxLength, uint32_t flags = 0) {
    return {name,  Kind::Field, tag, x, y, w, h, "", fontPx, colour,
            align, maxLength,   0,   0, 0, 0, 0, 0,  flags};
}

// Push key whose caption goes into text and is always centred; colour is the caption colour, white
// by default, and maxLength stays 0, which the header reserves for value fields.
Place key(const char* name, int tag, int x, int y, int w, int h, const char* caption, uint32_t flags = 0,
          int fontPx = kKeyFont, uint32_t colour = White) {
    return {name,          Kind::Key, tag, x, y, w, h, caption, fontPx, colour,
            Align::Centre, 0,         0,   0, 0, 0, 0, 0,       flags};
}

// Static text with no Tag (-1); the defaults give 20 px in the Caption colour, left aligned, so
// rows that need flags must also spell out font, colour and alignment, which come earlier in the
// parameter list.
Place label(const char* name, int x, int y, int w, int h, const char* text, int fontPx = kCaptionFont,
            uint32_t colour = Caption, Align align = Align::Left, uint32_t flags = 0) {
    return {name, Kind::Label, -1, x, y, w, h, text, fontPx, colour, align, 0, 0, 0, 0, 0, 0, 0, flags};
}

// The stroke goes into colour, the header's text-or-stroke member, and the fill into fill and
// fill2; fill2 only counts when kGradient is in flags, and a fill of 0 means no fill.
Place rect(const char* name, int tag, int x, int y, int w, int h, uint32_t fill, uint32_t stroke,
           int strokeWidth, uint32_t flags = 0, uint32_t fill2 = 0) {
    return {name,        Kind::Rect, tag,  x,     y,           w, h, "", 0,    stroke,
            Align::Left, 0,          fill, fill2, strokeWidth, 0, 0, 0,  flags};
}

// Ellipse with a one-pixel black outline; kGradient is always OR-ed in, so every circle fills
// radially from fill to fill2 and callers pass only their other flags.
Place circle(const char* name, int tag, int x, int y, int w, int h, uint32_t fill, uint32_t fill2,
             uint32_t flags) {
    return {name, Kind::Circle,     tag, x, y, w, h, "", 0, Black, Align::Left, 0, fill, fill2, 1, 0, 0,
            0,    flags | kGradient};
}

// Bare drawing surface: only position, Tag and flags are set, and the painting is left to whoever
// handles its Tag.
Place panel(const char* name, int tag, int x, int y, int w, int h, uint32_t flags = 0) {
    return {name, Kind::Panel, tag, x, y, w, h, "", 0, 0, Align::Left, 0, 0, 0, 0, 0, 0, 0, flags};
}

// Horizontal line with no Tag and a one-pixel stroke, drawn as the top edge of its box, so y is
// where the line lies; kNoHit is always set, so touches reach whatever is beneath.
Place line(const char* name, int x, int y, int w, int h, uint32_t colour) {
    return {name, Kind::Line, -1, x, y, w, h, "", 0, colour, Align::Left, 0, 0, 0, 1, 0, 0, 0, kNoHit};
}

// Tag and start value come from the caller; flags are 0, so unlike line() and bar() the scroll bar
// takes touches.
Place scrollBar(const char* name, int tag, int x, int y, int w, int h, int value) {
    // 0 ... 300 with a 45-wide thumb: positions 0 ... 255.
    return {name, Kind::ScrollBar, tag, x, y, w, h, "", 0, 0, Align::Left, 0, 0, 0, 0, 0, 255, value, 0};
}

// Slider whose range and start value all come from the caller, e.g. TB_Att runs 0 to 35 and starts
// at 6.
Place trackBar(const char* name, int tag, int x, int y, int w, int h, int min, int max, int value) {
    return {name, Kind::TrackBar, tag, x, y, w, h, "", 0, 0, Align::Left, 0, 0, 0, 0, min, max, value, 0};
}

// Progress bar fixed to 0..100 with no Tag and kNoHit; it is vertical when taller than wide, so
// PBat (20 x 169) stands upright while PBMod and PBWiFi (14 high) lie flat.
Place bar(const char* name, int x, int y, int w, int h, int value) {
    return {name,  Kind::ProgressBar, -1, x, y, w, h, "", 0, 0, Align::Left, 0, 0, 0, 0, 0, 100, value,
            kNoHit};
}

std::vector<Place> build() {
    std::vector<Place> t;
    // Each Place is copied into the table; its const char* members point at string literals or at
    // the static name arrays below, which all live for the whole program.
    auto add = [&t](Place p) { t.push_back(p); };

    // --- Spectrum and waterfall with their scales (upper left) ---
    add(panel("Panel6", 35, 0, 6, 1210, 22, kNoHit));    // frequency labels above the spectrum
    // The strips line up with the panels they border: Rxgrid1 ends at y 38, where the spectrum
    // starts, Rxgrid2 ends at 366, where the waterfall starts, and Rxgrid3 starts at 688, where
    // the waterfall ends.
    add(panel("Rxgrid1", -1, 80, 30, 1026, 8, kNoHit));  // tick strip above the spectrum
    // The only rectangle with kGradient: its fill runs vertically from Black to SpectrumTop.
    add(rect("Panel2", -1, 80, 38, 1026, 322, Black, Yellow, 1, kGradient, SpectrumTop));  // spectrum
    // Panel4 to Panel7 carry Tags 33 to 36, the values drawScale in scales.cpp dispatches on to
    // paint the frequency, level and time labels.
    add(panel("Panel5", 34, 4, 26, 66, 341, kNoHit));                                      // level labels
    add(panel("Rxgrid2", -1, 80, 358, 1026, 8, kNoHit));
    // A fill of 0 leaves the waterfall rectangle unfilled; only its one-pixel yellow frame is
    // drawn.
    add(rect("Panel3", -1, 80, 366, 1026, 322, 0, Yellow, 1));  // waterfall
    add(panel("Panel7", 36, 4, 394, 66, 309, kNoHit));          // time labels
    add(panel("Rxgrid3", -1, 80, 688, 1026, 8, kNoHit));
    add(panel("Panel4", 33, 0, 698, 1134, 22, kNoHit));  // frequency labels below the waterfall
    static const char* const kSpectrumTicks[] = {"Line21", "Line22", "Line23", "Line24", "Line25",
                                                 "Line26", "Line27", "Line28", "Line29"};
    static const char* const kWaterfallTicks[] = {"Line30", "Line31", "Line32", "Line33", "Line34",
                                                  "Line35", "Line36", "Line37", "Line38"};
    // Nine ticks per panel, 40 px apart: the spectrum ticks sit at y 39, 79 … 359 and the
    // waterfall ticks at 367 … 687, the same 40 px pitch as the level and time labels in
    // scales.cpp.
    for (int i = 0; i < 9; ++i) {
        add(line(kSpectrumTicks[i], 72, 39 + 40 * i, 8, 19, Yellow));
        add(line(kWaterfallTicks[i], 72, 367 + 40 * i, 8, 19, Yellow));
    }

    // --- Level display settings beside the spectrum ---
    add(field("ELTop", 10, 1128, 32, 113, 50, 36, PaleGreen, Align::Right, 4));
    add(label("LETop", 1245, 32, 85, 50, "dBm"));
    add(field("ESpan", 11, 1128, 96, 113, 50, 36, PaleGreen, Align::Right, 0));
    add(label("CapESpan", 1245, 96, 85, 50, "dB/Dev"));
    add(field("ESigB", 14, 1128, 160, 113, 50, 36, Yellow, Align::Right, 0));
    add(label("CapESigB", 1245, 160, 85, 50, "Inside"));
    add(field("ESpecB", 15, 1128, 224, 113, 50, 36, Pink, Align::Right, 0));
    add(label("CapESpecB", 1245, 224, 85, 50, "Outside"));
    add(field("EGridB", 16, 1128, 288, 113, 50, 36, GreenYellow, Align::Right, 0));
    add(label("CapEGridB", 1245, 288, 85, 50, "Grid"));
    add(field("ELBot", 31, 1128, 352, 113, 50, 36, PaleGreen, Align::Right, 4));
    add(label("LEBot", 1245, 352, 85, 50, "dBm"));

    // --- Waterfall contrast ---
    add(label("Lhigh", 1128, 404, 40, 30, "40", 18, Caption, Align::Right));
    add(label("LRange", 1172, 404, 60, 30, "Range", 18, Caption, Align::Centre));
    add(label("Llow", 1236, 404, 30, 30, "2", 18, Caption, Align::Left));
    add(label("LERange", 1268, 404, 20, 30, "%", 18, Caption, Align::Left));
    // Tags 35 and 36 repeat those of Panel6 and Panel7, so a lookup by Tag alone can match two
    // rows; findPlace goes by name instead.
    add(trackBar("TBWFH", 35, 1145, 448, 19, 238, 1, 160, 70));
    add(trackBar("TBWFL", 36, 1240, 448, 19, 238, 0, 159, 5));
    add(label("Label16", 1134, 698, 50, 24, "high"));
    add(label("Label42", 1232, 698, 50, 24, "low"));

    // --- Level meter (upper right) ---
    add(rect("RPegel", -1, 1336, 19, 345, 89, Black, Aqua, 1, kNoHit));
    add(line("Line1", 1348, 60, 322, 2, White));
    add(line("Line2", 1348, 70, 322, 2, Yellow));
    static const char* const kLowerTicks[] = {"Line3", "Line4", "Line5", "Line6",
                                              "Line7", "Line8", "Line9", "Line10"};
    // Eight yellow ticks on the lower scale, 40 px apart, from x 1388 to 1668.
    for (int i = 0; i < 8; ++i) add(line(kLowerTicks[i], 1388 + 40 * i, 71, 5, 10, Yellow));
    static const char* const kUpperWhite[] = {"Line11", "Line12", "Line13", "Line14", "Line15", "Line16"};
    // The white upper ticks are not evenly spaced, so their x positions come from a table: five 24
    // px apart from 1386 to 1482, then one at 1668.
    static const int kUpperWhiteX[] = {1386, 1410, 1434, 1458, 1482, 1668};
    for (int i = 0; i < 6; ++i) add(line(kUpperWhite[i], kUpperWhiteX[i], 50, 5, 10, White));
    static const char* const kUpperPink[] = {"Line17", "Line18", "Line19", "Line20"};
    // Pink ticks at x 1522, 1562, 1602 and 1642, on the same row (y 50) as the white ones.
    for (int i = 0; i < 4; ++i) add(line(kUpperPink[i], 1522 + 40 * i, 50, 5, 10, HotPink));
    static const char* const kSUnits[] = {"Label1", "Label2", "Label3", "Label4", "Label5"};
    static const char* const kSUnitText[] = {"1", "3", "5", "7", "9"};
    // The labels 1 to 9 in odd steps at x 1380 + 24 i, centred in 16 px boxes; like every label of
    // the meter they carry kNoHit, so touches pass through.
    for (int i = 0; i < 5; ++i)
        add(label(kSUnits[i], 1380 + 24 * i, 26, 16, 22, kSUnitText[i], 16, White, Align::Centre, kNoHit));
    add(label("Label6", 1541, 26, 40, 22, "+40", 16, HotPink, Align::Left, kNoHit));
    add(label("Label7", 1622, 26, 40, 22, "+80", 16, HotPink, Align::Left, kNoHit));
    add(label("LM120dBm", 1364, 82, 50, 22, "-120", 16, Yellow, Align::Centre, kNoHit));
    add(label("LM80dBm", 1444, 82, 50, 22, "-80", 16, Yellow, Align::Centre, kNoHit));
    add(label("LM40dBm", 1524, 82, 50, 22, "-40", 16, Yellow, Align::Centre, kNoHit));
    add(label("L0dBm", 1604, 82, 50, 22, "0", 16, Yellow, Align::Centre, kNoHit));

    // --- Battery, levels, modulation, link quality, undo ---
    add(label("LBatt", 1386, 116, 60, 30, "n/a", kCaptionFont, Aqua, Align::Centre));
    add(bar("PBat", 1416, 152, 20, 169, 0));
    add(label("LPegel", 1440, 120, 106, 28, "", 17, Yellow, Align::Right));
    add(label("LSMeter", 1440, 150, 106, 28, "", 17, Yellow, Align::Right));
    add(label("LALC", 1440, 180, 106, 28, "", 17, Fuchsia, Align::Right));
    add(label("CapLMod", 1445, 222, 50, 28, "Mod", kCaptionFont));
    add(label("LMod", 1495, 222, 50, 28, "0%", kCaptionFont, Lime, Align::Right));
    add(bar("PBMod", 1445, 252, 100, 14, 0));
    // A toggle key (kStaysPressed) whose 48 px caption is larger than the 32 px default of the
    // other keys.
    add(key("EUndo", 3341, 1548, 120, 93, 81, "28", kStaysPressed, 48, MediumVioletRed));
    add(label("CapLWiFi", 1648, 120, 70, 26, "WiFi", kCaptionFont));
    add(label("LWiFi", 1648, 146, 70, 30, "0%", 24, Lime, Align::Right));
    add(bar("PBWiFi", 1648, 178, 70, 14, 0));
    add(label("L_Att", 1712, 136, 84, 30, "0dB", kCaptionFont, White, Align::Centre));
    add(trackBar("TB_Att", 26, 1745, 170, 19, 266, 0, 35, 6));
    add(label("L_Bright", 1808, 20, 92, 30, "50%", kCaptionFont, White, Align::Centre));
    add(trackBar("TB_Bright", 28, 1844, 56, 19, 380, 0, 100, 50));

    // --- Position, time and broadcast texts ---
    add(label("LUTC", 1340, 336, 200, 26, ""));
    add(label("LLat", 1340, 362, 200, 26, ""));
    add(label("LLong", 1340, 388, 200, 26, ""));
    add(label("LAlt", 1340, 414, 200, 26, ""));
    add(label("LCLK", 1340, 440, 200, 26, ""));
    add(label("LPTY", 1545, 336, 195, 26, "", kCaptionFont, Aqua));
    add(label("LPI", 1545, 362, 195, 26, "", kCaptionFont, Aqua));
    add(label("LRDS", 1545, 390, 195, 76, "", 18, Aqua, Align::Left, kWordWrap));
    add(label("LWLANDevice", 1340, 468, 400, 26, "", 16));  // the device line
    // The scroll wheel's automatic threshold as Setup shows it, above the row of dialog keys.
    add(label("L_Auto", 1745, 468, 170, 26, "", kCaptionFont, Caption, Align::Right));

    // --- Dialog keys ---
    add(key("B_Setup", 2829, 1305, 496, 204, 80, "Setup"));
    add(key("B_System", 3085, 1510, 496, 204, 80, "System"));
    add(key("B_Mike", 3597, 1715, 496, 204, 80, "Microphone"));
    add(key("B_WiFi", 4365, 1305, 576, 204, 80, "WiFi"));
    add(key("B_Memory", 4621, 1510, 576, 204, 80, "Mem/Direct"));
    add(key("B_Recorder", 4877, 1715, 576, 204, 80, "Recorder"));

    // --- Resolution, key row, refresh, tuning step ---
    add(label("CapEReso", 24, 722, 209, 24, "Resolution Bin"));
    add(field("EReso", 9, 24, 746, 209, 64, 42, Yellow, Align::Right, 0));
    add(label("CapEResoD", 256, 722, 265, 24, "Resolution Dev"));
    add(field("EResoD", 30, 256, 746, 265, 64, 42, Yellow, Align::Right, 0));
    // The keys of this row are packed edge to edge: each x is the previous x plus its width plus
    // one, e.g. B_Tune 709 + 108 + 1 = 818 for B_Touch.
    add(key("B_Zero", 0, 552, 736, 156, 84, "\u2192 Zero"));
    add(key("B_Tune", 12, 709, 736, 108, 84, "Tune", kStaysPressed));
    add(key("B_Touch", -1, 818, 736, 111, 84, "Touch Lock", kWordWrap));
    add(key("B_OFF", -1, 930, 736, 108, 84, "OFF"));
    add(key("B_KRO", -1, 1039, 736, 113, 84, "KRO", kStaysPressed));
    add(key("B_Stereo", 23, 1153, 736, 137, 84, "Stereo", kStaysPressed));
    add(key("B_Filter", 21, 1291, 736, 174, 84, "Average"));
    add(label("LRefresh", 1480, 722, 113, 24, "Refresh"));
    add(field("ERefresh", 12, 1480, 746, 113, 64, 40, PaleGreen, Align::Right, 0));
    add(label("Lms", 1480, 810, 113, 24, "ms", kCaptionFont, Caption, Align::Left, kHidden));
    add(label("CapEStepsRX", 1640, 658, 160, 24, "Steps"));
    // The only row with kMonospace, so each step digit takes the same width in the fixed-pitch
    // font; input is limited to 9 characters.
    add(field("EStepsRX", 32, 1640, 682, 248, 64, 44, PaleGreen, Align::Right, 9, kMonospace));
    add(label("UnitEStepsRX", 1890, 682, 30, 64, "Hz"));
    add(panel("Panel9", -1, 1616, 752, 297, 65));  // step-digit marker

    // --- Frequencies, lock and record keys, waterfall speed, recording file ---
    add(label("CapEFreq1", 4, 856, 36, 100, "RX", 24, Caption, Align::Centre));
    // Both frequency fields are 468 x 100 with a 72 px font and a 13-character limit; EFreq2 sits
    // 624 px to the right of EFreq1.
    add(field("EFreq1", 0, 40, 856, 468, 100, 72, PaleGreen, Align::Right, 13));
    // Each frame is added before its key, so the key paints over the frame's inside; the frame
    // reaches 2 to 3 px beyond the key, and kNoHit keeps that border from taking touches.
    add(rect("RLockFrame", -1, 534, 861, 101, 93, 0, White, 2, kNoHit));
    add(key("B_Lock", 34, 536, 864, 97, 88, "TX Lock", kStaysPressed | kWordWrap));
    add(label("CapEFreq2", 664, 832, 60, 24, "TX", kCaptionFont));
    // Written out in full because no helper builds Kind::Arrow: Yellow serves as both colour and
    // fill, the stroke is 2, and it starts hidden and touch-through.
    add({"CB_Arrow", Kind::Arrow, -1, 1092, 824, 40, 30, "", 0, Yellow, Align::Left, 0, Yellow, 0, 2, 0, 0, 0,
         kHidden | kNoHit});
    add(field("EFreq2", 24, 664, 856, 468, 100, 72, MediumSpringGreen, Align::Right, 13));
    add(rect("RRecFrame", -1, 1154, 861, 101, 93, 0, White, 2, kNoHit));
    add(key("B_Rec", 0, 1156, 864, 97, 88, "Rec", kStaysPressed));
    add(field("ETime", 13, 1272, 848, 81, 57, 36, Yellow, Align::Right, 0));
    // The \n splits the caption into two lines, and kWordWrap lets each line wrap within the 110
    // px width.
    add(label("CapETime", 1358, 848, 110, 57, "s/Dev\nWF Speed", 18, Caption, Align::Left, kWordWrap));
    add(field("E_File", 38, 1290, 912, 265, 40, kCaptionFont, White, Align::Left, 0));

    // --- Field row ---
    add(label("CapEDemod", 16, 962, 137, 30, "Modulation", kCaptionFont, Caption, Align::Centre));
    // Hidden at start; it takes the unit slot under EDemod.
    add(label("LSYNCSB", 16, 1058, 137, 30, "", kCaptionFont, Yellow, Align::Centre, kHidden));
    add(field("EDemod", 1, 16, 994, 137, 64, 42, Yellow, Align::Centre, 0));
    add(label("CapEBW", 166, 962, 166, 30, "Bandwidth", kCaptionFont, Caption, Align::Centre));
    add(field("EBW", 2, 166, 994, 166, 64, 40, Turquoise, Align::Right, 7));
    add(label("UnitEBW", 166, 1058, 166, 30, "Hz", kCaptionFont, Caption, Align::Centre));
    add(label("CapEShift", 346, 962, 144, 30, "PBT/Shift", kCaptionFont, Caption, Align::Centre));
    add(field("EShift", 3, 346, 994, 144, 64, 36, Lime, Align::Right, 7));
    add(label("UnitEShift", 346, 1058, 144, 30, "Hz", kCaptionFont, Caption, Align::Centre));
    add(label("CapNotch", 504, 962, 268, 30, "Notch", kCaptionFont, Caption, Align::Centre));
    add(field("ENotchW", 4, 504, 994, 89, 64, 40, Khaki, Align::Right, 3));
    add(label("UnitENotchW", 504, 1058, 89, 30, "Width", kCaptionFont, Caption, Align::Centre));
    add(field("ENotchP", 5, 608, 994, 164, 64, 36, Khaki, Align::Right, 7));
    add(label("UnitENotchP", 608, 1058, 164, 30, "Position", kCaptionFont, Caption, Align::Centre));
    add(label("LGain", 788, 962, 109, 30, "AGC Limit", kCaptionFont, Caption, Align::Centre));
    add(field("EAGCL", 6, 788, 994, 109, 64, 40, Fuchsia, Align::Right, 0));
    add(label("LGain_Unit", 788, 1058, 109, 30, "dBm", kCaptionFont, Caption, Align::Centre));
    add(label("CapEThresh", 904, 962, 122, 30, "RF Threshold", 18, Caption, Align::Centre));
    add(field("EThresh", 7, 912, 994, 106, 64, 40, DeepSkyBlue, Align::Right, 0));
    add(label("LThreshold_Unit", 912, 1058, 106, 30, "dBm", kCaptionFont, Caption, Align::Centre));
    add(label("CapEDNR", 1032, 962, 75, 30, "DNR", kCaptionFont, Caption, Align::Centre));
    add(field("EDNR", 8, 1032, 994, 75, 64, 40, LightSkyBlue, Align::Right, 2));
    // Added before the Noiseblanker caption, so the caption paints over it; the alpha of 0x60
    // leaves the highlight see-through, and it starts hidden and touch-through.
    add(rect("RNB", -1, 1116, 962, 169, 30, 0x60FFFF00, 0, 0, kHidden | kNoHit));  // noise-blanker highlight
    add(label("CapNoiseblanker", 1116, 962, 169, 30, "Noiseblanker", kCaptionFont, Caption, Align::Centre));
    add(field("ENBP", 17, 1120, 994, 74, 64, 40, GreenYellow, Align::Right, 2));
    add(label("UnitENBP", 1120, 1058, 74, 30, "Level", kCaptionFont, Caption, Align::Centre));
    add(field("ENBD", 18, 1208, 994, 73, 64, 40, GreenYellow, Align::Right, 3));
    add(label("UnitENBD", 1208, 1058, 73, 30, "ms", kCaptionFont, Caption, Align::Centre));
    add(label("CapEHold", 1296, 962, 74, 30, "Hold", kCaptionFont, Caption, Align::Centre));
    add(field("EHold", 22, 1296, 994, 74, 64, 40, LemonChiffon, Align::Centre, 3));
    add(label("UnitEHold", 1296, 1058, 74, 30, "Sec", kCaptionFont, Caption, Align::Centre));
    add(label("CapEAttack", 1384, 962, 98, 30, "Attack", kCaptionFont, Caption, Align::Centre));
    add(field("EAttack", 23, 1384, 994, 98, 64, 40, LemonChiffon, Align::Right, 4));
    add(label("UnitEAttack", 1384, 1058, 98, 30, "dB/Sec", kCaptionFont, Caption, Align::Centre));

    // --- Volume sliders with their mute areas ---
    add(scrollBar("SBKH", 20, 10, 1094, 720, 80, 0));
    add(label("LHeadphone", 100, 1172, 540, 28, "Headphone 0 %", kCaptionFont, Caption, Align::Centre));
    // 250 of the 255 thumb positions is 98 %, the figure LLoudspeaker starts with, just as SBKH
    // starts at 0 and LHeadphone at 0 %.
    add(scrollBar("SBLSP", 21, 762, 1094, 720, 80, 250));
    add(label("LLoudspeaker", 852, 1172, 540, 28, "Loudspeaker 98 %", kCaptionFont, Caption, Align::Centre));
    // Added after the scroll bars, so they lie above them; each carries its bar's Tag (20, 21) and
    // has no kNoHit, so it takes the touches in its own area.
    add(panel("SBKHN", 20, 0, 1080, 97, 105));     // invisible mute area over the left end of SBKH
    add(panel("SBLSPN", 21, 752, 1080, 97, 105));  // ... and of SBLSP

    // --- Tuning knob (lower right) ---
    add(circle("S_Geber", -1, 1560, 847, 348, 348, 0xFF8E8E8E, 0xFFCFCFCF, 0));
    add(circle("S_Pitch", 37, 1698, 1121, 73, 74, 0xFFA1A1A1, 0xFFF3F3F3, kDisabled | kNoHit));
    return t;
}

}  // namespace

// A function-local static: the table is built on the first call, which C++ runs only once even
// with concurrent callers, and every later call returns the same vector, so references and Place
// pointers into it stay valid.
const std::vector<Place>& mainLayout() {
    static const std::vector<Place> table = build();
    return table;
}

// Linear search in drawing order: it returns the first row whose name matches, or nullptr when
// none does; the pointer aims into the static table.
const Place* findPlace(std::string_view name) {
    for (const Place& p : mainLayout()) {
        // Compares characters, not pointers, because the test runs on string_view.
        if (name == p.name) return &p;
    }
    return nullptr;
}

}  // namespace kv::layout
