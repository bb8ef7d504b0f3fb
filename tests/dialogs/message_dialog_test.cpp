#include "dialogs/message_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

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

}  // namespace
}  // namespace kv
