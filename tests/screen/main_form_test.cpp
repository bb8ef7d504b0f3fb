#include "screen/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>

#include "platform/battery.h"
#include "state/main_screen_model.h"
#include "state/refresher.h"
#include "support/paint_count.h"

namespace kv {
namespace {

TEST(MainForm, ControlByTagHoldsTheRefreshableControls) {
    TFMain form;
    form.fillControlByTag();
    const std::map<int, QWidget*> expected = {
        {0, form.EFreq1},   {1, form.EDemod},  {2, form.EBW},       {3, form.EShift},  {4, form.ENotchW},
        {5, form.ENotchP},  {6, form.EAGCL},   {7, form.EThresh},   {8, form.EDNR},    {9, form.EReso},
        {10, form.ELTop},   {11, form.ESpan},  {12, form.ERefresh}, {13, form.ETime},  {14, form.ESigB},
        {15, form.ESpecB},  {16, form.EGridB}, {17, form.ENBP},     {18, form.ENBD},   {22, form.EHold},
        {23, form.EAttack}, {24, form.EFreq2}, {30, form.EResoD},   {31, form.ELBot},  {32, form.EStepsRX},
        {33, form.Panel4},  {34, form.Panel5}, {35, form.Panel6},   {36, form.Panel7}, {37, form.S_Pitch}};
    for (int tag = 0; tag < kControlByTagSize; ++tag) {
        SCOPED_TRACE(tag);
        const auto it = expected.find(tag);
        if (it == expected.end()) {
            EXPECT_EQ(form.ControlByTag[size_t(tag)], nullptr);  // 19, 20, 21, 25..29
        } else {
            ASSERT_NE(it->second, nullptr);
            EXPECT_EQ(form.ControlByTag[size_t(tag)], it->second);
            EXPECT_EQ(it->second->property("Tag").toInt(), tag);
        }
    }
    // E_File (Tag 38) is a field too, but not indexed.
    EXPECT_EQ(form.E_File->tag(), 38);
}

TEST(MainForm, MembersAreTheNamedControlsInTheirPlaces) {
    TFMain form;
    const std::vector<std::tuple<QWidget*, const char*, QRect>> controls = {
        {form.EFreq1, "EFreq1", {40, 856, 468, 100}},       {form.Panel2, "Panel2", {80, 38, 1026, 322}},
        {form.Panel3, "Panel3", {80, 366, 1026, 322}},      {form.S_Geber, "S_Geber", {1560, 847, 348, 348}},
        {form.B_Setup, "B_Setup", {1305, 496, 204, 80}},    {form.SBLSP, "SBLSP", {762, 1094, 720, 80}},
        {form.TB_Bright, "TB_Bright", {1844, 56, 19, 380}}, {form.RPegel, "RPegel", {1336, 19, 345, 89}},
        {form.Line38, "Line38", {72, 687, 8, 19}}};
    for (const auto& [w, name, rect] : controls) {
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->objectName(), name);
        EXPECT_EQ(w->geometry(), rect) << name;
        EXPECT_EQ(w->parentWidget(), form.canvas());
    }
    EXPECT_EQ(form.B_Setup->property("Tag").toInt(), 2829);
    EXPECT_EQ(form.B_Setup->font().pixelSize(), 32);
    EXPECT_EQ(form.EFreq1->font().pixelSize(), 72);
    EXPECT_TRUE(form.B_Tune->isCheckable());
    EXPECT_EQ(form.SBKH->maximum(), 255);
    EXPECT_EQ(form.SBLSP->value(), 250);
    EXPECT_EQ(form.SBLSP->singleStep(), 0);  // the first change after start is consumed
    EXPECT_EQ(form.TBWFH->value(), 70);
    EXPECT_EQ(form.TBWFL->value(), 5);
    EXPECT_FALSE(form.Lms->isVisibleTo(form.canvas()));
    EXPECT_FALSE(form.S_Pitch->isEnabled());
}

TEST(MainForm, ReplacingAPlaceholderKeepsPlaceTagAndIndex) {
    TFMain form;
    form.fillControlByTag();
    auto* scale = new QWidget;
    EXPECT_TRUE(form.replaceControl("Panel5", scale));
    EXPECT_EQ(form.Panel5, scale);
    EXPECT_EQ(form.ControlByTag[34], scale);
    EXPECT_EQ(scale->geometry(), QRect(4, 26, 66, 341));
    EXPECT_EQ(scale->property("Tag").toInt(), 34);
    EXPECT_EQ(scale->parentWidget(), form.canvas());
    auto* stray = new QWidget;
    EXPECT_FALSE(form.replaceControl("NoSuchPanel", stray));
    delete stray;
}

TEST(MainForm, ModelChangesReachTheirControls) {
    TFMain form;
    MainScreenModel model;
    uint64_t seen = model.Revision;
    model.LWiFi.setText("87%");
    model.LWiFi.setColor(colour::HotPink);
    model.PBWiFi.setValue(87);
    model.EUndo.setText("12");
    model.B_Stereo.setStaysPressed(true);
    model.B_Stereo.setPressed(true);
    model.RNB.setVisible(true);
    model.SBLSP.EchoMark = true;
    model.SBLSP.setValue(100);
    model.TB_Att.EchoMark = true;
    model.TB_Att.setValue(20);
    form.applyModel(model, seen);
    EXPECT_EQ(seen, model.Revision);
    EXPECT_EQ(form.LWiFi->text(), "87%");
    EXPECT_TRUE(form.LWiFi->styleSheet().contains("#ffff69b4", Qt::CaseInsensitive));
    EXPECT_EQ(form.PBWiFi->value(), 87);
    EXPECT_EQ(form.EUndo->text(), "12");
    EXPECT_TRUE(form.B_Stereo->isChecked());
    EXPECT_TRUE(form.RNB->isVisibleTo(form.canvas()));
    EXPECT_EQ(form.SBLSP->value(), 100);
    EXPECT_EQ(form.SBLSP->singleStep(), 0);
    EXPECT_EQ(form.TB_Att->value(), 20);
    EXPECT_FALSE(form.TB_Att->hasTracking());

    // Only what changed since `seen` is applied: a control changed by hand keeps its text.
    form.LWiFi->setText("by hand");
    model.PBWiFi.setValue(10);
    form.applyModel(model, seen);
    EXPECT_EQ(form.LWiFi->text(), "by hand");
    EXPECT_EQ(form.PBWiFi->value(), 10);
}

TEST(MainForm, NamedStylesReachTheWiFiBarAndTheFields) {
    TFMain form;
    MainScreenModel model;
    uint64_t seen = model.Revision;
    // The setup report switches PBWiFi between the audio fill look and the link quality look.
    model.PBWiFi.setStyle("ProgressBar1Style1");
    form.applyModel(model, seen);
    EXPECT_EQ(form.PBWiFi->property("StyleLookup").toString(), "ProgressBar1Style1");
    EXPECT_TRUE(form.PBWiFi->styleSheet().contains("chunk"));
    model.PBWiFi.setStyle("progressbarstyle");
    form.applyModel(model, seen);
    EXPECT_EQ(form.PBWiFi->property("StyleLookup").toString(), "progressbarstyle");
    EXPECT_TRUE(form.PBWiFi->styleSheet().isEmpty());  // the form's own bar look

    // The selection reports name a value field's style by Tag; other Tags change nothing.
    form.fillControlByTag();
    form.setFieldStyle(tag::EBW, "Edit1Style4");
    EXPECT_EQ(form.EBW->styleName(), "Edit1Style4");
    form.setFieldStyle(tag::EBW, "Edit1Style1");
    EXPECT_EQ(form.EBW->styleName(), "Edit1Style1");
    form.setFieldStyle(-1, "x");
    form.setFieldStyle(kFieldTags + 5, "x");
    form.setFieldStyle(tag::S_Pitch, "x");  // not a value field
    EXPECT_EQ(form.EFreq1->styleName(), "Edit1Style1");
}

// Frames arrive 80 times a second: binding one must not re-style a label whose colour stays, nor paint a
// bar on the spot (it paints with everything else in the next pass), and it still reaches a control that
// took a placeholder's place.
TEST(MainForm, BindingRestylesAndRepaintsOnlyWhatChanged) {
    struct Counter : QObject {
        QEvent::Type type;
        int seen = 0;
        explicit Counter(QEvent::Type t) : type(t) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == type) ++seen;
            return false;
        }
    };
    TFMain form;
    form.show();
    QCoreApplication::processEvents();
    MainScreenModel model;
    uint64_t seen = model.Revision;
    model.LWiFi.setColor(colour::HotPink);
    model.LWiFi.setText("50%");
    model.PBWiFi.setValue(50);
    form.applyModel(model, seen);
    QCoreApplication::processEvents();

    Counter restyles(QEvent::StyleChange), barPaints(QEvent::Paint);
    form.LWiFi->installEventFilter(&restyles);
    form.PBWiFi->installEventFilter(&barPaints);
    model.LWiFi.setText("60%");
    model.PBWiFi.setValue(100);
    form.applyModel(model, seen);
    EXPECT_EQ(form.LWiFi->text(), "60%");
    EXPECT_EQ(restyles.seen, 0);
    EXPECT_EQ(barPaints.seen, 0);
    QCoreApplication::processEvents();
    EXPECT_GE(barPaints.seen, 1);
    EXPECT_EQ(form.PBWiFi->value(), 100);

    model.LWiFi.setColor(colour::Lime);
    form.applyModel(model, seen);
    EXPECT_TRUE(form.LWiFi->styleSheet().contains("#ff00ff00", Qt::CaseInsensitive));

    model.RNB.setVisible(true);
    form.applyModel(model, seen);
    auto* noiseBlanker = new QWidget;
    ASSERT_TRUE(form.replaceControl("RNB", noiseBlanker));
    ASSERT_TRUE(noiseBlanker->isVisibleTo(form.canvas()));
    model.RNB.setVisible(false);
    form.applyModel(model, seen);
    EXPECT_FALSE(noiseBlanker->isVisibleTo(form.canvas()));
}

TEST(MainForm, LevelMeterPointer) {
    // Truncation toward zero: -1203 / 5 is -240.
    for (auto [marker, x] :
         std::vector<std::pair<int, int>>{{-1200, 54}, {0, 294}, {-1203, 54}, {-4, 294}, {9, 295}}) {
        EXPECT_EQ(levelPointerX(marker), x) << marker;
    }
    QImage image(345, 89, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintLevelMeter(painter, image.rect(), Qt::black, -1200);
    painter.end();
    EXPECT_GT(qGray(image.pixel(54, 44)), 100);                      // the pointer
    EXPECT_EQ(qGray(image.pixel(100, 44)), 0);                       // black meter elsewhere
    EXPECT_EQ(image.pixel(0, 44), QColor(0x00, 0xFF, 0xFF).rgba());  // aqua frame
}

// A key that stays pressed changes its look only when the device reports it, never by the press itself.
TEST(MainForm, PressingAToggleKeyLeavesItsStateToTheDevice) {
    TFMain form;
    for (bool reported : {false, true}) {
        form.B_Stereo->setChecked(reported);
        bool checkedWhenHeard = !reported;
        auto c = QObject::connect(form.B_Stereo, &QPushButton::clicked,
                                  [&] { checkedWhenHeard = form.B_Stereo->isChecked(); });
        form.B_Stereo->click();
        QObject::disconnect(c);
        EXPECT_EQ(form.B_Stereo->isChecked(), reported);
        EXPECT_EQ(checkedWhenHeard, reported);
    }
}

// Where a field's text lands: value fields read from the right edge (4 pixels in from the cleared
// rectangle), the demodulator centred, E_File from the left; a selected field is filled with its colour.
TEST(MainForm, ValueFieldsPaintTheirTextWhereTheRefresherPutsIt) {
    TFMain form;
    auto inkColumns = [](ValueField* f, QColor ink) {
        const QImage img = f->grab().toImage();
        int first = img.width(), last = -1;
        for (int x = 0; x < img.width(); ++x) {
            for (int y = 4; y < img.height() - 4; ++y) {
                const QColor c = img.pixelColor(x, y);
                if (qAbs(c.red() - ink.red()) + qAbs(c.green() - ink.green()) + qAbs(c.blue() - ink.blue()) <
                    60) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        return std::pair{first, last};
    };
    const QColor ink(0xFF, 0xFF, 0x00);
    struct Case {
        ValueField* field;
        bool centred;
        const char* where;
    };
    for (const Case& c : {Case{form.EBW, false, "right"}, Case{form.EDemod, true, "centre"},
                          Case{form.E_File, false, "left"}}) {
        SCOPED_TRACE(c.where);
        c.field->setCentred(c.centred);
        c.field->setColours(ink, Qt::transparent);
        c.field->setText("III");
        const auto [first, last] = inkColumns(c.field, ink);
        ASSERT_LE(first, last);
        const int w = c.field->width();
        if (std::string(c.where) == "right") {
            EXPECT_LE(last, w - 6);
            EXPECT_GT(last, w - 16);
        } else if (std::string(c.where) == "centre") {
            EXPECT_NEAR((first + last) / 2.0, w / 2.0, 6);
        } else {
            EXPECT_LT(first, 12);
        }
    }
    // Selected: the cleared rectangle is filled with the text colour and the text drawn black on it.
    form.EFreq1->setColours(Qt::black, QColor(0x98, 0xFB, 0x98));
    form.EFreq1->setText("1");
    const QImage img = form.EFreq1->grab().toImage();
    EXPECT_EQ(img.pixelColor(10, 50), QColor(0x98, 0xFB, 0x98));
}

TEST(MainForm, FieldTouchTargetsReachTenPixelsAboveAndBelow) {
    TFMain form;
    int touches = 0;
    QObject::connect(form.EBW, &ValueField::touched, [&] { ++touches; });
    const QRect box = form.EBW->geometry();  // 166,994, 166 x 64
    struct Case {
        QPoint at;
        int touches;
    };
    const std::vector<Case> cases = {
        {{box.center().x(), box.top() - 10}, 1},     // just inside the margin above
        {{box.center().x(), box.bottom() + 10}, 1},  // ... and below
        {{box.center().x(), box.top() - 11}, 0},     // beyond it
        {{box.left() - 1, box.center().y()}, 0},     // no margin at the sides
    };
    for (const auto& c : cases) {
        touches = 0;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(c.at), form.canvas()->mapToGlobal(QPointF(c.at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.canvas(), &press);
        EXPECT_EQ(touches, c.touches) << c.at.x() << "," << c.at.y();
    }
    // The unit label under the field takes no touch of its own: it reaches the field through the form.
    auto* unit = form.canvas()->findChild<QLabel*>("UnitEBW");
    ASSERT_NE(unit, nullptr);
    touches = 0;
    const QPointF local(unit->width() / 2.0, 5);
    QMouseEvent press(QEvent::MouseButtonPress, local, unit->mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(unit, &press);
    EXPECT_EQ(touches, 1);
}

// Scaled, the layout is rendered through one surface and fields are repainted whenever anything near
// them changes; if each such paint asked the refresher for a redraw, every redraw would ask for the next.
TEST(MainForm, ExposureMarksDoNotFeedBackWhenScaled) {
    for (bool scaled : {false, true}) {
        SCOPED_TRACE(scaled);
        TFMain form;
        std::vector<int> painted;
        form.onFieldPainted = [&](int tag) { painted.push_back(tag); };
        if (scaled) {
            form.showAs(TFMain::Display::Windowed);
            form.resize(960, 600);
            QApplication::processEvents();
        }
        painted.clear();
        for (int i = 0; i < 3; ++i) form.EBW->grab();  // three paints of the field
        const auto count = std::count(painted.begin(), painted.end(), 2);
        if (scaled) {
            EXPECT_LE(count, 1);  // only its first paint counts (normally the one at show)
        } else {
            EXPECT_EQ(count, 3);
        }
        EXPECT_EQ(form.paintCounts(form.EBW), !scaled);
    }
}

// The time labels beside the waterfall (Panel7) and the frequency labels below it (Panel4) overlap by a
// few pixels, and both are translucent: the toolkit repaints the corner of one whenever the other is
// repainted. When that corner paint counted as an exposure, each redraw the refresher asked for made it
// redraw the other strip, without end (on an X display about 1,500 flushes a second of each strip).
TEST(MainForm, OverlappingStripsDoNotRepaintEachOtherThroughTheRefresher) {
    TFMain form;
    form.fillControlByTag();
    ASSERT_TRUE(form.Panel7->geometry().intersects(form.Panel4->geometry()));
    TReceiverState state;
    MainScreenModel model;
    std::atomic<bool> closing{false};
    Refresher::Hooks hooks;
    hooks.repaint = [&](int tag) {
        if (QWidget* w = form.ControlByTag[size_t(tag)]) form.repaintForRefresher(w);
    };
    Refresher refresher(state, model, closing, NumberFormat(), hooks);
    bool woken = false;
    std::map<int, int> paints;
    form.onFieldPainted = [&](int tag) {
        ++paints[tag];
        if (refresher.fieldPainted(tag)) woken = true;
    };
    form.resize(layout::kFormWidth, layout::kFormHeight);
    form.show();
    // What the first paint marked is drawn once, as the display thread would have it.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    refresher.run();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();

    // A report marks the time labels only (a new waterfall speed).
    paints.clear();
    woken = false;
    model.mark(tag::Panel7, 1);
    refresher.run();
    int runs = 0;
    for (int i = 0; i < 200; ++i) {
        QApplication::processEvents();
        if (woken) {
            woken = false;
            ++runs;
            refresher.run();
        }
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(paints[tag::Panel4], 0);
    EXPECT_EQ(model.Marks[tag::Panel4], 0);
    EXPECT_EQ(model.Marks[tag::Panel7], 0);

    // A paint of the strip outside what the refresher asked for is still an exposure.
    form.Panel4->repaint();
    EXPECT_TRUE(woken);
    EXPECT_EQ(model.Marks[tag::Panel4], 2);
}

class FakeBattery : public Battery {
  public:
    BatteryStatus status;
    BatteryStatus read() const override { return status; }
};

TEST(MainForm, BatteryGauge) {
    TFMain form;
    FakeBattery battery;
    form.setBattery(&battery);
    struct Case {
        BatteryStatus status;
        const char* text;
        const char* colour;
        int bar;
    };
    const std::vector<Case> cases = {
        {{true, true, 80}, "80%", "#ff00ff00", 80},
        {{true, false, 15}, "15%", "#ffff0000", 15},
        {{true, false, 255}, "255%", "#ffff0000", 100},  // no percentage from the system
        {{false, false, 255}, "n/a", "#ff00ffff", 100},  // bar left as it was
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        battery.status = c.status;
        form.updateBatteryGauge();
        EXPECT_EQ(form.LBatt->text(), c.text);
        EXPECT_TRUE(form.LBatt->styleSheet().contains(c.colour, Qt::CaseInsensitive))
            << form.LBatt->styleSheet().toStdString();
        EXPECT_EQ(form.PBat->value(), c.bar);
    }
}

// Scaled, the view fills black only where no control paints every pixel of its own: under such a control
// (the spectrum panel) it leaves out the device pixels wholly inside it. No pixel may stay unpainted,
// at any scale, also at the control's edges where it covers parts of pixels.
TEST(MainForm, ScaledViewLeavesNoPixelUnpainted) {
    struct Solid : QWidget {
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
    };
    for (const QSize window : {QSize(960, 600), QSize(1000, 625), QSize(1537, 961)}) {
        SCOPED_TRACE(window.width());
        TFMain form;
        auto* solid = new Solid;
        solid->setAttribute(Qt::WA_OpaquePaintEvent);
        ASSERT_TRUE(form.replaceControl("Panel2", solid));
        form.showAs(TFMain::Display::Windowed);
        form.resize(window);
        QApplication::processEvents();
        auto* view = form.findChild<QGraphicsView*>("View");
        ASSERT_NE(view, nullptr);
        QImage shown(view->viewport()->size(), QImage::Format_RGB32);
        shown.fill(Qt::magenta);  // whatever was there before
        {
            QPainter p(&shown);
            view->render(&p, QRectF(shown.rect()), view->viewport()->rect());
        }
        const QRect panel = view->mapFromScene(QRectF(solid->geometry())).boundingRect();
        int red = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                ASSERT_NE(shown.pixel(x, y), QColor(Qt::magenta).rgb()) << x << "," << y;
                if (panel.contains(x, y) && shown.pixel(x, y) == QColor(Qt::red).rgb()) ++red;
            }
        }
        EXPECT_GT(red, panel.width() * panel.height() * 9 / 10);
    }
}

// What a scaled paint is split into: rectangles that lie close together are joined, far ones stay apart.
TEST(MainForm, ExposureGroupsKeepFarPartsApart) {
    const QRect spectrumRows(64, 40, 820, 200), meter(1156, 178, 80, 36), near(890, 100, 10, 10);
    struct Case {
        const char* what;
        QRegion region;
        std::vector<QRect> groups;
    };
    const std::vector<Case> cases = {
        {"nothing", QRegion(), {}},
        {"one rectangle", QRegion(spectrumRows), {spectrumRows}},
        // The region cuts the spectrum's rows into bands beside the meter: they join again.
        {"spectrum and meter", QRegion(spectrumRows) + meter, {spectrumRows, meter}},
        {"a small part close by", QRegion(spectrumRows) + near, {spectrumRows | near}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QRect> groups = exposureGroups(c.region);
        const auto order = [](const QRect& a, const QRect& b) { return a.x() < b.x(); };
        std::sort(groups.begin(), groups.end(), order);
        std::vector<QRect> expected = c.groups;
        std::sort(expected.begin(), expected.end(), order);
        EXPECT_EQ(groups, expected);
    }
    // Many scattered parts: one group, the bounding rectangle, still covering everything.
    QRegion scattered;
    for (int i = 0; i < 100; ++i) scattered += QRect(i * 17 % 1500, i * 31 % 900, 3, 3);
    const std::vector<QRect> groups = exposureGroups(scattered);
    QRegion covered;
    for (const QRect& g : groups) covered += g;
    EXPECT_TRUE((scattered - covered).isEmpty());
}

TEST(PaintPacer, HoldsAPassToTheRestOfTheFrame) {
    using namespace std::chrono_literals;
    using Clock = PaintPacer::Clock;
    const Clock::time_point t0 = Clock::now();
    struct Case {
        const char* what;
        Clock::duration frame;
        bool paintedBefore;
        Clock::duration at;  // after the last pass began
        Clock::duration wait;
    };
    const std::vector<Case> cases = {
        {"no pacing", 0ms, true, 1ms, 0ms},
        {"first pass", 20ms, false, 0ms, 0ms},
        {"within the frame", 20ms, true, 5ms, 15ms},
        {"at once", 20ms, true, 0ms, 20ms},
        {"frame over", 20ms, true, 20ms, 0ms},
        {"long after", 20ms, true, 1s, 0ms},
        {"clock before the last pass", 20ms, true, -3ms, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaintPacer pacer(c.frame);
        if (c.paintedBefore) pacer.painted(t0);
        EXPECT_EQ(pacer.wait(t0 + c.at), c.wait);
    }
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    EXPECT_NEAR(ms(PaintPacer::frameOf(60)), 16.667, 0.001);
    EXPECT_NEAR(ms(PaintPacer::frameOf(75)), 13.333, 0.001);
    for (double unknown : {0.0, -1.0, std::nan("")})
        EXPECT_EQ(PaintPacer::frameOf(unknown), PaintPacer::frameOf(60));
}

// Shown, the form paints at most once a frame of the screen; what changes faster is painted in the next
// pass, and the last change always reaches the screen.
TEST(MainForm, PaintsAtMostOnceAFrameAndShowsTheLastChange) {
    using namespace std::chrono_literals;
    for (bool scaled : {false, true}) {
        SCOPED_TRACE(scaled);
        TFMain form;
        form.showAs(scaled ? TFMain::Display::Windowed : TFMain::Display::FullScreen);
        EXPECT_GT(form.paintFrame(), 0ms);  // taken from the screen
        form.setPaintFrame(40ms);
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        struct PaintLog : QObject {
            QLabel* label = nullptr;
            std::vector<QString> texts;  // what the label showed at each of its paints
            bool eventFilter(QObject* o, QEvent* e) override {
                if (o == label && e->type() == QEvent::Paint) texts.push_back(label->text());
                return false;
            }
        } log;
        log.label = form.LUTC;
        form.LUTC->installEventFilter(&log);
        QElapsedTimer t;
        t.start();
        constexpr int kChanges = 30;
        for (int i = 1; i <= kChanges; ++i) {
            form.LUTC->setText(QString::number(i));
            QElapsedTimer step;
            step.start();
            while (step.elapsed() < 4) QApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        const qint64 changing = t.elapsed();
        while (t.elapsed() < changing + 200) QApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(log.texts.empty());
        EXPECT_EQ(log.texts.back(), QString::number(kChanges));
        EXPECT_LE(int(log.texts.size()), int(changing / 40) + 2) << changing << " ms";
    }
}

// Scaled, a panel's repaint goes to the view as the device pixels it touches: what the window then shows
// is what a repaint of everything shows, and the tick marks beside the panel are not painted again.
TEST(MainForm, ScaledPanelRepaintsShowWhatAFullRepaintShowsAndSpareTheirNeighbours) {
    struct Striped : QWidget {
        using QWidget::QWidget;
        QColor colour = Qt::darkGreen;
        QRect part;  // painted in `colour`, the rest dark blue
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.fillRect(rect(), Qt::darkBlue);
            p.fillRect(part, colour);
        }
    };
    TFMain form;
    auto* panel = new Striped;
    panel->setAttribute(Qt::WA_OpaquePaintEvent);
    ASSERT_TRUE(form.replaceControl("Panel2", panel));
    form.showAs(TFMain::Display::Windowed);
    form.resize(1536, 960);  // the view's own margin leaves the scaled panel's edges inside device pixels
    form.setPaintFrame(std::chrono::milliseconds(0));  // each repaint in a pass of its own
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    auto* view = form.findChild<QGraphicsView*>("View");
    ASSERT_NE(view, nullptr);
    test::PaintCount ticks;
    QWidget* tick = form.canvas()->findChild<QWidget*>("Line23", Qt::FindDirectChildrenOnly);
    ASSERT_NE(tick, nullptr);  // beside the panel's left edge, level with its rows 81 .. 99
    tick->installEventFilter(&ticks);
    const auto shown = [&] {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        return form.screen()->grabWindow(form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // A part that reaches the panel's left column shares device pixels with the tick marks: they are
    // painted again then, and only then.
    const QColor colours[] = {Qt::red, Qt::yellow, Qt::cyan, Qt::magenta, Qt::green};
    const QRect parts[] = {QRect(1, 70, 1024, 60), QRect(300, 100, 7, 3), QRect(0, 0, 1026, 322),
                           QRect(1, 200, 1, 1), QRect(1, 81, 1, 19)};
    for (size_t i = 0; i < std::size(parts); ++i) {
        SCOPED_TRACE(i);
        const QRect changed = panel->part | parts[i];
        panel->part = parts[i];
        panel->colour = colours[i];
        const int before = ticks.paints;
        form.repaintControl(panel, changed);
        const QImage routed = shown();
        if (changed.left() > 0) {
            EXPECT_EQ(ticks.paints, before) << "a tick mark was painted with the panel";
        }
        view->viewport()->repaint();
        const QImage full = shown();
        ASSERT_EQ(routed.size(), full.size());
        int differ = 0;
        QRect where;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (routed.pixel(x, y) != full.pixel(x, y)) {
                    ++differ;
                    where |= QRect(x, y, 1, 1);
                }
        ASSERT_EQ(differ, 0) << "differ in " << where.x() << "," << where.y() << " " << where.width() << "x"
                             << where.height();
    }
    EXPECT_GT(ticks.paints, 0);  // the full repaints painted it
}

// Scaled, the modulation meter is drawn through a surface of its own; it stays a control of the layout:
// the model reaches it, it is among the layout's controls and in the picture of the layout.
TEST(MainForm, ScaledMeterStaysAControlOfTheLayout) {
    TFMain form;
    form.showAs(TFMain::Display::Windowed);
    form.resize(960, 600);
    QApplication::processEvents();
    EXPECT_NE(form.LMod->parentWidget(), form.canvas());  // drawn apart

    MainScreenModel model;
    uint64_t seen = model.Revision;
    model.LMod.setText("42%");
    model.PBMod.setValue(42);
    form.applyModel(model, seen);
    EXPECT_EQ(form.LMod->text(), "42%");
    EXPECT_EQ(form.PBMod->value(), 42);
    const std::vector<QWidget*> controls = form.layoutControls();
    for (QWidget* w : {static_cast<QWidget*>(form.LMod), static_cast<QWidget*>(form.PBMod),
                       static_cast<QWidget*>(form.B_Setup)}) {
        EXPECT_NE(std::find(controls.begin(), controls.end(), w), controls.end())
            << w->objectName().toStdString();
    }

    // The picture of the layout shows the meter as the unscaled form does.
    TFMain plain;
    uint64_t plainSeen = 0;
    plain.applyModel(model, plainSeen);
    QApplication::processEvents();
    const QImage picture = form.picture().convertToFormat(QImage::Format_RGB888);
    const QImage expected = plain.picture().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(picture.size(), QSize(1920, 1200));
    const QRect meter = plain.LMod->geometry() | plain.PBMod->geometry();
    int differing = 0;
    for (int y = meter.top(); y <= meter.bottom(); ++y)
        for (int x = meter.left(); x <= meter.right(); ++x)
            differing += picture.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST(MainForm, ScaledWindowMapsTouchesOntoTheLayout) {
    TFMain form;
    form.showAs(TFMain::Display::Windowed);
    form.resize(960, 600);  // half size
    QApplication::processEvents();
    EXPECT_NEAR(form.layoutScale(), 0.5, 1e-9);
    auto* view = form.findChild<QGraphicsView*>("View");
    ASSERT_NE(view, nullptr);

    int clicks = 0;
    QObject::connect(form.B_Setup, &QPushButton::clicked, [&] { ++clicks; });
    const QPoint layoutPoint = form.B_Setup->geometry().center();
    const QPoint viewPoint = view->mapFromScene(QPointF(layoutPoint));
    EXPECT_NEAR(viewPoint.x(), layoutPoint.x() / 2.0, 2);
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, viewPoint, view->viewport()->mapToGlobal(viewPoint), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
    EXPECT_EQ(clicks, 1);
    // The picture of the screen keeps the full layout size whatever the window.
    EXPECT_EQ(form.canvas()->grab().size(), QSize(1920, 1200));
}

}  // namespace
}  // namespace kv
