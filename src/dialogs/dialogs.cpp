/*
 * Creates every dialog form, hands the outside hooks to the forms that use them, and enters the
 * settings pages in the page table. The destructor deletes the forms in the reverse order of their
 * creation. The forms are held through QPointer, so a form the main form has already deleted reads
 * as null.
 */
#include "dialogs/dialogs.h"

namespace kv {

Dialogs::~Dialogs() {
    // The forms are children of the main form when there is one: it may have deleted them already.
    delete F_Steps.data();
    delete F_BWs.data();
    delete F_Demods.data();
    delete F_KRO.data();
    delete F_DAB.data();
    delete F_Recorder.data();
    delete F_WiFi.data();
    delete F_Memory.data();
    delete F_Mike.data();
    delete F_Undo.data();
    delete F_System.data();
    delete F_Setup.data();
}

std::unique_ptr<Dialogs> createDialogs(const FormContext& context, PageTable& pages, DialogHooks hooks,
                                       RecorderHost& recorder, MainScreenModel& model,
                                       LoopAntennaPort& antenna) {
    auto d = std::make_unique<Dialogs>();
    d->F_Setup = new TF_Setup(context, model);
    d->F_System = new TF_System(context, model);
    d->F_Undo = new TF_Undo(context);
    d->F_Mike = new TF_Mike(context);
    d->F_Memory = new TF_Memory(context);
    d->F_WiFi = new TF_WiFi(context);
    d->F_Recorder = new TF_Recorder(context, recorder);
    d->F_DAB = new TF_DAB(context);
    d->F_KRO = new TF_KRO(context.mainForm, context.link, model, antenna);
    d->F_Demods = new TF_Demods(context.mainForm, context.link);
    d->F_BWs = new TF_BWs(context.mainForm, context.link, *context.state);
    d->F_Steps = new TF_Steps(context.mainForm, context.link);

    // The hooks arrive by value and are moved into the forms, so the caller's DialogHooks is left
    // with empty hooks.
    d->F_Setup->onUpdate = std::move(hooks.openUpdate);
    d->F_Setup->rebuildGrid = std::move(hooks.rebuildGrid);
    d->F_Setup->updateThresholdLine = std::move(hooks.updateThresholdLine);
    d->F_Setup->displayEvent = std::move(hooks.displayEvent);
    d->F_WiFi->onSetAndClose = std::move(hooks.wifiSetAndClose);
    // The lambda keeps its own QPointer copy of the DAB form, so it does nothing once that form
    // has been deleted.
    d->F_Memory->closeDab = [dab = d->F_DAB] {
        if (dab) dab->close();
    };
    // Only these eight forms are pages, each entered under its own page number. The loop-antenna
    // dialog and the choice panels are not entered.
    for (PageForm* form : std::initializer_list<PageForm*>{d->F_Setup, d->F_System, d->F_Undo, d->F_Mike,
                                                           d->F_Memory, d->F_WiFi, d->F_Recorder, d->F_DAB}) {
        pages.enter(form->page(), form);
    }
    return d;
}

}  // namespace kv
