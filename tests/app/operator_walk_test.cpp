// One operator's walk through the real program against the simulated receiver program (kvestra-sim) on
// loopback: every page the main screen opens, one control driven in each, the bytes the receiver logged
// for it, and what the screen shows of the receiver's answer.
//
// The walk is a list of steps, one small function per page. A page that gains behaviour adds its step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <tuple>

#include "app/command_line.h"
#include "app/program.h"
#include "dialogs/dialogs.h"
#include "dialogs/link_panel.h"
#include "dialogs/message_dialog.h"
#include "maintenance/update_form.h"
#include "screen/main_form.h"
#include "state/main_screen_model.h"
#include "state/receiver_state.h"
#include "support/loopback_options.h"
#include "support/sim_process.h"

namespace kv {
namespace {

constexpr int kDeviceAnswerMs = 10000;

// Waits, running the event loop, until `cond` holds; fails the test when it does not within `ms`.
#define SOON(cond, ms) \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, ms)) << "not within " << (ms) << " ms: " #cond

// The running program, the receiver's log, and the operator's hands.
class Walk {
  public:
    Walk(Program& program, TFMain& form, QString logFile)
        : program(program), form(form), logFile_(std::move(logFile)) {}

    Program& program;
    TFMain& form;
    QString drives;  // the folder behind C: and D:

    template <class Form>
    Form* dialog() const {
        return form.findChild<Form*>();
    }

    // What the receiver logged from now on is what expectSent() looks at.
    void mark() { seen_ = readLog().size(); }
    // Waits until the receiver has logged `bytes` (hex, lower case, space separated; a regular expression)
    // as one command since the last mark.
    void expectSent(const QString& bytes) {
        const QRegularExpression line(" " + bytes + "\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return readLog().mid(seen_).contains(line); }, kDeviceAnswerMs))
            << "the receiver did not log " << bytes.toStdString() << "; it logged:\n"
            << readLog().mid(seen_).right(600).toStdString();
    }

    void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        // A key under an open page is usable again once the device has closed the page.
        SOON(w->isEnabled(), kDeviceAnswerMs);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }
    // One notch of the wheel over `w` (a dialog passes it on to the tuning knob).
    void wheel(QWidget* w, bool up) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
    void waitVisible(QWidget* w, bool visible) {
        ASSERT_NE(w, nullptr);
        SOON((w->isVisible()) == (visible), kDeviceAnswerMs);
    }

    // A settings page: its key opens it, a touched row becomes the device's selection, a knob notch changes
    // the row's value as the device reports it, and its Close key has the device close it.
    void settingsPage(QPushButton* key, const QString& openBytes, PageForm* page, int row,
                      const QString& closeBytes) {
        ASSERT_NE(page, nullptr);
        mark();
        click(key);
        expectSent(openBytes);
        waitVisible(page, true);

        mark();
        QTest::mouseClick(page->row(row), Qt::LeftButton);
        expectSent(QStringLiteral("c0 %1 %2 [0-9a-f]{2}")
                       .arg(row, 2, 16, QChar('0'))
                       .arg(page->page(), 2, 16, QChar('0')));
        SOON((page->rowStyle(row)) == (QStringLiteral("Edit1Style4")), kDeviceAnswerMs);

        const QString before = page->rowText(row);
        mark();
        wheel(page, true);
        expectSent(QStringLiteral("02 02"));
        SOON(page->rowText(row) != before, kDeviceAnswerMs);

        mark();
        click(page->closeKey());
        expectSent(closeBytes);
        waitVisible(page, false);
    }

  private:
    QString readLog() const {
        QFile f(logFile_);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QString logFile_;
    qsizetype seen_ = 0;
};

void mainScreen(Walk& w) {
    // The device's state reaches the fields, and frames flow steadily enough for "WiFi ready!".
    SOON(w.program.state().Frequency > 0 && !w.form.EFreq1->text().isEmpty(), 20000);
    SOON((w.program.model().L_WLAN.Text) == (QStringLiteral("WiFi ready!")), 30000);
}

void choicePanels(Walk& w) {
    // A double tap on the modulation opens the demodulator panel; a chosen cell goes to the receiver,
    // the panel closes, and the field shows the receiver's answer. Then back to LSB the same way.
    auto* demods = w.dialog<TF_Demods>();
    ASSERT_NE(demods, nullptr);
    for (auto [tag, bytes, name] :
         {std::tuple{3, "f5 01 00 03 00 00 00", "USB"}, {2, "f5 01 00 02 00 00 00", "LSB"}}) {
        QTest::mouseDClick(w.form.EDemod, Qt::LeftButton);
        w.waitVisible(demods, true);
        w.mark();
        w.click(demods->cell(tag));
        w.expectSent(bytes);
        w.waitVisible(demods, false);
        SOON(w.form.EDemod->text() == name, kDeviceAnswerMs);
    }
}

void setupLevelUnit(Walk& w) {
    // Setup's level unit, turned by the knob: the main screen's unit labels and level scale follow the
    // receiver's report (7.15 MHz: the scale below 30 MHz).
    auto* setup = w.dialog<TF_Setup>();
    QWidget* screen = w.form.canvas();
    auto* unitTop = screen->findChild<QLabel*>("LETop");
    auto* unitThreshold = screen->findChild<QLabel*>("LThreshold_Unit");
    auto* scaleTop = screen->findChild<QLabel*>("LM120dBm");
    auto* scaleBottom = screen->findChild<QLabel*>("L0dBm");
    ASSERT_TRUE(unitTop && unitThreshold && scaleTop && scaleBottom);
    w.mark();
    w.click(w.form.B_Setup);
    w.waitVisible(setup, true);
    QTest::mouseClick(setup->row(1), Qt::LeftButton);
    w.expectSent("c0 01 01 00");
    SOON(setup->rowStyle(1) == QStringLiteral("Edit1Style4"), kDeviceAnswerMs);
    const bool wasDbuV = setup->rowText(1).contains(QStringLiteral("dBµV"));
    const struct {
        const char* unit;
        const char* top;
        const char* bottom;
    } kUnits[2] = {{"dBm", "-120", "0"}, {"dBµV", "-13", "+107"}};
    for (int turn = 1; turn <= 2; ++turn) {
        const auto& want = kUnits[(wasDbuV ? 1 : 0) ^ (turn & 1)];
        w.mark();
        w.wheel(setup, true);
        w.expectSent("02 02");
        SOON(unitTop->text() == QString::fromUtf8(want.unit), kDeviceAnswerMs);
        EXPECT_EQ(unitThreshold->text(), QString::fromUtf8(want.unit));
        EXPECT_EQ(setup->rowText(1), QString::fromUtf8(want.unit));
        EXPECT_EQ(scaleTop->text(), want.top);
        EXPECT_EQ(scaleBottom->text(), want.bottom);
    }
    w.mark();
    w.click(setup->closeKey());
    w.expectSent("01 0a 01");
    w.waitVisible(setup, false);
}

void setupPage(Walk& w) { w.settingsPage(w.form.B_Setup, "01 0d 0b", w.dialog<TF_Setup>(), 5, "01 0a 01"); }

void softwareUpdate(Walk& w) {
    // Setup's "Update" shows the update form; nothing goes to the device for it.
    auto* setup = w.dialog<TF_Setup>();
    auto* update = w.form.findChild<TF_Update*>();
    ASSERT_NE(update, nullptr);
    w.mark();
    w.click(w.form.B_Setup);
    w.expectSent("01 0d 0b");
    w.waitVisible(setup, true);
    w.click(setup->B_Update);
    w.waitVisible(update, true);

    // A firmware image on the USB drive D: goes up to the receiver; the operator answers the result.
    QByteArray firmware(1000, 0);
    for (int i = 0; i < firmware.size(); ++i) firmware[i] = char(i * 7);
    QFile image(w.drives + "/D/ZELKO_WALK.RPD");
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write(firmware);
    image.close();
    w.click(update->RB_kVestra);
    EXPECT_EQ(update->E_kVestra->text(), "ZELKO_WALK.RPD");
    SOON(update->linkReady(), 30000);
    QString told;
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = w.dialog<TF_Message>();
        if (!box || !box->isVisible()) return;
        told = box->Message->text();
        box->B_OK->click();
    });
    answer.start();
    w.mark();
    w.click(update->B_Start);
    w.expectSent("0a");  // the update request; the packets follow outside the command stream
    SOON(!told.isEmpty(), 30000);
    EXPECT_EQ(told, "File transfer finished successfully!");
    w.expectSent("12");  // the resume byte: the receiver streams again
    w.click(update->B_Close);
    w.waitVisible(update, false);
    w.mark();
    w.click(setup->closeKey());
    w.expectSent("01 0a 01");
    w.waitVisible(setup, false);
}

void systemPage(Walk& w) {
    w.settingsPage(w.form.B_System, "01 0d 0c", w.dialog<TF_System>(), 2, "01 0b 02");
}

void microphonePage(Walk& w) {
    w.settingsPage(w.form.B_Mike, "01 0d 0e", w.dialog<TF_Mike>(), 2, "01 0a 04");
}

void microphoneEqualiser(Walk& w) {
    // The 150 Hz slider moved by the operator sends its level to the receiver.
    auto* mike = w.dialog<TF_Mike>();
    ASSERT_NE(mike, nullptr);
    w.mark();
    w.click(w.form.B_Mike);
    w.expectSent("01 0d 0e");
    w.waitVisible(mike, true);
    SOON(mike->armed(0), kDeviceAnswerMs);  // painted once: its movements count
    w.mark();
    mike->TB[0]->setValue(10);
    w.expectSent("f5 0a 04 35 00 00 00");  // 63 - 10
    w.mark();
    w.click(mike->closeKey());
    w.expectSent("01 0a 04");
    w.waitVisible(mike, false);
}

void wifiPage(Walk& w) {
    // The channel row: touched and turned, then "Set + Close" has the bridge take it and close the page.
    auto* wifi = w.dialog<TF_WiFi>();
    ASSERT_NE(wifi, nullptr);
    w.mark();
    w.click(w.form.B_WiFi);
    w.expectSent("01 0d 11");
    w.waitVisible(wifi, true);
    QTest::mouseClick(wifi->row(1), Qt::LeftButton);
    w.expectSent("c0 01 0a [0-9a-f]{2}");
    const QString before = wifi->rowText(1);
    w.wheel(w.form.canvas(), true);  // this page does not pass the wheel on: the main form's knob
    w.expectSent("02 02");
    SOON(wifi->rowText(1) != before, kDeviceAnswerMs);
    SOON(wifi->B_Set->isEnabled(), kDeviceAnswerMs);
    w.mark();
    w.click(wifi->B_Set);
    w.expectSent("08");
    w.waitVisible(wifi, false);
}

void undoPage(Walk& w) {
    auto* undo = w.dialog<TF_Undo>();
    ASSERT_NE(undo, nullptr);
    w.mark();
    w.click(w.form.EUndo);
    w.expectSent("01 0d 0d");
    w.waitVisible(undo, true);
    w.mark();
    w.click(undo->Button1);  // Cancel
    w.expectSent("01 0b 03");
    w.waitVisible(undo, false);
}

void memoryPage(Walk& w) {
    // A typed digit shows in the direct-entry line the device sends back; Esc clears it, Esc again closes.
    auto* memory = w.dialog<TF_Memory>();
    ASSERT_NE(memory, nullptr);
    w.mark();
    w.click(w.form.B_Memory);
    w.expectSent("01 0d 12");
    w.waitVisible(memory, true);
    QPushButton* seven = nullptr;
    for (QPushButton* key : memory->keys) {
        if (key->text() == "7") seven = key;
    }
    w.mark();
    w.click(seven);
    w.expectSent("01 07 00");
    SOON(memory->rowText(0).contains(QRegularExpression("DIR +7")), kDeviceAnswerMs);
    w.click(memory->B_Esc);
    w.click(memory->B_Esc);
    w.expectSent("01 0b 15");
    w.waitVisible(memory, false);
}

void dabPage(Walk& w) {
    // Memory's "Discover DAB" has the device search the band and open the DAB page with what it found; a
    // tapped programme is chosen and its bit rate shown.
    auto* memory = w.dialog<TF_Memory>();
    auto* dab = w.dialog<TF_DAB>();
    ASSERT_NE(dab, nullptr);
    w.mark();
    w.click(w.form.B_Memory);
    w.waitVisible(memory, true);
    w.click(memory->Button14);
    w.expectSent("01 0a 45");
    w.waitVisible(dab, true);
    SOON(dab->LV_Prog->count() > 0 && dab->LV_Prog->item(0)->text().contains("kBit"), kDeviceAnswerMs);
    const QString programme = dab->LV_Prog->item(0)->text();
    const QString bitRate = QRegularExpression("(\\d+) kBit").match(programme).captured(1);
    ASSERT_FALSE(bitRate.isEmpty()) << programme.toStdString();
    w.mark();
    QListWidgetItem* first = dab->LV_Prog->item(0);
    QTest::mouseClick(dab->LV_Prog->viewport(), Qt::LeftButton, Qt::NoModifier,
                      dab->LV_Prog->visualItemRect(first).center());
    w.expectSent("f5 00 0f");
    SOON(dab->rowText(2).contains(bitRate), kDeviceAnswerMs);
}

void recorderPage(Walk& w) {
    // Two recordings of the receiver's audio, then the page: the last one is selected, plays with the
    // live audio paused, goes to the USB drive and is deleted; "Close" shows the next free file.
    auto* recorder = w.dialog<TF_Recorder>();
    ASSERT_NE(recorder, nullptr);
    for (int n = 0; n < 2; ++n) {
        w.click(w.form.B_Rec);
        SOON(w.form.E_File->text().startsWith(QStringLiteral("File%1: ").arg(n)), kDeviceAnswerMs);
        w.click(w.form.B_Rec);
        SOON(w.form.E_File->text() == QStringLiteral("Next File: File%1").arg(n + 1), kDeviceAnswerMs);
    }
    // Ten more recordings (copies of the first) fill more than the ten visible rows.
    for (int n = 2; n < 12; ++n)
        ASSERT_TRUE(QFile::copy(w.drives + "/C/WAV/File0.WAV",
                                w.drives + QStringLiteral("/C/WAV/File%1.WAV").arg(n)));
    w.mark();
    w.click(w.form.B_Recorder);
    w.expectSent("01 0d 13");
    w.waitVisible(recorder, true);
    ASSERT_EQ(recorder->LV_Files->count(), 12);
    EXPECT_EQ(recorder->LV_Files->currentRow(), 11);
    EXPECT_EQ(recorder->topIndex(), 2);  // the last row at the bottom of ten

    // The knob over the page: the device answers with page-13 reports that scroll the list back.
    w.mark();
    w.wheel(recorder, false);
    w.expectSent("02 fe");
    SOON(recorder->topIndex() == 1, kDeviceAnswerMs);

    // File1, the second recording of the receiver's audio, is played to its end.
    recorder->LV_Files->setCurrentRow(1);
    w.click(recorder->B_Play);
    SOON(recorder->playing(), kDeviceAnswerMs);
    EXPECT_EQ(recorder->L_Bytes->text(), "Time:");
    EXPECT_FALSE(recorder->B_Exit->isEnabled());
    SOON(!recorder->playing(), 30000);  // at its end
    EXPECT_EQ(recorder->TB_Play->value(), 100);

    const QString source = w.drives + "/C/WAV/File1.WAV", copy = w.drives + "/D/WAV/File1.WAV";
    w.click(recorder->B_Export);
    SOON(!recorder->exporting(), kDeviceAnswerMs);
    QFile a(source), b(copy);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << copy.toStdString();
    EXPECT_EQ(a.readAll(), b.readAll());

    QTest::mouseDClick(recorder->B_Delete, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(recorder->LV_Files->item(1)->text(), "empty");

    w.mark();
    w.click(recorder->B_Exit);
    w.expectSent("01 0a 00");
    w.waitVisible(recorder, false);
    EXPECT_EQ(w.form.E_File->text(), "Next File: File1");
}

void loopAntenna(Walk& w) {
    // The loop-antenna dialog is the interface's own; closing it hands the knob back to the receiver.
    auto* kro = w.dialog<TF_KRO>();
    ASSERT_NE(kro, nullptr);
    w.click(w.form.B_KRO);
    w.waitVisible(kro, true);
    w.mark();
    w.click(kro->B_Close);
    w.expectSent("c0 00 10");
    w.waitVisible(kro, false);
}

// A double tap on the Wi-Fi percentage opens the link panel: frames arrive at the receiver's rate and none
// was lost; its Close key closes it.
void linkPanel(Walk& w) {
    auto* panel = w.dialog<LinkPanel>();
    ASSERT_NE(panel, nullptr);
    QTest::mouseDClick(w.form.LWiFi, Qt::LeftButton);
    w.waitVisible(panel, true);
    SOON(panel->rowText("Frames per second").toInt() >= 100, 5000);  // the receiver sends 160 a second
    EXPECT_EQ(panel->rowText("Lost since start"), "0");
    w.click(panel->B_Close);
    w.waitVisible(panel, false);
}

struct Step {
    const char* name;
    void (*run)(Walk&);
};

// The DAB page has no close key of its own: it comes last.
const Step kWalk[] = {
    {"main screen", mainScreen},
    {"choice panels", choicePanels},
    {"Setup", setupPage},
    {"Setup level unit", setupLevelUnit},
    {"Software Update", softwareUpdate},
    {"System", systemPage},
    {"Microphone", microphonePage},
    {"Microphone equaliser", microphoneEqualiser},
    {"Wi-Fi", wifiPage},
    {"link panel", linkPanel},
    {"Undo", undoPage},
    {"Memory", memoryPage},
    {"Recorder", recorderPage},
    {"loop antenna", loopAntenna},
    {"DAB", dabPage},
};

TFMain* mainForm() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<TFMain*>(w)) return f;
    }
    return nullptr;
}

TEST(OperatorWalk, EveryPageTheMainScreenOpens) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString logFile = tmp.filePath("commands.log");
    // 160 frames a second: the link quality needs eleven good windows of 80 frames.
    test::SimProcess sim(KVESTRA_SIM, {"--rate", "160", "--log", logFile});
    ASSERT_NE(sim.port(), 0) << sim.errorText().toStdString();
    ASSERT_TRUE(QDir(tmp.path()).mkpath("D"));  // a USB drive
    {
        Program program(test::loopbackOptions(tmp.path(), sim.port()));
        ASSERT_TRUE(program.start());
        TFMain* form = mainForm();
        ASSERT_NE(form, nullptr);
        Walk walk(program, *form, logFile);
        walk.drives = tmp.path();
        for (const Step& step : kWalk) {
            SCOPED_TRACE(step.name);
            step.run(walk);
            if (::testing::Test::HasFailure()) break;
        }
        program.stop();
    }
}

}  // namespace
}  // namespace kv
