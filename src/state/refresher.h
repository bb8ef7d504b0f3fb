// The display refresher: composes the text of every marked main-screen field from the receiver state
// into the model and asks those fields to repaint, then clears their marks. Runs in the UI thread only,
// once each time the display thread has been woken.
//
// The fields paint the composed text themselves (a widget can only paint inside its own paint event), so
// the refresher's repaint request must not mark the field again. A repaint that comes from the toolkit
// itself (the field was exposed) marks the field for the fine form, as before: see fieldPainted().
#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <functional>

#include "platform/hooks.h"
#include "state/main_screen_model.h"
#include "state/number_format.h"
#include "state/receiver_state.h"
#include "state/refresher_texts.h"

namespace kv {

class Refresher {
  public:
    struct Hooks {
        // Ask the control at `tag` to repaint from the model (Tags 0..37).
        Required<void(int tag)> repaint;
        // Tags 33..37: the scale labels and the knob's grip dot, drawn by their own painters. `style` gives
        // the font and colour to use, `mark` the mark the control had. Both are required by the
        // program; a test may leave them empty.
        Required<void(int tag, int mark, const FieldStyle& style)> drawScale;

        std::vector<std::string> missing() const {
            return missingHooks("Refresher::Hooks", {KV_HOOK(repaint), KV_HOOK(drawScale)});
        }
    };

    Refresher(const TReceiverState& state, MainScreenModel& model, const std::atomic<bool>& closing,
              NumberFormat format = NumberFormat(), Hooks hooks = {});

    // One run: every marked Tag from 0 to 37 in order, stopping when closing. A run that starts while
    // closing draws nothing and leaves the marks as they are.
    void run();

    // How field `tag` looks after the last run that drew it (text, unit, colours, alignment).
    const FieldLook& look(int tag) const;

    // The field at `tag` is being painted. A paint the refresher asked for changes nothing; any other
    // paint (the toolkit exposed the field) marks it for the fine form. Returns true when it marked the
    // field: the caller then wakes the display thread.
    bool fieldPainted(int tag);

    // Fields drawn by the last run.
    int drawnInLastRun() const { return drawnInLastRun_; }

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    const NumberFormat& format() const { return format_; }

  private:
    void drawField(int tag, int mark);

    const TReceiverState& state_;
    MainScreenModel& model_;
    const std::atomic<bool>& closing_;
    NumberFormat format_;
    Hooks hooks_;
    std::array<FieldLook, kFieldTags> looks_{};
    std::array<bool, kFieldTags> ownRepaint_{};
    int drawnInLastRun_ = 0;
};

}  // namespace kv
