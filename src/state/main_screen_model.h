// Plain model of everything the report handling changes on the main screen (and the few dialog
// controls it drives). No widgets here: the form binds its widgets to this model after each frame and
// applies only the controls whose revision moved since it last looked.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "link/device_names.h"

namespace kv {

// Number of main-screen fields indexed by Tag (0 EFreq1 ... 37 S_Pitch).
inline constexpr int kFieldTags = 38;

// Colours as 0xAARRGGBB.
namespace colour {
inline constexpr uint32_t Red = 0xFFFF0000, Green = 0xFF008000, Lime = 0xFF00FF00, Aqua = 0xFF00FFFF,
                          Yellow = 0xFFFFFF00, Black = 0xFF000000, White = 0xFFFFFFFF,
                          LightGreen = 0xFF90EE90, LightPink = 0xFFFFB6C1, HotPink = 0xFFFF69B4,
                          LightYellow = 0xFFFFFACD;
}  // namespace colour

// One control as the report handling sees it. Only the attributes a control uses matter; the setters
// bump `Revision` when (and only when) something changed, so the form can skip untouched controls.
struct ControlState {
    QString Text;               // caption or label text
    uint32_t Color = 0;         // font colour (0 = the control's own)
    uint32_t Fill = 0;          // fill colour of shapes (0 = the control's own)
    double Value = 0;           // slider position, progress bar value
    double Min = 0, Max = 0;    // slider or bar range (Max 0: no range)
    double Rotation = 0;        // degrees
    bool Pressed = false;       // key: pressed
    bool StaysPressed = false;  // key: stays pressed (toggle)
    bool Visible = true;
    bool Enabled = true;
    // Slider moved by a report: the form sets the control's own marker (scroll bars: small-change step 0
    // before the value; track bars: tracking off after the value) so its change handler sends nothing.
    bool EchoMark = false;
    QString Style;          // named style ("" = unchanged/default)
    uint64_t Revision = 0;  // model revision of the last change
    uint32_t Repaints = 0;  // counts "repaint at once" requests (RPegel, Panel9)

    uint64_t* owner = nullptr;  // the model's revision counter (set by MainScreenModel)

    void touch() { Revision = owner ? ++*owner : Revision + 1; }
    template <class T>
    void set(T& field, const T& v) {
        if (!(field == v)) {
            field = v;
            touch();
        }
    }
    void setText(const QString& t) { set(Text, t); }
    void setColor(uint32_t c) { set(Color, c); }
    void setFill(uint32_t c) { set(Fill, c); }
    void setValue(double v) { set(Value, v); }
    void setRotation(double d) { set(Rotation, d); }
    void setPressed(bool p) { set(Pressed, p); }
    void setStaysPressed(bool p) { set(StaysPressed, p); }
    void setVisible(bool v) { set(Visible, v); }
    void setEnabled(bool e) { set(Enabled, e); }
    void setStyle(const QString& s) { set(Style, s); }
    // The user moved the slider: keeps the model in step with the widget (which shows the value already),
    // so that a later report compares with the slider's real position. No revision.
    void userMoved(double v) {
        Value = v;
        EchoMark = false;
    }
    void repaint() {
        ++Repaints;
        touch();
    }
};

struct MainScreenModel {
    uint64_t Revision = 0;  // bumped by every change of any control

    // Link quality.
    ControlState LWiFi, PBWiFi;
    ControlState C_WLAN, L_WLAN;  // update dialog's link indicator
    // Levels and meters.
    ControlState LPegel, LSMeter, LALC, PBMod, LMod, RPegel;
    ControlState LM120dBm, LM80dBm, LM40dBm, L0dBm;  // level scale labels
    // Level unit labels beside ELTop, ELBot, EAGCL and EThresh; the caption of EAGCL.
    ControlState LETop, LEBot, LGain_Unit, LThreshold_Unit, LGain;
    ControlState L_Auto;  // the scroll wheel's automatic threshold (Setup's first row)
    // Sliders and their labels.
    ControlState SBKH, LHeadphone, SBLSP, LLoudspeaker, TB_Att, L_Att, TB_Bright, L_Bright;
    ControlState TBWFH, Lhigh, TBWFL, Llow;
    // Keys and indicators.
    ControlState B_Stereo, B_Lock, B_Tune, B_KRO, B_Filter, Lms, LRefresh, CB_Arrow, RNB, EFreq2, EUndo;
    ControlState Panel9;
    // Broadcast and position texts.
    ControlState LPTY, LPI, LRDS, LCLK, LUTC, LLat, LLong, LAlt;
    // Loop-antenna dialog status.
    ControlState LConnect, L_Current, L_Ver, B_Off;
    int AntennaPosition = 0;
    bool AntennaOn = false;
    QString KroHost;  // antenna address as reported (dotted text); empty until reported
    // DAB dialog's picture progress.
    ControlState PB_SL;

    // Refresh marks per Tag (0 clean, 1 redraw, 2 redraw in the fine form) and the composed text of each
    // field, which the display refresher fills.
    std::array<uint8_t, kFieldTags> Marks{};
    std::array<QString, kFieldTags> FieldText{};

    MainScreenModel();
    MainScreenModel(const MainScreenModel&) = delete;
    MainScreenModel& operator=(const MainScreenModel&) = delete;

    void mark(int tag, uint8_t m) {
        if (tag >= 0 && tag < kFieldTags) Marks[size_t(tag)] = m;
    }

    // Every control with its name (the object name of the widget it binds to).
    void forEachControl(const std::function<void(const char* name, ControlState&)>& fn);
    // Controls changed after revision `since`.
    void forEachChanged(uint64_t since, const std::function<void(const char* name, ControlState&)>& fn);
};

}  // namespace kv
