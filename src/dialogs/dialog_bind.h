// Applies the dialog-side controls of the model (the loop-antenna status and the DAB picture progress) to
// the dialog forms, only those that changed since the last call, the same way the main form applies its own
// controls. The update dialog's link lamp is applied by the update dialog's own binding (maintenance).
#pragma once

#include <QByteArray>
#include <cstdint>

namespace kv {

struct MainScreenModel;
class TF_KRO;
class TF_DAB;

// The forms the dialog controls live on; any of them may be missing.
struct DialogBindForms {
    TF_KRO* kro = nullptr;
    TF_DAB* dab = nullptr;
};

// Applies the controls changed after revision `seen` and sets `seen` to the model's revision.
void applyDialogModel(MainScreenModel& model, uint64_t& seen, const DialogBindForms& forms);

// A complete slideshow picture from the device becomes the DAB view's picture. A picture that does not
// decode, or is larger than the cap of decodeDabPicture, leaves the previous one in place; returns whether
// the picture was taken.
bool showDabPicture(TF_DAB& dab, const QByteArray& picture);

}  // namespace kv
