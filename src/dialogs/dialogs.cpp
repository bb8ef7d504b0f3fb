#include "dialogs/dialogs.h"

namespace kv {

Dialogs::~Dialogs() {
    // The forms are children of the main form when there is one: it may have deleted them already.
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
    d->F_Setup = new TF_Setup(context);
    d->F_System = new TF_System(context);
    d->F_Undo = new TF_Undo(context);
    d->F_Mike = new TF_Mike(context);
    d->F_Memory = new TF_Memory(context);
    d->F_WiFi = new TF_WiFi(context);
    d->F_Recorder = new TF_Recorder(context, recorder);
    d->F_DAB = new TF_DAB(context);
    d->F_KRO = new TF_KRO(context.mainForm, context.link, model, antenna);

    d->F_Setup->onUpdate = std::move(hooks.openUpdate);
    d->F_WiFi->onSetAndClose = std::move(hooks.wifiSetAndClose);
    d->F_Memory->closeDab = [dab = d->F_DAB] {
        if (dab) dab->close();
    };
    for (PageForm* form : std::initializer_list<PageForm*>{d->F_Setup, d->F_System, d->F_Undo, d->F_Mike,
                                                           d->F_Memory, d->F_WiFi, d->F_Recorder, d->F_DAB}) {
        pages.enter(form->page(), form);
    }
    return d;
}

}  // namespace kv
