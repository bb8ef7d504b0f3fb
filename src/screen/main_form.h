// TFMain: the 1920 x 1200 main screen. It is built from the layout table (screen/main_layout.h); every
// named control is a member of the same name. The screen is laid out once at 1920 x 1200 and scaled
// uniformly to the window or screen, with touch and mouse coordinates mapped back onto the layout.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/hooks.h"
#include "screen/main_form_widgets.h"

class QGraphicsView;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSlider;
class QTimer;

namespace kv {

class Battery;
struct MainScreenModel;

inline constexpr int kControlByTagSize = 38;

// Splits what is to be repainted into rectangles that are each painted on their own: rectangles that
// lie close together (their bounding rectangle adds no more than a small area) are joined, the others
// stay apart. Together they cover the region.
std::vector<QRect> exposureGroups(const QRegion& region);

// Keeps the paint passes of a window to at most one per frame of its screen. Lines arrive 80 times a
// second, a screen shows about 60 pictures: a pass asked for sooner than one frame after the last began
// waits for the rest of that frame, and everything changed meanwhile is painted in that one pass.
class PaintPacer {
  public:
    using Clock = std::chrono::steady_clock;
    // `frame` zero: no pacing.
    explicit PaintPacer(Clock::duration frame = Clock::duration::zero()) : frame_(frame) {}
    void setFrame(Clock::duration frame) { frame_ = frame; }
    Clock::duration frame() const { return frame_; }
    // How long a pass asked for at `now` has to wait (zero: paint now).
    Clock::duration wait(Clock::time_point now) const;
    // A pass began at `now`.
    void painted(Clock::time_point now) { last_ = now; }
    // The frame of a screen that shows `hz` pictures a second (60 when the screen does not say).
    static Clock::duration frameOf(double hz);

  private:
    Clock::duration frame_;
    Clock::time_point last_{};
};

class TFMain : public QWidget {
    Q_OBJECT
  public:
    enum class Display { FullScreen, Windowed };

    explicit TFMain(QWidget* parent = nullptr);
    ~TFMain() override;

    // Shows the form: borderless full screen, or a resizable window. Either way the 1920 x 1200 layout
    // is scaled uniformly (aspect kept) to fit.
    void showAs(Display display);

    // The 1920 x 1200 surface every control sits on.
    QWidget* canvas() const { return canvas_; }
    // Every control of the layout (scaled, some are drawn apart from the canvas: see showAs).
    std::vector<QWidget*> layoutControls() const;
    // A picture of the whole layout at 1920 x 1200, whatever the window.
    QImage picture() const;
    // The scale currently applied to the layout (1 at 1920 x 1200).
    double layoutScale() const { return scale_; }
    // The least time between two paint passes: zero until showAs, which takes one frame of the screen.
    void setPaintFrame(PaintPacer::Clock::duration frame) { pacer_.setFrame(frame); }
    PaintPacer::Clock::duration paintFrame() const { return pacer_.frame(); }

    // The main screen's refreshable controls indexed by Tag (0 EFreq1 ... 37 S_Pitch); empty entries
    // are nullptr. Filled by fillControlByTag().
    std::array<QWidget*, kControlByTagSize> ControlByTag{};
    // Start-up steps 3 and 4: every value field with a Tag of at most 37, then S_Pitch and Panel4..7.
    void fillControlByTag();

    // Puts `replacement` where the named control sits (same place, size, Tag, name and stacking) and
    // deletes the placeholder; the member and ControlByTag then point to it. Returns false for an
    // unknown name.
    bool replaceControl(const char* name, QWidget* replacement);
    // Repaints `r` (the control's coordinates) of a control on the form. Scaled, the view repaints
    // exactly the device pixels it touches: through the control's own update() the scene widens every
    // repaint by a device pixel or two, and each neighbour inside that margin (the tick marks beside the
    // panels) would paint again with every line. The spectrum and waterfall panels send their repaints
    // here.
    void repaintControl(QWidget* control, const QRect& r);

    // Binds the report-driven controls to the model: applies every control changed since `seen`, then
    // sets `seen` to the model's revision.
    void applyModel(MainScreenModel& model, uint64_t& seen);
    // The named style of the value field `tag` (the device's selection reports set it); unknown tags are
    // ignored.
    void setFieldStyle(int tag, const QString& style);

    // The battery gauge (one tick of Timer1).
    void setBattery(Battery* battery) { battery_ = battery; }
    void updateBatteryGauge();

    // Called when the toolkit paints a value field, scale panel or the grip dot (by Tag) and the paint
    // counts as an exposure (paintCounts). Required by the program, whose refresher redraws an exposed field
    // (its start-up check names it when empty); a test may leave it.
    Required<void(int tag)> onFieldPainted;
    std::vector<std::string> missing() const { return missingHooks("TFMain", {KV_HOOK(onFieldPainted)}); }
    // The display refresher asks `control` to repaint. Until the paint pass that follows has run, the
    // area of every control asked for is the refresher's own: a translucent neighbour repainted only
    // inside it (the strips beside and below the waterfall overlap by a few pixels) is part of that
    // repaint, not an exposure.
    void repaintForRefresher(QWidget* control);
    // Whether a paint of `region` (the control's coordinates; empty: all of it) of `control` is an exposure
    // the refresher should hear of. On the screen's own size every paint is, except a paint that lies
    // wholly inside the refresher's own area and is not of a control it asked for: otherwise two
    // overlapping controls would repaint each other through the refresher without end. Scaled, the whole
    // layout is rendered through one surface and a control is repainted whenever anything near it
    // changes, so only its first paint counts.
    bool paintCounts(QWidget* control, const QRegion& region = QRegion());

    Q_DISABLE_COPY_MOVE(TFMain)

    // Value fields.
    ValueField *EFreq1 = nullptr, *EDemod = nullptr, *EBW = nullptr, *EShift = nullptr, *ENotchW = nullptr,
               *ENotchP = nullptr;
    ValueField *EAGCL = nullptr, *EThresh = nullptr, *EDNR = nullptr, *EReso = nullptr, *ELTop = nullptr,
               *ESpan = nullptr;
    ValueField *ERefresh = nullptr, *ETime = nullptr, *ESigB = nullptr, *ESpecB = nullptr, *EGridB = nullptr,
               *ENBP = nullptr;
    ValueField *ENBD = nullptr, *EHold = nullptr, *EAttack = nullptr, *EFreq2 = nullptr, *EResoD = nullptr,
               *ELBot = nullptr;
    ValueField *EStepsRX = nullptr, *E_File = nullptr;
    // Keys.
    QPushButton *B_Zero = nullptr, *B_Tune = nullptr, *B_Touch = nullptr, *B_OFF = nullptr, *B_KRO = nullptr,
                *B_Stereo = nullptr;
    QPushButton *B_Filter = nullptr, *B_Lock = nullptr, *B_Rec = nullptr, *B_Setup = nullptr,
                *B_System = nullptr, *B_Mike = nullptr;
    QPushButton *B_WiFi = nullptr, *B_Memory = nullptr, *B_Recorder = nullptr, *EUndo = nullptr;
    // Labels.
    QLabel *LWiFi = nullptr, *LHeadphone = nullptr, *LLoudspeaker = nullptr, *L_Att = nullptr,
           *L_Bright = nullptr, *Lhigh = nullptr;
    QLabel *LRange = nullptr, *Llow = nullptr, *LERange = nullptr, *Label16 = nullptr, *Label42 = nullptr,
           *LMod = nullptr;
    QLabel *Lms = nullptr, *LRefresh = nullptr, *LPegel = nullptr, *LSMeter = nullptr, *LALC = nullptr,
           *LBatt = nullptr;
    QLabel *LCLK = nullptr, *LUTC = nullptr, *LLat = nullptr, *LLong = nullptr, *LAlt = nullptr,
           *LPTY = nullptr;
    QLabel *LPI = nullptr, *LRDS = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr,
           *Label4 = nullptr;
    QLabel *LWLANDevice = nullptr, *LSYNCSB = nullptr;
    QLabel *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *LM120dBm = nullptr, *LM80dBm = nullptr,
           *LM40dBm = nullptr;
    QLabel* L0dBm = nullptr;
    // Bars and sliders.
    QProgressBar *PBWiFi = nullptr, *PBMod = nullptr, *PBat = nullptr;
    QScrollBar *SBKH = nullptr, *SBLSP = nullptr;
    QSlider *TB_Att = nullptr, *TB_Bright = nullptr, *TBWFH = nullptr, *TBWFL = nullptr;
    // Drawing surfaces, shapes and invisible touch areas (replaceable by their own painters).
    QWidget* CB_Arrow = nullptr;
    QWidget *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr, *Panel5 = nullptr, *Panel6 = nullptr,
            *Panel7 = nullptr;
    QWidget *Panel9 = nullptr, *Rxgrid1 = nullptr, *Rxgrid2 = nullptr, *Rxgrid3 = nullptr, *RPegel = nullptr,
            *RNB = nullptr;
    QWidget *S_Geber = nullptr, *S_Pitch = nullptr, *SBKHN = nullptr, *SBLSPN = nullptr;
    // Scale lines of the meter and beside the spectrum and waterfall.
    QWidget *Line1 = nullptr, *Line2 = nullptr, *Line3 = nullptr, *Line4 = nullptr, *Line5 = nullptr,
            *Line6 = nullptr, *Line7 = nullptr, *Line8 = nullptr;
    QWidget *Line9 = nullptr, *Line10 = nullptr, *Line11 = nullptr, *Line12 = nullptr, *Line13 = nullptr,
            *Line14 = nullptr, *Line15 = nullptr, *Line16 = nullptr;
    QWidget *Line17 = nullptr, *Line18 = nullptr, *Line19 = nullptr, *Line20 = nullptr, *Line21 = nullptr,
            *Line22 = nullptr, *Line23 = nullptr, *Line24 = nullptr;
    QWidget *Line25 = nullptr, *Line26 = nullptr, *Line27 = nullptr, *Line28 = nullptr, *Line29 = nullptr,
            *Line30 = nullptr, *Line31 = nullptr, *Line32 = nullptr;
    QWidget *Line33 = nullptr, *Line34 = nullptr, *Line35 = nullptr, *Line36 = nullptr, *Line37 = nullptr,
            *Line38 = nullptr;
    QTimer* Timer1 = nullptr;  // 1111 ms: battery gauge
    QTimer* Timer2 = nullptr;  // 3000 ms, stopped: end of the touch-lock pause

    // How far above and below its box a touch still reaches a value field.
    static constexpr int kFieldTouchMargin = 10;
    // The value field a touch at `pos` (layout coordinates) on the bare form reaches, or nullptr.
    ValueField* fieldNear(QPoint pos) const;

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void bindMembers();
    template <class T>
    T* take(const char* name);
    QWidget* makeControl(const layout::Place& place);
    // The form's control named `name`, or nullptr (a dialog's control); looked up once, then remembered.
    QWidget* boundControl(const char* name);
    void rescale();
    void paintHeldPass();

    QWidget* canvas_ = nullptr;
    QGraphicsView* view_ = nullptr;
    // Scaled: the modulation meter, drawn through a surface of its own above the canvas.
    QWidget* meter_ = nullptr;
    double scale_ = 1.0;
    Battery* battery_ = nullptr;
    std::map<std::string, QPointer<QWidget>, std::less<>> bound_;
    // What the refresher asked to repaint since the last paint pass: the controls and their area (canvas
    // coordinates).
    std::vector<QWidget*> refresherAsked_;
    QRegion refresherArea_;
    PaintPacer pacer_;
    QTimer* heldPass_ = nullptr;  // delivers a paint pass the pacer held back
};

}  // namespace kv
