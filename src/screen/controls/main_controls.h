// The main screen answering the operator: the knob and the wheel, the step-digit marker, the value
// fields' touches and double taps, taps and drags on the spectrum and waterfall, the sliders with their
// mute areas and echo marks, the touch lock and the loop-antenna key. It owns no widget of the form; it
// replaces S_Geber and Panel9 by their drawn controls and connects to the rest.
#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/command_queue.h"
#include "platform/hooks.h"
#include "screen/controls/control_rules.h"
#include "screen/controls/knob.h"

class QScrollBar;
class QSlider;
class QTimer;

namespace kv {

class TFMain;
struct TReceiverState;
struct MainScreenModel;

// Every hook is required by the program (its start-up check names an empty one).
struct ControlsHooks {
    // Queues a record under a limit policy.
    Required<AppendResult(const std::vector<uint8_t>& record, LimitPolicy policy)> send;
    Required<void(const QString& text)> showMessage;  // the message box ("No WiFi Connection!")
    Required<void()> displayEvent;                    // wakes the display refresher
    Required<bool()> memoryDialogVisible;             // the memory dialog is shown
    Required<void(DoubleTap panel)> openChoicePanel;  // demodulator, bandwidth or step panel
    Required<void()> openLoopAntenna;                 // B_KRO: the loop-antenna dialog, not modal
    Required<void()> closePageDialogs;                // touch lock: close every page dialog
    Required<void(bool enabled)> setDabListEnabled;   // touch lock: the DAB programme list
    Required<void()> openLinkPanel;                   // LWiFi double tapped or held: the link panel

    std::vector<std::string> missing() const {
        return missingHooks("ControlsHooks",
                            {KV_HOOK(send), KV_HOOK(showMessage), KV_HOOK(displayEvent),
                             KV_HOOK(memoryDialogVisible), KV_HOOK(openChoicePanel), KV_HOOK(openLoopAntenna),
                             KV_HOOK(closePageDialogs), KV_HOOK(setDabListEnabled), KV_HOOK(openLinkPanel)});
    }
};

class MainControls : public QObject {
    Q_OBJECT
  public:
    MainControls(TFMain& form, TReceiverState& state, MainScreenModel& model, ControlsHooks hooks,
                 QObject* parent = nullptr);

    // The wheel of the main form, and of every dialog that forwards its wheel events here.
    void wheel(int delta);
    // Wheel events over `dialog` (one that passes its wheel on) turn the knob too.
    void forwardWheel(QObject* dialog) { dialog->installEventFilter(this); }
    // The device's knob step report turned the knob by `radians`.
    void deviceTurn(double radians);
    // The focus reached the value field `tag` (a touch, or the device's selection); `focused` false: it
    // left it, so that the next touch on it counts again.
    void fieldFocus(int tag, bool focused);
    // The focus went to a key (the loop-antenna dial gives it to B_KRO): no field keeps it, so the next
    // touch on any field counts.
    void dropFieldFocus() { focusedField_ = -1; }
    void fieldDoubleTapped(int tag);
    // Panel2 / Panel3 (panel coordinates).
    void spectrumPressed(QPointF pos);
    void spectrumMoved(QPointF pos, bool held);
    // Panel9 (panel coordinates), while held.
    void stepMarkerMoved(QPointF pos, bool held);
    // B_Touch.
    void touchLockDoubleTapped();
    // A finger held this long on the Wi-Fi percentage opens the link panel, as a double tap does.
    static constexpr int kLongPressMs = 700;
    bool touchLocked() const { return locked_; }

    const TuningKnob& knob() const { return knob_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool queued(const std::vector<uint8_t>& record, LimitPolicy policy);
    void knobTurned();  // move the grip dot, mark it and wake the refresher
    void scrollBarChanged(QScrollBar* bar, int value);
    void trackBarChanged(QSlider* bar, int value);
    void muteClicked(QScrollBar* bar);
    void lockTimerElapsed();
    void setFormControlsEnabled(bool enabled);

    TFMain& form_;
    TReceiverState& state_;
    MainScreenModel& model_;
    ControlsHooks hooks_;
    TuningKnob knob_;
    QTimer* wifiHold_ = nullptr;  // LWiFi held down
    double dragX_ = 0;
    int focusedField_ = -1;
    bool locked_ = false;
};

}  // namespace kv
