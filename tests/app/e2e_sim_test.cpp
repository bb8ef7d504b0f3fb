// The interface against the simulated receiver program on loopback, as an operator would use it: frames
// flow and the link becomes "WiFi ready!", the reported state reaches the main form, a dialog key opens its
// page and its Close key closes it, a touched field becomes the device's selection, and the receiver's log
// shows the bytes the interface sent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/command_line.h"
#include "app/program.h"
#include "dialogs/setup_dialog.h"
#include "screen/main_form.h"
#include "screen/main_form_widgets.h"
#include "state/main_screen_model.h"
#include "state/receiver_state.h"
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

class SimulatedReceiver : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        logFile = tmp.filePath("commands.log");
        // 160 frames a second: the link quality needs eleven good windows of 80 frames.
        sim = std::make_unique<test::SimProcess>(KVESTRA_SIM, QStringList{"--rate", "160", "--log", logFile});
        ASSERT_NE(sim->port(), 0) << sim->errorText().toStdString();
    }
    Options options() const { return test::loopbackOptions(tmp.path(), sim->port()); }
    QString commandLog() const {
        QFile f(logFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QTemporaryDir tmp;
    QString logFile;
    std::unique_ptr<test::SimProcess> sim;
};

TEST_F(SimulatedReceiver, AnOperatorSessionReachesTheFormAndTheDevice) {
    Program program(options());
    ASSERT_TRUE(program.start());
    TFMain* form = mainForm();
    ASSERT_NE(form, nullptr);

    // The device's state dump reaches the form: the frequency and mode fields show what was reported.
    QTRY_VERIFY_WITH_TIMEOUT(program.state().Frequency > 0 && !form->EFreq1->text().isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!form->EDemod->text().isEmpty(), 5000);
    // The field follows the state at the refresher's next pass, not at once.
    QTRY_COMPARE_WITH_TIMEOUT(QString(form->EFreq1->text()).remove(QRegularExpression("[^0-9]")).toLongLong(),
                              program.state().Frequency, 5000);
    // Frames flow steadily: eleven good windows in a row make the link "WiFi ready!".
    QTRY_COMPARE_WITH_TIMEOUT(program.model().L_WLAN.Text, QStringLiteral("WiFi ready!"), 30000);
    EXPECT_EQ(form->LWiFi->text(), "100%");

    // A dialog key: the device opens the page, its Close key has the device close it again.
    auto* setup = form->findChild<TF_Setup*>();
    ASSERT_NE(setup, nullptr);
    ASSERT_FALSE(setup->isVisible());
    QTest::mouseClick(form->B_Setup, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(setup->isVisible(), 10000);
    ASSERT_NE(setup->closeKey(), nullptr);
    QTest::mouseClick(setup->closeKey(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!setup->isVisible(), 10000);

    // Touching a field sends its selection; the device's selection report moves the selection there.
    auto* bandwidth = qobject_cast<ValueField*>(form->ControlByTag[size_t(tag::EBW)]);
    ASSERT_NE(bandwidth, nullptr);
    ASSERT_NE(program.state().SelectedField, tag::EBW);
    QTest::mouseClick(bandwidth, Qt::LeftButton, Qt::NoModifier, bandwidth->rect().center());
    QTRY_COMPARE_WITH_TIMEOUT(program.state().SelectedField, tag::EBW, 10000);
    // The selected field is drawn black on its own text colour.
    QTRY_VERIFY_WITH_TIMEOUT(
        bandwidth->textColour() == QColor(Qt::black) && bandwidth->background().alpha() > 0, 5000);

    // The receiver logged what the interface sent: 0x12 after connecting, the Setup key and its Close key,
    // the selection of the bandwidth field, and acknowledgements of its report blocks.
    const QString log = commandLog();
    EXPECT_TRUE(log.contains(" 12\n")) << log.left(2000).toStdString();
    EXPECT_TRUE(log.contains(" 01 0d 0b\n"));
    EXPECT_TRUE(log.contains(" 01 0a 01\n"));
    EXPECT_TRUE(log.contains(QRegularExpression(" c0 02 00 [0-9a-f]{2}\n")));
    EXPECT_TRUE(log.contains(QRegularExpression(" 0d 00 [0-9a-f]{2} [0-9a-f]{2} [0-9a-f]{2}\n")));
    program.stop();
}

}  // namespace
}  // namespace kv
