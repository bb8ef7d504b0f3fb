// The demo always runs: with the built-in simulated receiver, a sound output that cannot be opened shows
// its message, and once the message is closed the null device plays in its place and the link runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/command_line.h"
#include "app/program.h"
#include "app/startup.h"
#include "dialogs/message_dialog.h"
#include "platform/log.h"
#include "state/receiver_state.h"

namespace kv {
namespace {

TEST(Demo, AnAudioOutputThatCannotBeOpenedFallsBackToTheNullDeviceAfterItsMessage) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    auto parsed = parseCommandLine(
        {"--simulate", "--windowed", "--audio", "alsa:kv_no_such_pcm", "--drives", tmp.path().toStdString()});
    ASSERT_TRUE(parsed.ok) << parsed.error;

    // The message box is modal: note its text and press OK, as the operator would.
    QStringList messages;
    QTimer okPresser;
    QObject::connect(&okPresser, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = w->findChild<TF_Message*>();
            if (!box) box = qobject_cast<TF_Message*>(w);
            if (box && box->isVisible()) {
                messages << box->Message->text();
                box->B_OK->click();
            }
        }
    });
    okPresser.start(50);

    LogCapture log;
    Program program(parsed.options);
    ASSERT_TRUE(program.start());
    // The cause stays visible: the box told why the card failed before anything else started.
    ASSERT_EQ(messages.size(), 1);
    const QStringList noCard = {Startup::audioOpenMessage(AudioOpenResult::NoDriver),
                                Startup::audioOpenMessage(AudioOpenResult::BadDeviceId)};
    EXPECT_TRUE(noCard.contains(messages.front())) << messages.front().toStdString();
    // Then the receiver's reports arrive: the link runs with the null device playing.
    QTRY_VERIFY_WITH_TIMEOUT(program.state().Frequency > 0, 20000);
    EXPECT_TRUE(log.contains("audio: the sound output cannot be opened: " + messages.front().toStdString()));
    EXPECT_TRUE(
        log.contains("audio: playing to the null device (no sound) in place of ALSA PCM kv_no_such_pcm"));
    EXPECT_TRUE(log.contains("link: connected to the bridge at 127.0.0.1:"));
    program.stop();
}

}  // namespace
}  // namespace kv
