/*
 * Implements one refresh run and the paint feedback that follows it. Each marked Tag is handled in
 * one of three ways: it is only cleared when it has no style, handed to drawScale from the scale
 * Tags on, or composed into the model's text and the stored look. The ownRepaint_ flags link run()
 * and fieldPainted(): the run sets a flag for each repaint it requests, and the paint that follows
 * consumes it instead of marking the field again.
 */
#include "state/refresher.h"

namespace kv {

Refresher::Refresher(const TReceiverState& state, MainScreenModel& model, const std::atomic<bool>& closing,
                     NumberFormat format, Hooks hooks)
    : state_(state), model_(model), closing_(closing), format_(std::move(format)), hooks_(std::move(hooks)) {}

void Refresher::run() {
    drawnInLastRun_ = 0;
    for (int t = 0; t < kFieldTags; ++t) {
        // Checked before every Tag, so a run stopped midway keeps the marks of the Tags it did not
        // reach for a later run.
        if (closing_.load(std::memory_order_relaxed)) return;
        const int mark = model_.Marks[size_t(t)];
        if (mark == kMarkClean) continue;
        const FieldStyle style = fieldStyle(t);
        if (style.pointSize == 0) {  // no control at this Tag: nothing to draw
            model_.Marks[size_t(t)] = kMarkClean;
            continue;
        }
        if (t >= kFirstScaleTag) {
            if (hooks_.drawScale) hooks_.drawScale(t, mark, style);
        } else {
            drawField(t, mark);
        }
        ++drawnInLastRun_;
        model_.Marks[size_t(t)] = kMarkClean;
        if (hooks_.repaint) {
            // Set before the hook is called, so the paint it causes finds the flag and does not
            // mark the field again.
            ownRepaint_[size_t(t)] = true;
            hooks_.repaint(t);
        }
    }
}

void Refresher::drawField(int t, int mark) {
    FieldLook look = composeFieldText(t, mark, state_, format_);
    uint32_t colour = fieldStyle(t).color;
    if (t == tag::EDemod) colour = demodulatorColour(state_.Demodulator);
    // The selected field is inverted, black on a fill of its own colour; the demodulator field
    // uses its mode colour for both cases.
    if (t == state_.SelectedField) {
        look.background = colour;
        look.color = colour::Black;
    } else {
        look.background = 0;
        look.color = colour;
    }
    model_.FieldText[size_t(t)] = look.text;
    looks_[size_t(t)] = std::move(look);
}

const FieldLook& Refresher::look(int t) const {
    static const FieldLook kNone;
    return t >= 0 && t < kFieldTags ? looks_[size_t(t)] : kNone;
}

bool Refresher::fieldPainted(int t) {
    if (t < 0 || t >= kFieldTags) return false;
    if (ownRepaint_[size_t(t)]) {
        ownRepaint_[size_t(t)] = false;
        return false;
    }
    model_.Marks[size_t(t)] = kMarkFine;
    return true;
}

}  // namespace kv
