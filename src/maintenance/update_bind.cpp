/*
 * Pushes the model's changed L_WLAN text and C_WLAN fill onto the update form, matching the
 * controls by name and ignoring all others.
 */
#include "maintenance/update_bind.h"

#include <QLabel>
#include <cstring>

#include "maintenance/update_form.h"
#include "state/main_screen_model.h"

namespace kv {

void applyUpdateModel(MainScreenModel& model, uint64_t& seen, TF_Update* update) {
    if (update) {
        model.forEachChanged(seen, [update](const char* name, ControlState& s) {
            if (std::strcmp(name, "L_WLAN") == 0) {
                if (update->L_WLAN) update->L_WLAN->setText(s.Text);
            } else if (std::strcmp(name, "C_WLAN") == 0) {
                // A zero Fill is skipped and leaves the lamp's colour as it was.
                if (update->C_WLAN && s.Fill) update->C_WLAN->setFill(QColor::fromRgba(s.Fill));
            }
        });
    }
    seen = model.Revision;
}

}  // namespace kv
