// The link's health in the running program against the simulated receiver program on loopback, which
// leaves out frame numbers on purpose: the --stats line counts the lost frames, and the waterfall's rows
// that span them are marked in the strip at its left edge.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/log.h"
#include "screen/main_form.h"
#include "screen/spectrum/spectrum_widgets.h"
#include "support/loopback_options.h"
#include "support/sim_process.h"

namespace kv {
namespace {

TFMain* mainForm() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<TFMain*>(w)) return f;
    }
    return nullptr;
}

int markedRows(QWidget& strip) {
    const QImage img = strip.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int rows = 0;
    for (int y = 0; y < img.height(); ++y) rows += img.pixel(2, y) == WaterfallHoleStrip::kMark;
    return rows;
}

TEST(LinkHealthSim, StatsLineAndWaterfallMarksShowTheLostFrames) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // After every 40th frame 2 frame numbers are missing: frames lost on the air.
    test::SimProcess sim(KVESTRA_SIM, {"--rate", "160", "--fault", "skip=2@40"});
    ASSERT_NE(sim.port(), 0) << sim.errorText().toStdString();

    Options o = test::loopbackOptions(tmp.path(), sim.port());
    o.statsEveryS = 1;
    {
        LogCapture log;
        Program program(o);
        ASSERT_TRUE(program.start());
        TFMain* form = mainForm();
        ASSERT_NE(form, nullptr);
        auto* strip = form->canvas()->findChild<WaterfallHoleStrip*>();
        ASSERT_NE(strip, nullptr);

        // A line a second with the figures; once frames are lost it counts them.
        const QRegularExpression lostField(" lost=([0-9]+) ");
        const auto lostInLog = [&] {
            uint64_t most = 0;
            for (const std::string& line : log.lines()) {
                if (line.rfind("link stats: fps=", 0) != 0) continue;
                const auto m = lostField.match(QString::fromStdString(line));
                if (m.hasMatch()) most = std::max<uint64_t>(most, m.captured(1).toULongLong());
            }
            return most;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return lostInLog() >= 4; }, 20000));
        const LinkFigures f = program.linkFigures();
        EXPECT_GE(f.lostTotal, lostInLog());
        EXPECT_EQ(f.longestGap, 2u);
        EXPECT_EQ(f.lostTotal % 2, 0u);
        // Each gap marks the waterfall row that takes the line after it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return markedRows(*strip) >= 2; }, 10000));
        program.stop();
    }
}

}  // namespace
}  // namespace kv
