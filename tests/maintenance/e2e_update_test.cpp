// Software update end to end: the real program against the simulated receiver program (kvestra-sim) on
// loopback. A firmware and a driver image go up through the update dialog and the receiver holds each byte
// for byte; a receiver that falls silent mid-transfer ends the upload with the time-out, and frames flow
// again afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <random>

#include "app/command_line.h"
#include "app/program.h"
#include "dialogs/message_dialog.h"
#include "maintenance/update_form.h"
#include "state/main_screen_model.h"
#include "support/loopback_options.h"
#include "support/sim_process.h"

namespace kv {
namespace {

template <class T>
T* form() {
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* f = qobject_cast<T*>(w)) return f;
    }
    return nullptr;
}

// With KV_DIALOG_SCREENSHOTS=DIR in the environment the update dialog is saved as DIR/NAME.png.
void screenshot(QWidget* w, const char* name) {
    const QByteArray dir = qgetenv("KV_DIALOG_SCREENSHOTS");
    if (!dir.isEmpty()) w->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png", "PNG");
}

QByteArray randomBytes(int size, uint32_t seed) {
    std::mt19937 rng(seed);
    QByteArray b(size, 0);
    for (auto& c : b) c = char(rng());
    return b;
}

class UpdateEndToEnd : public ::testing::Test {
  protected:
    void start(const QStringList& simArguments) {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkpath("D"));
        ASSERT_TRUE(QDir(tmp.path()).mkpath("images"));
        logFile = tmp.filePath("commands.log");
        sim = std::make_unique<test::SimProcess>(
            KVESTRA_SIM, QStringList{"--rate", "160", "--log", logFile, "--update-dir",
                                     tmp.filePath("images"), "--update-erase", "300"} +
                             simArguments);
        ASSERT_NE(sim->port(), 0) << sim->errorText().toStdString();
        program = std::make_unique<Program>(test::loopbackOptions(tmp.path(), sim->port()));
        ASSERT_TRUE(program->start());
        update = form<TF_Update>();
        message = form<TF_Message>();
        ASSERT_NE(update, nullptr);
        ASSERT_NE(message, nullptr);
        // The operator reads every message and answers it.
        answer.setInterval(50);
        QObject::connect(&answer, &QTimer::timeout, [this] {
            if (!message->isVisible()) return;
            seen << message->Message->text();
            message->B_OK->click();
        });
        answer.start();
        // Frames flow steadily enough for the lamp to turn green.
        QTRY_VERIFY_WITH_TIMEOUT(update->linkReady(), 30000);
    }
    void TearDown() override {
        answer.stop();
        if (program) program->stop();
        sim.reset();
    }
    void putFile(const QString& name, const QByteArray& content) {
        QFile f(tmp.filePath("D/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray image(const char* name) const {
        QFile f(tmp.filePath(QString("images/") + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString commandLog() const {
        QFile f(logFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // The message box shows `text` (modally, in a loop of its own); the operator answers it.
    void expectMessage(const QString& text, int timeoutMs) {
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), timeoutMs);
        EXPECT_EQ(seen.join(" | ").toStdString(), text.toStdString());
        seen.clear();
    }
    // Report blocks are acknowledged again after the upload's resume byte: frames flow.
    void expectFramesAgain() {
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                const QString log = commandLog();
                const qsizetype resume = log.lastIndexOf(" 12\n");
                return resume >= 0 && log.indexOf(" 0d 00 ", resume) > resume;
            }(),
            15000);
    }
    void upload(QRadioButton* target) {
        update->show();
        QTRY_VERIFY_WITH_TIMEOUT(update->isVisible(), 5000);
        QTest::mouseClick(target, Qt::LeftButton);
        ASSERT_TRUE(target->isChecked());
        QTest::mouseClick(update->B_Start, Qt::LeftButton);
    }

    QTemporaryDir tmp;
    QString logFile;
    std::unique_ptr<test::SimProcess> sim;
    std::unique_ptr<Program> program;
    TF_Update* update = nullptr;
    TF_Message* message = nullptr;
    QTimer answer;
    QStringList seen;
};

TEST_F(UpdateEndToEnd, FirmwareThenDriverReachTheReceiverByteForByte) {
    start({});
    const QByteArray firmware = randomBytes(40000, 1);
    const QByteArray driver = randomBytes(30001, 2);
    putFile("ZELKO_FW2.RPD", firmware);
    putFile("zelko_wifi.bin", driver);

    upload(update->RB_kVestra);
    EXPECT_EQ(update->E_kVestra->text(), "ZELKO_FW2.RPD");
    expectMessage("File transfer finished successfully!", 60000);
    EXPECT_EQ(image("firmware.bin"), firmware);
    QLocale grouped = QLocale::system();
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    EXPECT_EQ(update->L_Bytes->text(), grouped.toString(40192));  // 157 packets of 256 bytes
    expectFramesAgain();
    // The lamp judges the link afresh once frames flow again; the next update waits for it to be green.
    QTRY_VERIFY_WITH_TIMEOUT(update->linkReady(), 30000);

    upload(update->RB_WiFi);
    EXPECT_EQ(update->E_WiFi->text(), "zelko_wifi.bin");
    QTRY_VERIFY_WITH_TIMEOUT(update->L_Send->text() == "Bytes sent:" || !seen.isEmpty(), 30000);
    screenshot(update, "update_driver_sending");
    expectMessage("File transfer finished successfully!", 60000);
    EXPECT_EQ(image("driver.bin"), driver);
    EXPECT_EQ(update->L_Send->text(), "Bytes left to burn:");
    screenshot(update, "update_driver_done");
    expectFramesAgain();
    // The dialog closes once the upload is over.
    QTest::mouseClick(update->B_Close, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!update->isVisible(), 5000);
}

TEST_F(UpdateEndToEnd, AReceiverThatFallsSilentEndsWithTheTimeOutAndFramesFlowAgain) {
    start({"--fault", "update-silent=10"});
    putFile("ZELKO_FW3.RPD", randomBytes(20000, 3));
    upload(update->RB_kVestra);
    QTRY_VERIFY_WITH_TIMEOUT(update->upload().running(), 5000);
    // While it runs the dialog cannot be closed.
    QTest::mouseClick(update->B_Close, Qt::LeftButton);
    update->close();
    EXPECT_TRUE(update->isVisible());
    // Two reply time-outs in a row (6 s each) after the last reply.
    expectMessage("Timeout: Device doesn't respond!", 30000);
    EXPECT_FALSE(update->upload().running());
    expectFramesAgain();
    QTRY_VERIFY_WITH_TIMEOUT(update->linkReady(), 30000);
}

}  // namespace
}  // namespace kv
