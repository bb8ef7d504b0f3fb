// All dialog forms of the program, created once at start-up; the settings pages are entered in the page
// table by their page numbers.
#pragma once

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/choice_panels.h"
#include "dialogs/dab_dialog.h"
#include "dialogs/kro_dialog.h"
#include "dialogs/memory_dialog.h"
#include "dialogs/mike_dialog.h"
#include "dialogs/page_form.h"
#include "dialogs/recorder_dialog.h"
#include "dialogs/setup_dialog.h"
#include "dialogs/system_dialog.h"
#include "dialogs/undo_dialog.h"
#include "dialogs/wifi_dialog.h"
#include "platform/hooks.h"

namespace kv {

struct Dialogs {
    Dialogs() = default;
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;
    // Deletes the forms the main form has not deleted already.
    ~Dialogs();

    QPointer<TF_Setup> F_Setup;
    QPointer<TF_System> F_System;
    QPointer<TF_Undo> F_Undo;
    QPointer<TF_Mike> F_Mike;
    QPointer<TF_Memory> F_Memory;
    QPointer<TF_WiFi> F_WiFi;
    QPointer<TF_Recorder> F_Recorder;
    QPointer<TF_DAB> F_DAB;
    QPointer<TF_KRO> F_KRO;
    // The choice panels the main screen's double taps open.
    QPointer<TF_Demods> F_Demods;
    QPointer<TF_BWs> F_BWs;
    QPointer<TF_Steps> F_Steps;
};

// What the dialogs reach outside themselves; every hook is required (the program's start-up check names an
// empty one).
struct DialogHooks {
    Required<void()> openUpdate;       // F_Setup's "Update": the software update dialog
    Required<void()> wifiSetAndClose;  // after F_WiFi's "Set + Close": the main screen's Wi-Fi quality "0%"
    // F_Setup's reports on the main screen: the spectrum grid, the threshold line, the refresher's wake-up.
    Required<void()> rebuildGrid;
    Required<void()> updateThresholdLine;
    Required<void()> displayEvent;

    std::vector<std::string> missing() const {
        return missingHooks("DialogHooks",
                            {KV_HOOK(openUpdate), KV_HOOK(wifiSetAndClose), KV_HOOK(rebuildGrid),
                             KV_HOOK(updateThresholdLine), KV_HOOK(displayEvent)});
    }
};

// Creates every dialog over `context.mainForm` (their parent; may be null) and enters the eight settings
// pages in `pages`. `context.state` must be set and outlive the forms; so must `pages`' users, `recorder`,
// which the recorder page works through, `model` (the loop antenna's position and state) and `antenna` (the
// loop-antenna dialog's way to the rotator).
std::unique_ptr<Dialogs> createDialogs(const FormContext& context, PageTable& pages, DialogHooks hooks,
                                       RecorderHost& recorder, MainScreenModel& model,
                                       LoopAntennaPort& antenna);

}  // namespace kv
