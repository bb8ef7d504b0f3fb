#include "dialogs/message_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

namespace kv {
namespace {

// Presses `key` once the modal box is up, and records what the box showed at that moment.
struct Visit {
    bool okVisible = false, cancelVisible = false, shutdownVisible = false;
    int tagWhileOpen = -1;
    QString text;
};

void pressWhenShown(TF_Message& box, QPushButton* TF_Message::*key, Visit& seen) {
    QTimer::singleShot(0, &box, [&box, key, &seen] {
        seen.okVisible = box.B_OK->isVisible();
        seen.cancelVisible = box.B_Cancel->isVisible();
        seen.shutdownVisible = box.B_Shutdown->isVisible();
        seen.tagWhileOpen = box.PressedTag;
        seen.text = box.Message->text();
        (box.*key)->click();
    });
}

TEST(MessageDialog, LayoutOfTheBox) {
    TF_Message box;
    EXPECT_EQ(box.size(), QSize(895, 670));
    EXPECT_EQ(box.Label1->text(), "Attention!");
    EXPECT_EQ(box.Message->text(), "No Text");
    EXPECT_TRUE(box.Message->isReadOnly());
    EXPECT_EQ(box.Message->size(), QSize(833, 281));
    EXPECT_EQ(box.Rectangle1->size(), QSize(866, 434));
    const std::vector<std::tuple<QPushButton*, const char*, int, QRect>> keys = {
        {box.B_OK, "OK", 1, QRect(120, 543, 241, 74)},
        {box.B_Cancel, "Cancel", 0, QRect(528, 543, 241, 74)},
        {box.B_Shutdown, "Shut down!", 2, QRect(328, 327, 241, 74)},
    };
    for (const auto& [key, text, tag, rect] : keys) {
        EXPECT_EQ(key->text(), text);
        EXPECT_EQ(key->property("Tag").toInt(), tag);
        EXPECT_EQ(key->geometry(), rect);
        EXPECT_EQ(key->font().pixelSize(), 36);
    }
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(MessageDialog, PressedTagIsTheKeyThatClosedIt) {
    TF_Message box;
    const std::vector<std::pair<QPushButton * TF_Message::*, int>> cases = {{&TF_Message::B_OK, 1},
                                                                            {&TF_Message::B_Cancel, 0},
                                                                            {&TF_Message::B_OK, 1},
                                                                            {&TF_Message::B_Cancel, 0}};
    for (const auto& [key, expected] : cases) {
        Visit seen;
        pressWhenShown(box, key, seen);
        // A "Cancel" after an earlier "OK" must read as no: the tag starts at 0 on every showing.
        EXPECT_EQ(box.showMessage("File already exists! Overwrite?"), expected);
        EXPECT_EQ(box.PressedTag, expected);
        EXPECT_EQ(seen.tagWhileOpen, 0);
        EXPECT_EQ(seen.text, "File already exists! Overwrite?");
        EXPECT_TRUE(seen.okVisible && seen.cancelVisible && !seen.shutdownVisible);
        EXPECT_FALSE(box.isVisible());
    }
}

TEST(MessageDialog, ShutdownQuestionAndThePlainSetAfterIt) {
    TF_Message box;
    for (auto [key, expected] : std::vector<std::pair<QPushButton * TF_Message::*, int>>{
             {&TF_Message::B_Shutdown, 2}, {&TF_Message::B_Cancel, 0}}) {
        Visit question;
        pressWhenShown(box, key, question);
        EXPECT_EQ(box.askShutdown(), expected);
        EXPECT_EQ(question.text, "Shut down kVestra?");
        EXPECT_TRUE(question.shutdownVisible && question.cancelVisible && !question.okVisible);

        // The next notice offers OK and Cancel again.
        Visit notice;
        pressWhenShown(box, &TF_Message::B_OK, notice);
        EXPECT_EQ(box.showMessage("No WiFi Connection!"), 1);
        EXPECT_TRUE(notice.okVisible && notice.cancelVisible && !notice.shutdownVisible);
    }
}

TEST(MessageDialog, EscapeReadsAsCancel) {
    TF_Message box;
    box.PressedTag = 1;
    QTimer::singleShot(0, &box, [&box] { box.reject(); });
    EXPECT_EQ(box.showMessage("Can't copy file!"), 0);
}

TEST(MessageDialog, AMessageAskedForWhileAnotherIsOpenWaitsAndEachCallerReadsItsOwnAnswer) {
    TF_Message box;
    std::vector<QString> shown;  // what the box showed, in order, when each key was pressed
    int32_t second = -1;
    bool secondWaited = false;
    // While the notice is open, a second caller asks the shut-down question.
    QTimer::singleShot(0, &box, [&] {
        shown.push_back(box.Message->text());
        QTimer::singleShot(0, &box, [&] {
            // The question waits: the notice is still on show, with its own keys.
            secondWaited = box.Message->text() == "No WiFi Connection!" && box.B_OK->isVisible() &&
                           !box.B_Shutdown->isVisible() && box.pending() == 2;
            box.B_OK->click();  // answers the notice
            QTimer::singleShot(0, &box, [&] {
                shown.push_back(box.Message->text());
                EXPECT_TRUE(box.B_Shutdown->isVisible());
                EXPECT_FALSE(box.B_OK->isVisible());
                EXPECT_EQ(box.PressedTag, 0);  // a new showing starts at 0
                box.B_Cancel->click();         // answers the question
            });
        });
        second = box.askShutdown();
    });
    const int32_t first = box.showMessage("No WiFi Connection!");
    EXPECT_TRUE(secondWaited);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(shown, (std::vector<QString>{"No WiFi Connection!", "Shut down kVestra?"}));
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.pending(), 0u);
    EXPECT_FALSE(box.B_OK->isHidden());  // the plain set of keys again
    EXPECT_TRUE(box.B_Shutdown->isHidden());
}

TEST(MessageDialog, ThreeCallersInLineEachGetTheirOwnAnswer) {
    TF_Message box;
    std::map<QString, int32_t> answers;
    const std::map<QString, QPushButton* TF_Message::*> press = {
        {"one", &TF_Message::B_Cancel}, {"two", &TF_Message::B_OK}, {"three", &TF_Message::B_Cancel}};
    // Each showing is answered by the key its text names; the later callers ask while "one" is open.
    std::function<void()> answerWhatIsShown = [&] {
        if (!box.isVisible()) return;
        (box.*press.at(box.Message->text()))->click();
        if (box.pending() > 0) QTimer::singleShot(0, &box, answerWhatIsShown);
    };
    QTimer::singleShot(0, &box, [&] {
        QTimer::singleShot(0, &box, [&] {
            QTimer::singleShot(0, &box, answerWhatIsShown);
            answers["three"] = box.showMessage("three");
        });
        answers["two"] = box.showMessage("two");
    });
    answers["one"] = box.showMessage("one");
    EXPECT_EQ(answers, (std::map<QString, int32_t>{{"one", 0}, {"two", 1}, {"three", 0}}));
}

TEST(MessageDialog, NoticesWhileTheBoxIsOpenJoinTheLineWithoutWaiting) {
    TF_Message box;
    std::vector<QString> shown;
    bool returnedAtOnce = false;
    std::function<void()> answer = [&] {
        if (!box.isVisible()) return;
        shown.push_back(box.Message->text());
        box.B_OK->click();
        QTimer::singleShot(0, &box, answer);
    };
    QTimer::singleShot(0, &box, [&] {
        // Frames keep reporting the same notice while the question is open: it joins the line once.
        for (int i = 0; i < 50; ++i) box.notify("Options set successfully!");
        box.notify("No WiFi Connection!");
        returnedAtOnce = box.pending() == 3;
        QTimer::singleShot(0, &box, answer);
    });
    EXPECT_EQ(box.showMessage("File already exists! Overwrite?"), 1);
    EXPECT_TRUE(returnedAtOnce);
    // The caller has its answer while the notices are still to be seen; they follow one by one.
    QTRY_COMPARE(box.pending(), 0u);
    EXPECT_EQ(shown, (std::vector<QString>{"File already exists! Overwrite?", "Options set successfully!",
                                           "No WiFi Connection!"}));
    EXPECT_FALSE(box.isVisible());
}

}  // namespace
}  // namespace kv
