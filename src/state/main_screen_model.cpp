/*
 * Holds the main screen's control states and names each one through a single visitor, so
 * construction, full iteration and change scanning all share one list of controls. Every control
 * takes its revision from the model's shared counter. That lets forEachChanged return only the
 * controls touched after a given revision.
 */
#include "state/main_screen_model.h"

namespace kv {

namespace {

template <class Model, class Fn>
void visit(Model& m, Fn&& fn) {
// The macro passes each member's own name as text together with the control. A control missing
// from this list gets no shared counter and is never reported to the form.
#define KV_CONTROL(name) fn(#name, m.name)
    KV_CONTROL(LWiFi);
    KV_CONTROL(PBWiFi);
    KV_CONTROL(C_WLAN);
    KV_CONTROL(L_WLAN);
    KV_CONTROL(LPegel);
    KV_CONTROL(LSMeter);
    KV_CONTROL(LALC);
    KV_CONTROL(PBMod);
    KV_CONTROL(LMod);
    KV_CONTROL(RPegel);
    KV_CONTROL(LM120dBm);
    KV_CONTROL(LM80dBm);
    KV_CONTROL(LM40dBm);
    KV_CONTROL(L0dBm);
    KV_CONTROL(LETop);
    KV_CONTROL(LEBot);
    KV_CONTROL(LGain_Unit);
    KV_CONTROL(LThreshold_Unit);
    KV_CONTROL(LGain);
    KV_CONTROL(L_Auto);
    KV_CONTROL(SBKH);
    KV_CONTROL(LHeadphone);
    KV_CONTROL(SBLSP);
    KV_CONTROL(LLoudspeaker);
    KV_CONTROL(TB_Att);
    KV_CONTROL(L_Att);
    KV_CONTROL(TB_Bright);
    KV_CONTROL(L_Bright);
    KV_CONTROL(TBWFH);
    KV_CONTROL(Lhigh);
    KV_CONTROL(TBWFL);
    KV_CONTROL(Llow);
    KV_CONTROL(B_Stereo);
    KV_CONTROL(B_Lock);
    KV_CONTROL(B_Tune);
    KV_CONTROL(B_KRO);
    KV_CONTROL(B_Filter);
    KV_CONTROL(Lms);
    KV_CONTROL(LRefresh);
    KV_CONTROL(CB_Arrow);
    KV_CONTROL(RNB);
    KV_CONTROL(EFreq2);
    KV_CONTROL(EUndo);
    KV_CONTROL(Panel9);
    KV_CONTROL(LPTY);
    KV_CONTROL(LPI);
    KV_CONTROL(LRDS);
    KV_CONTROL(LCLK);
    KV_CONTROL(LUTC);
    KV_CONTROL(LLat);
    KV_CONTROL(LLong);
    KV_CONTROL(LAlt);
    KV_CONTROL(LConnect);
    KV_CONTROL(L_Current);
    KV_CONTROL(L_Ver);
    KV_CONTROL(B_Off);
    KV_CONTROL(PB_SL);
#undef KV_CONTROL
}

void slider(ControlState& c, double min, double max, double start) {
    c.Min = min;
    c.Max = max;
    c.Value = start;
}

}  // namespace

MainScreenModel::MainScreenModel() {
    // The owner pointer is set first, so later setter calls number their changes from the shared
    // Revision. slider() and the Visible writes below assign fields directly and bump no revision.
    // The form sees them only through forEachControl.
    visit(*this, [this](const char*, ControlState& c) { c.owner = &Revision; });
    // Ranges and start positions of the sliders and bars.
    slider(SBKH, 0, 255, 0);
    slider(SBLSP, 0, 255, 250);
    slider(TB_Att, 0, 35, 6);
    slider(TB_Bright, 0, 100, 50);
    slider(TBWFH, 1, 160, 70);
    slider(TBWFL, 0, 159, 5);
    slider(PBWiFi, 0, 100, 0);
    slider(PBMod, 0, 100, 0);
    slider(PB_SL, 0, 100, 0);
    CB_Arrow.Visible = false;
    RNB.Visible = false;
}

void MainScreenModel::forEachControl(const std::function<void(const char*, ControlState&)>& fn) {
    visit(*this, fn);
}

void MainScreenModel::forEachChanged(uint64_t since,
                                     const std::function<void(const char*, ControlState&)>& fn) {
    visit(*this, [&](const char* name, ControlState& c) {
        // Revisions only grow. A form that stores the model's Revision after applying changes, and
        // passes it back as `since`, therefore gets only newer changes. For example, since 40
        // skips a control at revision 40 and reports one at 41.
        if (c.Revision > since) fn(name, c);
    });
}

}  // namespace kv
