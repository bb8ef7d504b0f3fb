/*
 * Wires the main form's widgets to the rule functions and to a TuningKnob, and queues each
 * resulting record through hooks_.send. Gestures arrive as signals from the knob, the step marker,
 * the value fields, the spectrum panels, the sliders and the mute areas, and as events caught by
 * eventFilter. Each handler asks a rule function what the gesture means, then queues the record
 * under the Drop or the Refuse policy. The shared state is the knob, the focused field, the drag
 * start, the touch lock and the Wi-Fi long-press timer. Value changes made by reports are marked
 * by a single step of 0 or by tracking switched off, and they send nothing.
 */
#include "screen/controls/main_controls.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

#include "link/command_records.h"
#include "screen/controls/control_widgets.h"
#include "screen/main_form.h"
#include "screen/spectrum/spectrum_widgets.h"
#include "state/main_screen_model.h"
#include "state/receiver_state.h"

namespace kv {

namespace {

constexpr uint8_t kMarkRedraw = 1;

// Maps a slider's object name to its model entry. Any other name gives nullptr, and the callers
// then skip userMoved.
ControlState* sliderState(MainScreenModel& m, const QString& name) {
    if (name == "SBKH") return &m.SBKH;
    if (name == "SBLSP") return &m.SBLSP;
    if (name == "TB_Att") return &m.TB_Att;
    if (name == "TB_Bright") return &m.TB_Bright;
    if (name == "TBWFH") return &m.TBWFH;
    if (name == "TBWFL") return &m.TBWFL;
    return nullptr;
}

}  // namespace

MainControls::MainControls(TFMain& form, TReceiverState& state, MainScreenModel& model, ControlsHooks hooks,
                           QObject* parent)
    : QObject(parent), form_(form), state_(state), model_(model), hooks_(std::move(hooks)) {
    // The knob and the step-digit marker are drawn controls that take fingers.
    auto* knob = new KnobWidget;
    form_.replaceControl("S_Geber", knob);
    connect(knob, &GestureWidget::pressed, this,
            [this, knob](QPointF p) { knob_.touchStart(p.x(), p.y(), knob->width(), knob->height()); });
    connect(knob, &GestureWidget::moved, this, [this, knob](QPointF p, bool held) {
        // Knob steps queue under Drop, so a full queue loses the send quietly and TuningKnob keeps
        // the step pending for the next move.
        const auto send = [this](const std::vector<uint8_t>& r) { return queued(r, LimitPolicy::Drop); };
        if (knob_.move(p.x(), p.y(), knob->width(), knob->height(), held, send)) knobTurned();
    });
    auto* marker = new StepMarkerWidget(
        [this] { return stepMarkerOffset(form_.EStepsRX->width(), uint32_t(state_.StepDigit)); });
    form_.replaceControl("Panel9", marker);
    connect(marker, &GestureWidget::moved, this, &MainControls::stepMarkerMoved);
    knobTurned();  // the dot starts where the knob's angle puts it

    // Value fields: a touch selects, a double tap opens a panel or presses the notch key.
    for (ValueField* field :
         form_.canvas()->findChildren<ValueField*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int tag = field->tag();
        // The same tag range that fieldSelection accepts; other fields get no touch handling.
        if (tag < 0 || tag > tag::EStepsRX) continue;
        connect(field, &ValueField::touched, this, [this, tag] { fieldFocus(tag, true); });
        connect(field, &ValueField::doubleTapped, this, [this, tag] { fieldDoubleTapped(tag); });
    }

    // The Wi-Fi percentage: a double tap or a long press opens the link panel.
    wifiHold_ = new QTimer(this);
    wifiHold_->setSingleShot(true);
    wifiHold_->setInterval(kLongPressMs);
    // Fires when a press is held for kLongPressMs. A release or a double tap stops the timer
    // first.
    connect(wifiHold_, &QTimer::timeout, this, [this] {
        if (hooks_.openLinkPanel) hooks_.openLinkPanel();
    });
    form_.LWiFi->installEventFilter(this);

    // Taps and drags on the spectrum and the waterfall.
    for (QWidget* panel : {form_.Panel2, form_.Panel3}) {
        // A panel of neither type gets no tap or drag handling.
        if (auto* s = qobject_cast<SpectrumPanel*>(panel)) {
            connect(s, &SpectrumPanel::pressed, this, [this](QPointF p) { spectrumPressed(p); });
            connect(s, &SpectrumPanel::moved, this,
                    [this](QPointF p, Qt::MouseButtons b) { spectrumMoved(p, b.testFlag(Qt::LeftButton)); });
        } else if (auto* w = qobject_cast<WaterfallPanel*>(panel)) {
            connect(w, &WaterfallPanel::pressed, this, [this](QPointF p) { spectrumPressed(p); });
            connect(w, &WaterfallPanel::moved, this,
                    [this](QPointF p, Qt::MouseButtons b) { spectrumMoved(p, b.testFlag(Qt::LeftButton)); });
        }
    }

    // Sliders and the mute areas.
    for (QScrollBar* bar : {form_.SBKH, form_.SBLSP}) {
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int v) { scrollBarChanged(bar, v); });
    }
    for (QSlider* bar : {form_.TB_Att, form_.TB_Bright, form_.TBWFH, form_.TBWFL}) {
        connect(bar, &QSlider::valueChanged, this, [this, bar](int v) { trackBarChanged(bar, v); });
        bar->installEventFilter(this);  // a paint clears a stale echo mark
    }
    if (auto* mute = qobject_cast<ShapeWidget*>(form_.SBKHN))
        connect(mute, &ShapeWidget::clicked, this, [this] { muteClicked(form_.SBKH); });
    if (auto* mute = qobject_cast<ShapeWidget*>(form_.SBLSPN))
        connect(mute, &ShapeWidget::clicked, this, [this] { muteClicked(form_.SBLSP); });

    // Touch lock, its pause, and the loop-antenna key.
    form_.B_Touch->setCheckable(true);
    form_.B_Touch->setProperty("Tag", 0);
    // A click would toggle the check; setting it back to locked_ keeps the button showing the
    // lock, which only a double tap changes.
    connect(form_.B_Touch, &QPushButton::clicked, this, [this] { form_.B_Touch->setChecked(locked_); });
    form_.B_Touch->installEventFilter(this);
    form_.Timer2->stop();
    connect(form_.Timer2, &QTimer::timeout, this, &MainControls::lockTimerElapsed);
    connect(form_.B_KRO, &QPushButton::clicked, this, [this] {
        if (hooks_.openLoopAntenna) hooks_.openLoopAntenna();
    });

    // The wheel anywhere on the form turns the knob.
    form_.canvas()->installEventFilter(this);
    for (QWidget* w : form_.layoutControls()) w->installEventFilter(this);
}

bool MainControls::queued(const std::vector<uint8_t>& record, LimitPolicy policy) {
    // A missing send hook counts as Dropped. Only Refused shows the full-queue message, and the
    // result is true only for Queued.
    const AppendResult r = hooks_.send ? hooks_.send(record, policy) : AppendResult::Dropped;
    if (r == AppendResult::Refused && hooks_.showMessage) hooks_.showMessage(TCommandQueue::kFullMessage);
    return r == AppendResult::Queued;
}

void MainControls::knobTurned() {
    const QRect g = form_.S_Geber->geometry();
    const DotRect d = TuningKnob::dotRect(g.x(), g.y(), g.width(), g.height(), form_.S_Pitch->width(),
                                          form_.S_Pitch->height(), knob_.angle());
    // Left and top are rounded. Width and height come from S_Pitch's own size, so truncating them
    // loses nothing.
    form_.S_Pitch->setGeometry(int(std::lround(d.left)), int(std::lround(d.top)), int(d.width),
                               int(d.height));
    // Raised so the dot is drawn above the knob disc.
    form_.S_Pitch->raise();
    model_.mark(tag::S_Pitch, kMarkRedraw);
    if (hooks_.displayEvent) hooks_.displayEvent();
}

void MainControls::wheel(int delta) {
    const auto send = [this](const std::vector<uint8_t>& r) { return queued(r, LimitPolicy::Drop); };
    if (knob_.wheel(delta, send)) knobTurned();
}

void MainControls::deviceTurn(double radians) {
    knob_.deviceTurn(radians);
    knobTurned();
}

void MainControls::fieldFocus(int tag, bool focused) {
    if (!focused) {
        // Losing focus clears it only when this field held it.
        if (focusedField_ == tag) focusedField_ = -1;
        return;
    }
    // A field keeps the focus: touching it again sends nothing until another field took it.
    if (tag == focusedField_) return;
    auto* field = qobject_cast<ValueField*>(form_.ControlByTag[size_t(tag)]);
    // A control that is not a ValueField gives maxLength 0.
    const uint8_t maxLength = field ? uint8_t(field->maxLength()) : 0;
    const bool memoryOpen = hooks_.memoryDialogVisible && hooks_.memoryDialogVisible();
    const auto record = fieldSelection(tag, maxLength, form_.B_Tune->isChecked(), memoryOpen, state_);
    // A refused touch leaves the focus where it was, so touching the field again retries.
    if (record && !queued(*record, LimitPolicy::Refuse)) return;
    // A touch the rules ignore (no record) still takes the focus.
    focusedField_ = tag;
}

void MainControls::fieldDoubleTapped(int tag) {
    const DoubleTap action = doubleTapAction(tag, form_.B_Tune->isChecked(), state_);
    if (action == DoubleTap::Nothing) return;
    if (action == DoubleTap::NotchKey) {
        // The result is not used; a refused notch press only shows the full-queue message.
        queued(cmd::buttonRecord(kNotchKeyCode), LimitPolicy::Refuse);
        return;
    }
    if (hooks_.openChoicePanel) hooks_.openChoicePanel(action);
}

void MainControls::spectrumPressed(QPointF pos) {
    // Taken on every press, even when the tap does not tune, so a following drag measures from
    // here.
    dragX_ = pos.x();
    if (const auto f = tapFrequency(state_, pos.x()))
        queued(cmd::parameterRecord(cmd::Param::Frequency, *f), LimitPolicy::Refuse);
}

void MainControls::spectrumMoved(QPointF pos, bool held) {
    if (!held || !dragTunes(state_)) return;
    const auto steps = cmd::dragSteps(int(std::trunc(dragX_)), int(std::trunc(pos.x())));
    if (!steps) return;
    // dragX_ advances only when the steps were queued. After a dropped send the start stays, and
    // the next move sends the whole distance.
    if (queued(cmd::knobStepRecord(*steps), LimitPolicy::Drop)) dragX_ = pos.x();
}

void MainControls::stepMarkerMoved(QPointF pos, bool held) {
    if (!held) return;
    const auto digit = stepDigitAt(pos.x(), form_.EStepsRX->width());
    if (!digit || int32_t(*digit) == state_.StepDigit) return;
    // The triangle moves when the device reports the digit back.
    if (queued(cmd::parameterRecord(cmd::Param::StepDigit, *digit), LimitPolicy::Drop))
        state_.StepDigit = *digit;
}

void MainControls::scrollBarChanged(QScrollBar* bar, int value) {
    // A single step of 0 marks a change made by a report. Setting it back to 1 lets the next user
    // change send.
    if (bar->singleStep() == 0) {  // moved by a report (or the first change after start)
        bar->setSingleStep(1);
        return;
    }
    if (queued(cmd::parameterRecord(uint8_t(bar->property("Tag").toInt()), cmd::Page::Main, value),
               LimitPolicy::Drop)) {
        if (ControlState* s = sliderState(model_, bar->objectName())) s->userMoved(value);
    }
}

void MainControls::muteClicked(QScrollBar* bar) {
    // Marks the change as the user's, so scrollBarChanged sends it.
    bar->setSingleStep(1);
    bar->setValue(0);  // the change notification sends 0 unless it stands there already
}

void MainControls::trackBarChanged(QSlider* bar, int value) {
    // Blocks valueChanged so the corrected value does not re-enter this handler, and leaves
    // tracking on.
    const auto show = [](QSlider* b, int v) {
        const QSignalBlocker block(b);
        b->setValue(v);
        b->setTracking(true);
    };
    if (bar == form_.TBWFH || bar == form_.TBWFL) {
        const bool highMoved = bar == form_.TBWFH;
        const ContrastPair pair = keepContrastOrder(form_.TBWFH->value(), form_.TBWFL->value(), highMoved);
        const int kept = highMoved ? pair.high : pair.low;
        if (kept != value) {
            show(bar, kept);
            // Read back, since the slider may clamp the value to its range.
            value = bar->value();
        }
    } else if (bar == form_.TB_Att) {
        const int snapped = snapAttenuator(value, state_.Frequency);
        if (snapped != value) {
            // show turns tracking on. echo keeps whether this change came from a report, so the
            // mark is restored and the change still sends nothing. At 180 MHz, a drag to 14 shows
            // and sends 20.
            const bool echo = !bar->hasTracking();
            show(bar, snapped);
            bar->setTracking(!echo);
            value = bar->value();
        }
    }
    if (!bar->hasTracking()) {  // moved by a report: send nothing
        bar->setTracking(true);
        return;
    }
    if (queued(cmd::parameterRecord(uint8_t(bar->property("Tag").toInt()), cmd::Page::Main, value),
               LimitPolicy::Drop)) {
        if (ControlState* s = sliderState(model_, bar->objectName())) s->userMoved(value);
    }
}

void MainControls::touchLockDoubleTapped() {
    // A disabled B_Touch ignores double taps. lockTimerElapsed enables it again once the lock's
    // pause has run out.
    if (!form_.B_Touch->isEnabled()) return;
    if (!locked_) {
        if (hooks_.closePageDialogs) hooks_.closePageDialogs();
        if (hooks_.setDabListEnabled) hooks_.setDabListEnabled(false);
        locked_ = true;
        form_.B_Touch->setChecked(true);
        setFormControlsEnabled(false);
        form_.Timer2->start();
    } else {
        if (hooks_.setDabListEnabled) hooks_.setDabListEnabled(true);
        locked_ = false;
        form_.B_Touch->setChecked(false);
        setFormControlsEnabled(true);
    }
    // Tag mirrors the lock: 1 while locked, 0 while free.
    form_.B_Touch->setProperty("Tag", locked_ ? 1 : 0);
}

void MainControls::lockTimerElapsed() {
    form_.Timer2->stop();
    // If the lock ended before the pause ran out, the timer only stops.
    if (!locked_) return;
    form_.B_Touch->setEnabled(true);
    form_.B_Touch->setChecked(true);  // only a double tap on it ends the lock
}

void MainControls::setFormControlsEnabled(bool enabled) {
    for (QWidget* w : form_.canvas()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->setEnabled(enabled);
    form_.S_Pitch->setEnabled(false);  // the grip dot never takes a touch
}

bool MainControls::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Wheel: {
            auto* w = static_cast<QWheelEvent*>(event);
            const QPoint d = w->angleDelta();
            // Takes the vertical delta, or the horizontal one when there is none. Returning true
            // keeps the watched widget, the sliders included, from handling the wheel itself, so
            // the wheel always turns the knob.
            wheel(d.y() != 0 ? d.y() : d.x());
            return true;
        }
        case QEvent::MouseButtonDblClick:
            // B_Touch's double click is not consumed, so it also reaches the button.
            if (watched == form_.B_Touch) touchLockDoubleTapped();
            if (watched == form_.LWiFi) {
                wifiHold_->stop();
                if (hooks_.openLinkPanel) hooks_.openLinkPanel();
                return true;
            }
            break;
        case QEvent::MouseButtonPress:
            // A press starts the long-press timer; a release stops it.
            if (watched == form_.LWiFi) wifiHold_->start();
            break;
        case QEvent::MouseButtonRelease:
            if (watched == form_.LWiFi) wifiHold_->stop();
            break;
        case QEvent::Paint:
            for (QSlider* bar : {form_.TB_Att, form_.TB_Bright, form_.TBWFH, form_.TBWFL}) {
                if (watched == bar) bar->setTracking(true);
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kv
