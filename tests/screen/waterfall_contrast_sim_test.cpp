// The waterfall's colours follow the contrast track bars, whether the device's reports or the operator
// moved them: the program against the simulated receiver program (kvestra-sim) on loopback, streaming a
// flat spectrum at height 80 with a new waterfall row on every line. On the program's scaled window the
// rows reach the screen as the waterfall's own pixels: the tick marks beside it are not painted with them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QSlider>
#include <QTemporaryDir>

#include "app/command_line.h"
#include "app/program.h"
#include "screen/main_form.h"
#include "support/loopback_options.h"
#include "support/paint_count.h"
#include "support/sim_process.h"
#include "support/wait_until.h"

namespace kv {
namespace {

TFMain* mainForm() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<TFMain*>(w)) return f;
    }
    return nullptr;
}

TEST(WaterfallContrastSimulated, NewRowsTakeTheColoursOfTheTrackBars) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString log = tmp.filePath("commands.log");
    // Nothing else is reported: the contrast reports 36 = 0 and 35 = 1 arrive together, low one first.
    test::SimProcess sim(KVESTRA_SIM, {"--bare", "--waterfall-speed", "1", "--contrast", "0,1",
                                       "--flat-spectrum", "80", "--log", log});
    ASSERT_NE(sim.port(), 0) << sim.errorText().toStdString();
    Program program(test::loopbackOptions(tmp.path(), sim.port()));
    ASSERT_TRUE(program.start());
    TFMain* form = mainForm();
    ASSERT_NE(form, nullptr);
    // The newest waterfall row, in the middle of the panel (the image starts at (1, 1) inside the frame).
    const auto newest = [form] { return QColor(form->Panel3->grab().toImage().pixel(513, 1)); };

    ASSERT_TRUE(
        test::waitUntil([form] { return form->TBWFL->value() == 0 && form->TBWFH->value() == 1; }, 20000))
        << form->TBWFL->value() << " / " << form->TBWFH->value();
    // Under the contrast at start (5 / 70) a height of 80 was (0, 137, 137); under 0 / 1 it is at full
    // colour.
    EXPECT_TRUE(test::waitUntil([&] { return newest() == QColor(0, 255, 255); }, 5000))
        << newest().name().toStdString();
    // Both bars took the reported values as they are: neither sent anything back to the device.
    const auto sent = [&log] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    EXPECT_FALSE(sent().contains(" f5 23 ")) << sent().toStdString();
    EXPECT_FALSE(sent().contains(" f5 24 ")) << sent().toStdString();

    // The operator moves the high bar to the top; the device stores 160 and reports it back. Height 80
    // (half 40) now gets 40 / 160 of its colour: 255 x 40 / 160 = 63.
    form->TBWFH->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(form->TBWFH->value(), 160);
    EXPECT_TRUE(test::waitUntil([&] { return newest() == QColor(0, 63, 63); }, 5000))
        << newest().name().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return sent().contains(" f5 23 00 a0 00 00 00"); }, 5000));
    EXPECT_EQ(form->TBWFH->value(), 160);

    // The waterfall's repaints go to the scaled view as the pixels they touch (the route the program
    // sets): within a second of rows, the tick mark beside the waterfall is not painted once. At 1536 x
    // 960 the waterfall's left edge and the tick marks fall in device pixels of their own (on a much
    // smaller window they share one). Until the rows from before the link came up have scrolled away, the
    // hole strip under the tick marks repaints with the rows, and the tick mark with it.
    form->resize(1536, 960);
    QWidget* tick = form->canvas()->findChild<QWidget*>("Line33", Qt::FindDirectChildrenOnly);
    ASSERT_NE(tick, nullptr);
    test::PaintCount tickPaints, waterfallPaints;
    tick->installEventFilter(&tickPaints);
    form->Panel3->installEventFilter(&waterfallPaints);
    EXPECT_TRUE(test::waitUntil(
        [&] {
            tickPaints.paints = waterfallPaints.paints = 0;
            QTest::qWait(1000);
            return waterfallPaints.paints >= 20 && tickPaints.paints == 0;
        },
        15000))
        << waterfallPaints.paints << " waterfall paints, " << tickPaints.paints << " tick mark paints";
    program.stop();
}

}  // namespace
}  // namespace kv
