// The DAB and memory pages as the operator meets them: the record each page queues when it becomes the
// active window, the DAB list's window that only the device moves, the wheel over the list, and the
// slideshow picture's placeholder and zoom.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "dialog_fixture.h"

namespace kv::test {
namespace {

using Bytes = std::vector<uint8_t>;

void activate(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
}

TEST(DabAndMemoryPages, ActivationQueuesTheShortSelectionWhateverTheQueueHolds) {
    DialogFixture f;
    f.queueFull = true;
    for (PageForm* form : std::initializer_list<PageForm*>{f.dialogs->F_DAB, f.dialogs->F_Memory}) {
        SCOPED_TRACE(form->objectName().toStdString());
        f.sent.clear();
        activate(*form);
        ASSERT_TRUE(form->isActiveWindow());
        ASSERT_EQ(f.sent.size(), 1u);
        EXPECT_EQ(f.sent[0].bytes, (Bytes{0xC0, 0x00, 0x10}));
        EXPECT_EQ(f.sent[0].policy, LimitPolicy::Always);
        form->hide();
    }
    // Another page does not send it.
    f.sent.clear();
    activate(*f.dialogs->F_WiFi);
    EXPECT_TRUE(f.sent.empty());
    EXPECT_TRUE(f.messages.empty());
}

TEST(DabAndMemoryPages, TheUserCannotLeaveTheListWhereTheDeviceDidNotPutIt) {
    DialogFixture f;
    TF_DAB& dab = *f.dialogs->F_DAB;
    dab.show();
    QScrollBar* bar = dab.LV_Prog->verticalScrollBar();
    for (int i = 0; i < 3; ++i) f.pages.showReport(15, 0, Words{1, 0}.view());  // the device scrolls down
    ASSERT_EQ(dab.topIndex(), 3);
    EXPECT_EQ(bar->value(), 3);
    dab.LV_Prog->setCurrentRow(5);
    // Scrolled by hand -- anywhere, even with the selection at the window's top or bottom edge -- the list
    // goes back to the device's window and the frame stays on the selected row.
    for (int top : {0, 10, 5, 200}) {
        bar->setValue(top);
        EXPECT_EQ(bar->value(), 3) << top;
        EXPECT_EQ(dab.RSelect->y(), (5 - 3) * TF_DAB::kRowPitch + 10) << top;
        EXPECT_FALSE(dab.RSelect->isHidden());
    }
    // The device's own moves stay.
    f.pages.showReport(15, 0, Words{1, 1}.view());
    EXPECT_EQ(bar->value(), 2);
    EXPECT_EQ(dab.RSelect->y(), (5 - 2) * TF_DAB::kRowPitch + 10);
}

// Counts the wheel events that reach a dialog (the program turns the knob with them).
struct WheelCounter : QObject {
    int wheels = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Wheel) ++wheels;
        return false;
    }
};

TEST(DabAndMemoryPages, TheWheelOverTheListReachesTheDialogAndScrollsNothing) {
    DialogFixture f;
    TF_DAB& dab = *f.dialogs->F_DAB;
    dab.show();
    WheelCounter counter;
    dab.installEventFilter(&counter);
    QWidget* viewport = dab.LV_Prog->viewport();
    for (int delta : {-120, -120, 120}) {
        QWheelEvent e(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &e);
    }
    EXPECT_EQ(counter.wheels, 3);
    EXPECT_EQ(dab.LV_Prog->verticalScrollBar()->value(), 0);
    EXPECT_EQ(dab.topIndex(), 0);
}

TEST(DabAndMemoryPages, PicturePlaceholderAndDoubleTapZoom) {
    DialogFixture f;
    TF_DAB& dab = *f.dialogs->F_DAB;
    dab.show();
    SlidePicture& picture = *dab.RMOT;
    EXPECT_FALSE(picture.pixmap().isNull());  // the placeholder until the first picture
    EXPECT_EQ(picture.geometry(), QRect(16, 400, 322, 242));
    const std::vector<std::pair<double, QSize>> steps = {
        {1.54, {496, 373}}, {1.0, {322, 242}}, {1.54, {496, 373}}};
    for (const auto& [scale, size] : steps) {
        QTest::mouseDClick(&picture, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        EXPECT_DOUBLE_EQ(picture.scale(), scale);
        EXPECT_EQ(picture.size(), size);
        EXPECT_EQ(picture.pos(), QPoint(16, 400));  // it grows from its top left corner
    }
    QTest::mouseDClick(&picture, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_DOUBLE_EQ(picture.scale(), 1.0);  // twice more: back to scale 1
}

}  // namespace
}  // namespace kv::test
