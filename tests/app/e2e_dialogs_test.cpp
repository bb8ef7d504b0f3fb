// The Wi-Fi, loop-antenna, DAB and message dialogs of the real program against the simulated receiver
// program (kvestra-sim) and its loop-antenna rotator, all on loopback.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "app/command_line.h"
#include "app/program.h"
#include "dialogs/dab_dialog.h"
#include "dialogs/kro_dialog.h"
#include "dialogs/memory_dialog.h"
#include "dialogs/message_dialog.h"
#include "dialogs/wifi_dialog.h"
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

template <class T>
T* form() {
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* f = qobject_cast<T*>(w)) return f;
    }
    return nullptr;
}

// With KV_DIALOG_SCREENSHOTS=DIR in the environment (a run under Xvfb), the whole screen is saved as
// DIR/NAME.png at the moments worth looking at.
void screenshot(QWidget* w, const char* name) {
    const QByteArray dir = qgetenv("KV_DIALOG_SCREENSHOTS");
    if (dir.isEmpty()) return;
    QTest::qWait(500);  // let the last reports paint
    w->screen()->grabWindow(0).save(QString::fromLocal8Bit(dir) + "/" + name + ".png", "PNG");
}

// One wheel notch handed to `w` (positive: up).
void wheel(QWidget* w, int delta) {
    QWheelEvent e(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

class SimulatedDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        logFile = tmp.filePath("commands.log");
        sim = std::make_unique<test::SimProcess>(
            KVESTRA_SIM, QStringList{"--kro-listen", "127.0.0.1:0", "--rate", "160", "--log", logFile});
        ASSERT_NE(sim->port(), 0) << sim->errorText().toStdString();
        program =
            std::make_unique<Program>(test::loopbackOptions(tmp.path(), sim->port(), sim->rotatorPort()));
        ASSERT_TRUE(program->start());
        f = mainForm();
        ASSERT_NE(f, nullptr);
        // The device's state has arrived once the frequency shows.
        QTRY_VERIFY_WITH_TIMEOUT(program->state().Frequency > 0 && !f->EFreq1->text().isEmpty(), 20000);
    }
    void TearDown() override {
        if (program) program->stop();
        sim.reset();
    }
    QString commandLog() const {
        QFile file(logFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    QTemporaryDir tmp;
    QString logFile;
    std::unique_ptr<test::SimProcess> sim;
    std::unique_ptr<Program> program;
    TFMain* f = nullptr;
};

TEST_F(SimulatedDialogs, TheAntennaSwitchTogglesBothWaysAndSetAndCloseRestartsTheWiFiFigure) {
    TF_WiFi* wifi = form<TF_WiFi>();
    ASSERT_NE(wifi, nullptr);
    QTest::mouseClick(f->B_WiFi, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(wifi->isVisible(), 10000);
    // Each click asks for the other antenna; the check mark and LWiFi's colour follow the frames' status.
    for (bool external : {true, false}) {
        ASSERT_NE(wifi->RBAnt->isChecked(), external);
        QTest::mouseClick(wifi->RBAnt, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(wifi->RBAnt->isChecked(), external, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(program->model().LWiFi.Color,
                                  external ? uint32_t(0xFFFF69B4) : uint32_t(0xFF00FF00), 5000);
    }
    const QString log = commandLog();
    EXPECT_TRUE(log.contains(" 17 b2 01\n")) << log.right(2000).toStdString();
    EXPECT_TRUE(log.contains(" 17 b2 00\n"));

    // Channel touched, the knob turns it, "Set + Close": the main screen's Wi-Fi figure starts from 0.
    QTRY_COMPARE_WITH_TIMEOUT(f->LWiFi->text(), QStringLiteral("100%"), 30000);
    QTest::mouseClick(wifi->rowLabel(1), Qt::LeftButton);
    ASSERT_TRUE(wifi->channelTouched());
    QTest::qWait(300);  // the device takes the selection before the knob turns
    wheel(f->canvas(), 120);
    QTRY_VERIFY_WITH_TIMEOUT(wifi->B_Set->isEnabled(), 10000);
    QTest::mouseClick(wifi->B_Set, Qt::LeftButton);
    EXPECT_EQ(f->LWiFi->text(), QStringLiteral("0%"));
    EXPECT_EQ(f->PBWiFi->value(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!wifi->isVisible(), 10000);  // the device closes the page
}

TEST_F(SimulatedDialogs, ADragOnTheDialTurnsTheRotatorAndThePointerFollowsItsReport) {
    TF_KRO* kro = form<TF_KRO>();
    ASSERT_NE(kro, nullptr);
    QTest::mouseClick(f->B_KRO, Qt::LeftButton);
    ASSERT_TRUE(kro->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(kro->LConnect->text(), QStringLiteral("KRO connected!"), 10000);
    // Each showing asks the rotator for its status: its version comes back.
    QTRY_COMPARE_WITH_TIMEOUT(kro->L_Ver->text(), QStringLiteral("Ver: 13"), 10000);
    QTest::mouseClick(kro->B_Close, Qt::LeftButton);
    EXPECT_EQ(kro->L_Ver->text(), QStringLiteral("Ver: xx"));
    QTest::mouseClick(f->B_KRO, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(kro->L_Ver->text(), QStringLiteral("Ver: 13"), 10000);

    // Touch the dial in the north-west, drag to the east: the rotator turns there step by step and the
    // pointer follows its reports to 116 (90 degrees).
    QTest::mousePress(kro->S_Geber, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    QMouseEvent drag(QEvent::MouseMove, QPointF(359, 180.5), kro->S_Geber->mapToGlobal(QPointF(359, 180.5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(kro->S_Geber, &drag);
    QTest::mouseRelease(kro->S_Geber, Qt::LeftButton, Qt::NoModifier, QPoint(359, 180));
    EXPECT_NE(kro->L_Grad->text(), QStringLiteral("90°"));  // not before the device says so
    QTRY_COMPARE_WITH_TIMEOUT(kro->L_Grad->text(), QStringLiteral("90°"), 20000);
    EXPECT_EQ(program->model().AntennaPosition, 116);
    EXPECT_NEAR(kro->S_Pitch->x(), 240, 1);
    EXPECT_TRUE(kro->B_Off->isChecked());
    // The touch selected the antenna for the knob.
    QTRY_VERIFY_WITH_TIMEOUT(program->state().KroSelected, 5000);
    screenshot(kro, "loop-antenna");

    // "On/Off" switches it off and on again; the key follows the reports.
    QTest::mouseClick(kro->B_Off, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!kro->B_Off->isChecked(), 10000);
    QTest::mouseClick(kro->B_Off, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(kro->B_Off->isChecked(), 10000);
    // The wheel over the dialog turns it a step.
    wheel(kro, 120);
    QTRY_COMPARE_WITH_TIMEOUT(kro->L_Grad->text(), QStringLiteral("91°"), 10000);  // 117 as reported
    const QString log = commandLog();
    EXPECT_TRUE(log.contains(" c0 01 10\n")) << log.right(2000).toStdString();
    EXPECT_TRUE(log.contains(" c0 00 10\n"));
}

TEST_F(SimulatedDialogs, ADabProgrammeChosenByTapPlaysAndItsNameShows) {
    TF_Memory* memory = form<TF_Memory>();
    TF_DAB* dab = form<TF_DAB>();
    ASSERT_TRUE(memory && dab);
    QTest::mouseClick(f->B_Memory, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(memory->isVisible(), 10000);
    QTest::mouseClick(memory->Button14, Qt::LeftButton);  // "Discover DAB"
    QTRY_VERIFY_WITH_TIMEOUT(dab->isVisible() && !memory->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(dab->rowText(0), QStringLiteral("Programme 1"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(dab->LV_Prog->item(2)->text().startsWith("Radio Sim"), 5000);

    // "Discover DAB" again while the page is open: the device opens it again after the form closed it.
    QTest::mouseClick(f->B_Memory, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(memory->isVisible(), 10000);
    QTest::mouseClick(memory->Button14, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(dab->isVisible() && dab->rowText(0).startsWith("Search"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(dab->rowText(0), QStringLiteral("Programme 1"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(dab->LV_Prog->item(2)->text().startsWith("Radio Sim"), 5000);

    // A tap on the third row: the device plays it, names it and the frame sits on it.
    QWidget* rows = dab->LV_Prog->viewport();
    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier,
                      dab->LV_Prog->visualItemRect(dab->LV_Prog->item(2)).center());
    QTRY_COMPARE_WITH_TIMEOUT(dab->rowText(0), QStringLiteral("Programme 3"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(dab->LText->text().startsWith("Radio Sim"), 10000);
    EXPECT_EQ(dab->LV_Prog->currentRow(), 2);
    EXPECT_EQ(dab->RSelect->y(), 2 * TF_DAB::kRowPitch + 10);

    // The wheel over the list turns the knob; after a tap the device moves the list's window with it.
    wheel(rows, -120);
    QTRY_COMPARE_WITH_TIMEOUT(dab->topIndex(), 1, 10000);
    EXPECT_EQ(dab->LV_Prog->verticalScrollBar()->value(), 1);
    EXPECT_EQ(dab->RSelect->y(), 1 * TF_DAB::kRowPitch + 10);
    screenshot(dab, "dab");
    // Scrolled by hand it goes back to where the device put it.
    dab->LV_Prog->verticalScrollBar()->setValue(3);
    EXPECT_EQ(dab->LV_Prog->verticalScrollBar()->value(), 1);

    // Touching the channel field selects it in the device; the selection report restyles the main
    // screen's selected field through the page reports.
    auto* selected = qobject_cast<ValueField*>(f->ControlByTag[size_t(program->state().SelectedField)]);
    ASSERT_NE(selected, nullptr);
    f->setFieldStyle(selected->tag(), QStringLiteral("Edit1Style4"));
    QTest::mouseClick(dab->row(0), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(selected->styleName(), QStringLiteral("Edit1Style1"), 10000);
    const QString log = commandLog();
    EXPECT_TRUE(log.contains(" f5 02 0f\n")) << log.right(2000).toStdString();
    EXPECT_TRUE(log.contains(" c0 00 0f 0d\n"));
}

TEST_F(SimulatedDialogs, TwoMessagesAskedForAtOnceAreEachAnsweredToTheirOwnCaller) {
    auto* box = f->findChild<TF_Message*>();
    ASSERT_NE(box, nullptr);
    // The receiver goes away: key records pile up in the send queue until it refuses the next one.
    ASSERT_TRUE(sim->stop());
    QTest::qWait(300);

    std::vector<QString> shown;
    bool done = false;
    // While "No WiFi Connection!" is open the OFF key asks its question; it waits for the notice.
    std::function<void()> notice, question, answerQuestion;
    notice = [&] {
        if (!box->isVisible()) return void(QTimer::singleShot(20, box, notice));
        shown.push_back(box->Message->text());
        QTimer::singleShot(20, box, question);
        QTest::mouseClick(f->B_OFF, Qt::LeftButton);  // returns once the question is answered
        done = true;
    };
    question = [&] {
        EXPECT_EQ(box->pending(), 2u);
        EXPECT_EQ(box->Message->text(), QStringLiteral("No WiFi Connection!"));
        QTimer::singleShot(20, box, answerQuestion);
        box->B_Cancel->click();  // the notice: Cancel (0)
    };
    answerQuestion = [&] {
        shown.push_back(box->Message->text());
        EXPECT_TRUE(box->B_Shutdown->isVisible());
        box->B_Shutdown->click();  // the question: "Shut down!" (2)
    };
    QTimer::singleShot(20, box, notice);
    for (int i = 0; i < 40 && !done; ++i) QTest::mouseClick(f->B_Setup, Qt::LeftButton);
    ASSERT_TRUE(done);
    EXPECT_EQ(shown, (std::vector<QString>{"No WiFi Connection!", "Shut down kVestra?"}));
    // The OFF key read its own answer, "Shut down!", and ended the program (no real power-off here);
    // the notice's "Cancel" did not reach it.
    QTRY_VERIFY_WITH_TIMEOUT(!f->isVisible(), 5000);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->pending(), 0u);
}

}  // namespace
}  // namespace kv
