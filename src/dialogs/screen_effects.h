// What the settings pages' reports change on the main screen besides their own rows: the wheel threshold
// label, the level unit and its scale, the gain control's caption, the repaint marks, the GPS labels.
// Plain functions over the receiver state and the main-screen model; the caller runs the grid and the
// threshold line and wakes the refresher as the result says.
#pragma once

#include <QString>

#include "state/main_screen_model.h"
#include "state/receiver_state.h"

namespace kv {

struct ScreenEffects {
    bool rebuildGrid = false;    // the spectrum grid and its scales are built anew
    bool thresholdLine = false;  // the threshold line is placed anew
    bool redraw = false;         // repaint marks were set: the refresher has work
};

// A Setup (page 1) report of `type` whose value the page has stored already; `rowText` is the text the
// page wrote into the row.
ScreenEffects setupScreenEffects(int type, const QString& rowText, const TReceiverState& s,
                                 MainScreenModel& m);

// A System (page 2) report of `type` whose value the page has stored already.
void systemScreenEffects(int type, const TReceiverState& s, MainScreenModel& m);

}  // namespace kv
