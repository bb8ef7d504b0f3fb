#include "screen/main_form.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "link/style_names.h"
#include "platform/battery.h"
#include "state/main_screen_model.h"

namespace kv {

using layout::Kind;
using layout::Place;

namespace {

constexpr int kBatteryTickMs = 1111;
constexpr int kTouchLockPauseMs = 3000;

// The named styles of the form: "Button1Style1" for keys, and the looks of sliders and bars.
constexpr const char* kCanvasStyle =
    "QWidget#Canvas { background: black; }"
    "QPushButton { color: white; border: 2px solid #7A7A7A; border-radius: 8px;"
    "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5A5A5A, stop:1 #262626); }"
    "QPushButton:pressed, QPushButton:checked { border-color: #00BFFF;"
    "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1E5A8C, stop:1 #0A2A46); }"
    "QPushButton:disabled { color: #808080; }"
    "QScrollBar:horizontal { background: #202020; border: 1px solid #606060; height: 80px; margin: 0; }"
    "QScrollBar::handle:horizontal { background: #B0B0B0; border-radius: 6px; min-width: 40px; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
    "QSlider::groove:vertical { background: #404040; width: 6px; border-radius: 3px; }"
    "QSlider::handle:vertical { background: #D0D0D0; height: 24px; margin: 0 -8px; border-radius: 4px; }"
    "QProgressBar { background: #202020; border: 1px solid #606060; }"
    "QProgressBar::chunk { background: #00C000; }";

QString colourStyle(QColor c) {
    return QStringLiteral("color: %1; background: transparent;").arg(c.name(QColor::HexArgb));
}

// A label's colour lives in its style sheet; setting a sheet re-polishes the label, so only a new colour
// sets one.
void setLabelColour(QLabel* label, QColor c) {
    QString style = colourStyle(c);
    if (label->styleSheet() != style) label->setStyleSheet(style);
}

// A progress bar repaints at once, inside setValue, whenever its value moves far enough; at 80 frames a
// second that is a paint and a flush of its own per frame. Held back, the new value is painted with
// everything else in the next paint pass.
// The named looks of a bar: ProgressBar1Style1 while PBWiFi shows how full the audio ring is, the form's
// own look (ProgressBarStyle) while it shows the link quality. An empty name leaves the bar as it is.
void setBarStyle(QProgressBar* bar, const QString& style) {
    if (style.isEmpty() || bar->property("StyleLookup").toString() == style) return;
    bar->setProperty("StyleLookup", style);
    bar->setStyleSheet(style == QLatin1String(style::ProgressBar1Style1)
                           ? QStringLiteral("QProgressBar::chunk { background: #FFA500; }")
                           : QString());
}

void setBarValue(QProgressBar* bar, int value) {
    if (bar->value() == value) return;
    const bool enabled = bar->updatesEnabled();
    bar->setUpdatesEnabled(false);
    bar->setValue(value);
    bar->setUpdatesEnabled(enabled);
    bar->update();
}

QFont pixelFont(int px, bool bold = false) {
    QFont f;
    f.setPixelSize(px > 0 ? px : 20);
    f.setBold(bold);
    return f;
}

Qt::Alignment alignmentOf(layout::Align a) {
    switch (a) {
        case layout::Align::Centre:
            return Qt::AlignCenter;
        case layout::Align::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Key captions that wrap are shown on two lines; the caption itself keeps its single-line text.
QString keyFace(const Place& p) {
    QString caption = QString::fromUtf8(p.text);
    if (p.flags & layout::kWordWrap) caption.replace(' ', '\n');
    return caption;
}

// Rectangles further apart than this (in the area their bounding rectangle adds) are painted apart.
constexpr qint64 kJoinSlack = 64 * 64;
// Beyond this many rectangles an exposed region is painted at once.
constexpr int kMaxExposureRects = 64;
// Scaled, these controls are drawn through a surface of their own (see showAs).
constexpr const char* kMeterControls[] = {"LMod", "PBMod"};

qint64 area(const QRect& r) { return qint64(r.width()) * r.height(); }

// The layout's own view: scales the 1920 x 1200 scene uniformly into whatever size it is given.
class ScaledView : public QGraphicsView {
  public:
    ScaledView(QGraphicsScene* scene, QGraphicsProxyWidget* canvas, QWidget* parent)
        : QGraphicsView(scene, parent), canvas_(canvas) {}
    // Repaints the device pixels that `formRect` (the form's coordinates) touches, and no margin around
    // them.
    void repaintForm(const QRect& formRect) {
        if (!canvas_) return;
        const QTransform toDevice = canvas_->sceneTransform() * viewportTransform();
        viewport()->update(toDevice.mapRect(QRectF(formRect)).toAlignedRect() & viewport()->rect());
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QGraphicsView::resizeEvent(event);
        fitInView(sceneRect(), Qt::KeepAspectRatio);
    }
    // Each group of what is exposed is painted on its own (exposureGroups): the view hands every surface
    // the bounding rectangle of the exposed region.
    void paintEvent(QPaintEvent* event) override {
        const QRegion& region = event->region();
        const std::vector<QRect> groups = exposureGroups(region);
        if (groups.size() <= 1) {
            QGraphicsView::paintEvent(event);
            return;
        }
        for (const QRect& g : groups) {
            QPaintEvent part(region & g);
            QGraphicsView::paintEvent(&part);
        }
    }
    // Black under everything, filled in bands of whole pixel rows: the raster engine hands a fill taller
    // than about a hundred rows to its thread pool, and at 80 lines a second the hand-over costs more
    // than the fill itself. Controls that paint every pixel of their own (the spectrum and waterfall
    // panels) need no black under them: the device pixels wholly inside one are left out, its edge pixels,
    // which it may leave, are filled.
    void drawBackground(QPainter* painter, const QRectF& rect) override {
        constexpr int kBandRows = 64;
        const QTransform toDevice = painter->transform();
        QRegion fill(toDevice.mapRect(rect).toAlignedRect());
        if (QWidget* form = canvas_ ? canvas_->widget() : nullptr) {
            const QTransform formToDevice = canvas_->sceneTransform() * toDevice;
            for (QObject* child : form->children()) {
                auto* w = qobject_cast<QWidget*>(child);
                if (!w || !w->testAttribute(Qt::WA_OpaquePaintEvent) || !w->isVisibleTo(form)) continue;
                const QRectF d = formToDevice.mapRect(QRectF(w->geometry()));
                const QPoint from(int(std::ceil(d.left())), int(std::ceil(d.top())));
                const QPoint to(int(std::floor(d.right())), int(std::floor(d.bottom())));
                if (to.x() > from.x() && to.y() > from.y())
                    fill -= QRect(from, QPoint(to.x() - 1, to.y() - 1));
            }
        }
        painter->save();
        painter->resetTransform();
        painter->setRenderHint(QPainter::Antialiasing, false);
        for (const QRect& part : fill) {
            for (int y = part.top(); y <= part.bottom(); y += kBandRows) {
                const int rows = std::min(kBandRows, part.bottom() + 1 - y);
                painter->fillRect(QRect(part.left(), y, part.width(), rows), Qt::black);
            }
        }
        painter->restore();
    }

  private:
    QPointer<QGraphicsProxyWidget> canvas_;
};

}  // namespace

std::vector<QRect> exposureGroups(const QRegion& region) {
    if (region.isEmpty()) return {};
    if (region.rectCount() > kMaxExposureRects) return {region.boundingRect()};
    std::vector<QRect> groups(region.begin(), region.end());
    // Joins pairs until no pair lies close enough; a join can bring its result close to another group.
    for (bool joined = true; joined && groups.size() > 1;) {
        joined = false;
        for (size_t i = 0; i < groups.size() && !joined; ++i) {
            for (size_t j = i + 1; j < groups.size(); ++j) {
                const QRect both = groups[i] | groups[j];
                if (area(both) <= area(groups[i]) + area(groups[j]) + kJoinSlack) {
                    groups[i] = both;
                    groups.erase(groups.begin() + std::ptrdiff_t(j));
                    joined = true;
                    break;
                }
            }
        }
    }
    return groups;
}

PaintPacer::Clock::duration PaintPacer::wait(Clock::time_point now) const {
    if (frame_ <= Clock::duration::zero() || last_ == Clock::time_point{}) return Clock::duration::zero();
    const Clock::duration since = now - last_;
    return since >= frame_ || since < Clock::duration::zero() ? Clock::duration::zero() : frame_ - since;
}

PaintPacer::Clock::duration PaintPacer::frameOf(double hz) {
    if (!(hz >= 1.0)) hz = 60.0;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
}

TFMain::TFMain(QWidget* parent) : QWidget(parent) {
    setObjectName("FMain");
    setWindowTitle("kVestra");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    canvas_ = new QWidget(this);
    canvas_->setObjectName("Canvas");
    canvas_->setFixedSize(layout::kFormWidth, layout::kFormHeight);
    canvas_->setAttribute(Qt::WA_StyledBackground);
    canvas_->setStyleSheet(kCanvasStyle);
    buildControls();
    bindMembers();
    canvas_->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kBatteryTickMs);
    connect(Timer1, &QTimer::timeout, this, &TFMain::updateBatteryGauge);
    Timer1->start();
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(kTouchLockPauseMs);

    heldPass_ = new QTimer(this);
    heldPass_->setSingleShot(true);
    heldPass_->setTimerType(Qt::PreciseTimer);
    connect(heldPass_, &QTimer::timeout, this, &TFMain::paintHeldPass);
}

TFMain::~TFMain() = default;

QWidget* TFMain::makeControl(const Place& p) {
    QWidget* w = nullptr;
    switch (p.kind) {
        case Kind::Field: {
            auto* f = new ValueField(p, canvas_);
            connect(f, &ValueField::painted, this, [this, f](const QRegion& region) {
                if (onFieldPainted && f->tag() >= 0 && f->tag() < kControlByTagSize &&
                    paintCounts(f, region)) {
                    onFieldPainted(f->tag());
                }
            });
            w = f;
            break;
        }
        case Kind::Key: {
            auto* b = new QPushButton(keyFace(p), canvas_);
            b->setFont(pixelFont(p.fontPx, p.flags & layout::kBold));
            if (p.colour)
                b->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(argb(p.colour).name()));
            b->setCheckable(p.flags & layout::kStaysPressed);
            b->setFocusPolicy(Qt::NoFocus);
            // The device decides whether a key stays pressed: a press only sends, so the toolkit's own
            // toggle is undone before anyone hears of the click; the report sets the state.
            connect(b, &QPushButton::clicked, b, [b](bool) {
                if (b->isCheckable()) b->setChecked(!b->isChecked());
            });
            b->setProperty("Caption", QString::fromUtf8(p.text));
            w = b;
            break;
        }
        case Kind::Label: {
            auto* l = new QLabel(QString::fromUtf8(p.text), canvas_);
            l->setFont(pixelFont(p.fontPx, p.flags & layout::kBold));
            l->setStyleSheet(colourStyle(argb(p.colour)));
            l->setAlignment(alignmentOf(p.align));
            l->setWordWrap(p.flags & layout::kWordWrap);
            w = l;
            break;
        }
        case Kind::ScrollBar: {
            auto* s = new QScrollBar(Qt::Horizontal, canvas_);
            s->setRange(p.min, p.max);
            s->setPageStep(45);
            s->setValue(p.value);
            // The design small-change step is 0: the first change notification after start is ignored.
            s->setSingleStep(0);
            s->setFocusPolicy(Qt::NoFocus);
            w = s;
            break;
        }
        case Kind::TrackBar: {
            auto* s = new QSlider(Qt::Vertical, canvas_);
            s->setRange(p.min, p.max);
            s->setValue(p.value);
            s->setFocusPolicy(Qt::NoFocus);
            w = s;
            break;
        }
        case Kind::ProgressBar: {
            auto* b = new QProgressBar(canvas_);
            b->setOrientation(p.h > p.w ? Qt::Vertical : Qt::Horizontal);
            b->setRange(p.min, p.max);
            b->setValue(p.value);
            b->setTextVisible(false);
            w = b;
            break;
        }
        default:
            w = new ShapeWidget(p, canvas_);
            if (p.tag >= 0 && p.tag < kControlByTagSize && p.kind == Kind::Panel) {
                connect(static_cast<ShapeWidget*>(w), &ShapeWidget::painted, this,
                        [this, w, tag = p.tag](const QRegion& region) {
                            if (onFieldPainted && paintCounts(w, region)) onFieldPainted(tag);
                        });
            }
            break;
    }
    w->setObjectName(p.name);
    w->setProperty("Tag", p.tag);
    w->setGeometry(p.x, p.y, p.w, p.h);
    if (p.flags & layout::kNoHit) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (p.flags & layout::kDisabled) w->setEnabled(false);
    if (p.flags & layout::kHidden) w->hide();
    return w;
}

void TFMain::buildControls() {
    for (const Place& p : layout::mainLayout()) makeControl(p);
}

ValueField* TFMain::fieldNear(QPoint pos) const {
    for (QObject* child : canvas_->children()) {
        auto* field = qobject_cast<ValueField*>(child);
        if (!field || field->isHidden() || !field->isEnabled()) continue;
        if (field->geometry().adjusted(0, -kFieldTouchMargin, 0, kFieldTouchMargin).contains(pos))
            return field;
    }
    return nullptr;
}

bool TFMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == meter_ && event->type() == QEvent::Wheel) {
        QApplication::sendEvent(canvas_, event);
        return true;
    }
    // A touch just above or below a value field, on the bare form, counts as a touch on the field.
    if (watched == canvas_ &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (ValueField* field = fieldNear(mouse->position().toPoint())) {
                if (event->type() == QEvent::MouseButtonPress) {
                    emit field->touched();
                } else {
                    emit field->doubleTapped();
                }
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFMain::repaintForRefresher(QWidget* control) {
    if (std::find(refresherAsked_.begin(), refresherAsked_.end(), control) == refresherAsked_.end()) {
        refresherAsked_.push_back(control);
        refresherArea_ += control->geometry();
    }
    control->update();
}

bool TFMain::paintCounts(QWidget* control, const QRegion& region) {
    if (view_) {
        if (control->property("kvPaintedOnce").toBool()) return false;
        control->setProperty("kvPaintedOnce", true);
        return true;
    }
    if (refresherArea_.isEmpty() ||
        std::find(refresherAsked_.begin(), refresherAsked_.end(), control) != refresherAsked_.end())
        return true;
    const QRegion painted = (region.isEmpty() ? QRegion(control->rect()) : region).translated(control->pos());
    return !(painted - refresherArea_).isEmpty();
}

bool TFMain::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) {
        // The toolkit asks for no further pass while this one is pending: held back, it is delivered by
        // heldPass_ with everything asked for until then.
        const auto now = PaintPacer::Clock::now();
        const auto wait = pacer_.wait(now);
        if (wait > PaintPacer::Clock::duration::zero()) {
            if (!heldPass_->isActive())
                heldPass_->start(int(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
            return true;
        }
        pacer_.painted(now);
        heldPass_->stop();  // this pass paints what it held
    }
    const bool handled = QWidget::event(event);
    // The toolkit paints and flushes everything that waits for it within this event: what the refresher
    // asked for has been painted.
    if (event->type() == QEvent::UpdateRequest) {
        refresherAsked_.clear();
        refresherArea_ = QRegion();
    }
    return handled;
}

void TFMain::paintHeldPass() {
    QEvent pass(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(this, &pass);
}

void TFMain::fillControlByTag() {
    ControlByTag.fill(nullptr);
    // Step 3: every value field, indexed by its Tag when that is at most 37 (E_File, Tag 38, is not).
    for (QObject* child : canvas_->children()) {
        auto* field = qobject_cast<ValueField*>(child);
        if (field && field->tag() >= 0 && field->tag() < kControlByTagSize)
            ControlByTag[size_t(field->tag())] = field;
    }
    // Step 4: the grip dot and the four scale panels.
    for (QWidget* w : {S_Pitch, Panel4, Panel5, Panel6, Panel7}) {
        const int tag = w->property("Tag").toInt();
        ControlByTag[size_t(tag)] = w;
    }
}

bool TFMain::replaceControl(const char* name, QWidget* replacement) {
    const Place* p = layout::findPlace(name);
    QWidget* old = canvas_->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (!p || !old || !replacement) return false;
    replacement->setParent(canvas_);
    replacement->setObjectName(p->name);
    replacement->setProperty("Tag", p->tag);
    replacement->setGeometry(p->x, p->y, p->w, p->h);
    replacement->stackUnder(old);
    replacement->setVisible(old->isVisibleTo(canvas_));
    for (QWidget*& slot : ControlByTag) {
        if (slot == old) slot = replacement;
    }
    bound_.clear();
    delete old;
    bindMembers();
    return true;
}

void TFMain::repaintControl(QWidget* control, const QRect& r) {
    if (!control) return;
    auto* view = dynamic_cast<ScaledView*>(view_);
    if (!view || control->parentWidget() != canvas_) {
        control->update(r);
        return;
    }
    if (control->isVisible()) view->repaintForm(r.translated(control->pos()));
}

QWidget* TFMain::boundControl(const char* name) {
    auto it = bound_.find(name);
    if (it == bound_.end()) {
        QWidget* w = nullptr;
        for (QWidget* c : layoutControls()) {
            if (c->objectName() == QLatin1String(name)) {
                w = c;
                break;
            }
        }
        it = bound_.emplace(name, w).first;
    }
    return it->second;
}

void TFMain::applyModel(MainScreenModel& model, uint64_t& seen) {
    // In the order the reports changed them: a control's change handler may read another control (the
    // contrast track bars keep the low one below the high one), so the second of two reports must not be
    // applied before the first.
    std::vector<std::pair<const char*, ControlState*>> changed;
    model.forEachChanged(seen,
                         [&changed](const char* name, ControlState& s) { changed.emplace_back(name, &s); });
    std::sort(changed.begin(), changed.end(),
              [](const auto& a, const auto& b) { return a.second->Revision < b.second->Revision; });
    for (auto& [name, state] : changed) {
        ControlState& s = *state;
        QWidget* w = boundControl(name);
        if (!w) continue;  // a control of a dialog, not of this form
        if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setText(s.Text);
            if (s.Color) setLabelColour(l, argb(s.Color));
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            if (!s.Text.isEmpty()) b->setText(s.Text);
            b->setCheckable(s.StaysPressed || s.Pressed || b->isCheckable());
            b->setChecked(s.Pressed);
        } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
            setBarStyle(bar, s.Style);
            setBarValue(bar, std::clamp(int(s.Value), bar->minimum(), bar->maximum()));
        } else if (auto* sb = qobject_cast<QScrollBar*>(w)) {
            if (sb->value() != int(s.Value)) {
                if (s.EchoMark) sb->setSingleStep(0);  // marker first, then the value
                sb->setValue(int(s.Value));
            }
        } else if (auto* tb = qobject_cast<QSlider*>(w)) {
            if (tb->value() != int(s.Value)) {
                // The marker before the value: the change notification comes from within setValue.
                if (s.EchoMark) tb->setTracking(false);
                tb->setValue(int(s.Value));
            }
        } else if (auto* f = qobject_cast<ValueField*>(w)) {
            if (s.Color) f->setColours(argb(s.Color), f->background());
        } else if (auto* shape = qobject_cast<ShapeWidget*>(w)) {
            if (s.Fill) shape->setFill(argb(s.Fill));
            shape->setRotation(s.Rotation);
            shape->update();
        } else {
            w->update();  // a painter of its own (meter, marker) repaints from the state
        }
        w->setVisible(s.Visible);
        w->setEnabled(s.Enabled);
    }
    seen = model.Revision;
}

void TFMain::setFieldStyle(int tag, const QString& style) {
    if (tag < 0 || tag >= int(ControlByTag.size())) return;
    if (auto* field = qobject_cast<ValueField*>(ControlByTag[size_t(tag)])) field->setStyleName(style);
}

void TFMain::updateBatteryGauge() {
    if (!battery_) return;
    const BatteryStatus b = battery_->read();
    if (!b.present) {
        setLabelColour(LBatt, QColor(0x00, 0xFF, 0xFF));
        LBatt->setText("n/a");
        return;
    }
    setLabelColour(LBatt, b.charging ? QColor(0x00, 0xFF, 0x00) : QColor(0xFF, 0x00, 0x00));
    LBatt->setText(QString::number(b.percent) + "%");
    PBat->setValue(std::clamp(b.percent, PBat->minimum(), PBat->maximum()));
}

void TFMain::showAs(Display display) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize =
        screen ? screen->geometry().size() : QSize(layout::kFormWidth, layout::kFormHeight);
    const bool nativeSize = screenSize == QSize(layout::kFormWidth, layout::kFormHeight);
    if (display == Display::Windowed || !nativeSize) {
        // Scaled: the canvas lives in a scene and the view maps input back onto it.
        auto* scene = new QGraphicsScene(this);
        scene->setSceneRect(0, 0, layout::kFormWidth, layout::kFormHeight);
        scene->setBackgroundBrush(Qt::black);
        canvas_->setParent(nullptr);
        QGraphicsProxyWidget* proxy = scene->addWidget(canvas_);
        // The modulation meter changes up to 30 times a second, the spectrum 80 times. A surface repaints
        // the bounding rectangle of whatever changed in it: through one surface every repaint of both
        // would repaint every control between them. The meter gets a surface of its own, above the canvas.
        QRect meterArea;
        std::vector<QWidget*> meter;
        for (const char* name : kMeterControls) {
            if (auto* w = canvas_->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly)) {
                meter.push_back(w);
                meterArea |= w->geometry();
            }
        }
        if (!meter.empty()) {
            meter_ = new QWidget;
            meter_->setObjectName("Meter");
            meter_->setAttribute(Qt::WA_NoSystemBackground);
            meter_->setAttribute(Qt::WA_TranslucentBackground);
            meter_->setStyleSheet(kCanvasStyle);
            meter_->resize(meterArea.size());
            for (QWidget* w : meter) {
                const bool shown = !w->isHidden();
                const QPoint at = w->pos() - meterArea.topLeft();
                w->setParent(meter_);
                w->move(at);
                w->setVisible(shown);
            }
            QGraphicsProxyWidget* meterProxy = scene->addWidget(meter_);
            meterProxy->setPos(meterArea.topLeft());
            meterProxy->setZValue(1);
            meter_->show();                    // not a window: it is drawn only through its proxy
            meter_->installEventFilter(this);  // the wheel over it reaches the canvas
        }
        view_ = new ScaledView(scene, proxy, this);
        view_->setObjectName("View");
        view_->setFrameShape(QFrame::NoFrame);
        view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view_->setBackgroundBrush(Qt::black);
        view_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                              QPainter::SmoothPixmapTransform);
        // The view fills every exposed part with black before the canvas is drawn over it, so neither
        // the viewport nor the canvas fills its background again: at 80 lines a second each of those
        // fills covers the spectrum and waterfall once more.
        view_->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        canvas_->setAttribute(Qt::WA_OpaquePaintEvent);
        view_->setGeometry(rect());
        view_->show();
    } else {
        canvas_->move(0, 0);
    }
    if (display == Display::Windowed) {
        const QSize start = screen ? (screen->availableGeometry().size() * 0.8) : QSize(1280, 800);
        const double s = std::min(double(start.width()) / layout::kFormWidth,
                                  double(start.height()) / layout::kFormHeight);
        resize(int(layout::kFormWidth * s), int(layout::kFormHeight * s));
        show();
    } else {
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
        showFullScreen();
    }
    pacer_.setFrame(PaintPacer::frameOf(screen ? screen->refreshRate() : 0.0));
    rescale();
}

std::vector<QWidget*> TFMain::layoutControls() const {
    std::vector<QWidget*> all;
    for (QWidget* parent : {canvas_, meter_}) {
        if (!parent) continue;
        for (QWidget* w : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            all.push_back(w);
    }
    return all;
}

QImage TFMain::picture() const {
    // Black first: scaled, the view paints the form's background, not the canvas, and a picture of the
    // canvas alone would keep whatever memory it got where no control paints.
    QImage image(canvas_->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    canvas_->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    if (meter_) {
        const auto* proxy = meter_->graphicsProxyWidget();
        meter_->render(&p, proxy ? proxy->pos().toPoint() : QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return image;
}

void TFMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (view_) view_->setGeometry(rect());
    rescale();
}

void TFMain::rescale() {
    scale_ = std::min(double(width()) / layout::kFormWidth, double(height()) / layout::kFormHeight);
    if (!view_) scale_ = 1.0;
}

}  // namespace kv
