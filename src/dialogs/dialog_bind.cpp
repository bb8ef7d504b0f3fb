/*
 * Pushes model controls that changed onto the dialog forms, and turns a slideshow picture into the
 * DAB view's picture. applyDialogModel walks the changed controls, matches each by name to a
 * widget on the loop-antenna form or the DAB form, and then moves `seen` on. showDabPicture
 * decodes under the size cap before it touches the pixmap.
 */
#include "dialogs/dialog_bind.h"

#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cstring>

#include "dialogs/dab_dialog.h"
#include "dialogs/dab_picture_decode.h"
#include "dialogs/kro_dialog.h"
#include "state/main_screen_model.h"

namespace kv {

namespace {

void applyLabel(QLabel* l, const ControlState& s) {
    if (l) l->setText(s.Text);
}

void applyBar(QProgressBar* bar, const ControlState& s) {
    // The value is clamped into the bar's own range: for example, 150 on a 0..100 bar shows 100.
    if (bar) bar->setValue(std::clamp(int(s.Value), bar->minimum(), bar->maximum()));
}

}  // namespace

void applyDialogModel(MainScreenModel& model, uint64_t& seen, const DialogBindForms& forms) {
    // Each `return` ends the handling of one control. Names that match no widget, or belong to a
    // missing form, are passed over.
    model.forEachChanged(seen, [&forms](const char* name, ControlState& s) {
        const auto is = [name](const char* n) { return std::strcmp(name, n) == 0; };
        if (forms.kro) {
            TF_KRO& k = *forms.kro;
            if (is("LConnect")) return applyLabel(k.LConnect, s);
            if (is("L_Current")) return applyLabel(k.L_Current, s);
            if (is("L_Ver")) return applyLabel(k.L_Ver, s);
            if (is("B_Off")) {
                // The key's pressed state follows the antenna's report, not the touch.
                if (k.B_Off) k.B_Off->setChecked(s.Pressed);
                return;
            }
        }
        if (forms.dab && is("PB_SL")) return applyBar(forms.dab->PB_SL, s);
    });
    // `seen` moves to the model's revision only after every changed control has been applied, so
    // the next call starts from later changes.
    seen = model.Revision;
}

bool showDabPicture(TF_DAB& dab, const QByteArray& picture) {
    if (!dab.RMOT) return false;
    const QImage image = decodeDabPicture(picture);
    // A null image returns before setPixmap, so the picture already shown stays.
    if (image.isNull()) return false;
    dab.RMOT->setPixmap(QPixmap::fromImage(image));
    return true;
}

}  // namespace kv
