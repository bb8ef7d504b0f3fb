// Applies the update dialog's link lamp (C_WLAN, L_WLAN) from the model to the update form, only when it
// changed since the last call, the same way the main form applies its own controls.
#pragma once

#include <cstdint>

namespace kv {

struct MainScreenModel;
class TF_Update;

// Applies the controls changed after revision `seen` and sets `seen` to the model's revision. A missing form
// only moves `seen` on.
void applyUpdateModel(MainScreenModel& model, uint64_t& seen, TF_Update* update);

}  // namespace kv
