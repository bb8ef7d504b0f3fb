// The update dialog as the operator meets it: targets and their search, Start and its checks, the interface
// install, and an upload that holds the dialog open and the queue back until it ends.
#include "maintenance/update_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <vector>

#include "dialogs/kro_dialog.h"
#include "platform/drives.h"
#include "state/main_screen_model.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// FakeLink points the C, D and E drives at subfolders of a temporary root. A write fails while
// connected is false and otherwise records its bytes. holdQueue and showMessage only record their
// arguments, so tests can check their content and order.
struct FakeLink : UpdateLink {
    explicit FakeLink(const fs::path& root) : map(root / "C", root / "D", root / "E") {}
    const DriveMap& drives() const override { return map; }
    bool linkConnected() override { return connected; }
    // A write on a disconnected link returns false and records nothing, so writes holds only what
    // reached the link.
    bool write(const uint8_t* data, size_t size) override {
        if (!connected) return false;
        writes.emplace_back(data, data + size);
        return true;
    }
    // Every call is kept in order, so a finished upload should leave exactly {true, false}.
    void holdQueue(bool h) override { held.push_back(h); }
    void showMessage(const QString& text) override { messages.push_back(text); }

    FolderDriveMap map;
    bool connected = true;
    std::vector<Bytes> writes;
    std::vector<bool> held;
    std::vector<QString> messages;
};

// Each test gets empty C, D and E folders, a fresh FakeLink and a shown dialog whose lamp is
// already Green. Start therefore passes its lamp check unless a test turns the lamp red.
class UpdateDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        for (const char* d : {"C", "D", "E"}) fs::create_directories(root() / d);
        link = std::make_unique<FakeLink>(root());
        // form is declared after link and tmp, so it is destroyed before the link and the folders
        // it was given.
        form = std::make_unique<TF_Update>(nullptr, *link);
        form->C_WLAN->setFill(QColor::fromRgba(colour::Green));
        form->show();
    }
    fs::path root() const { return fs::path(tmp.path().toStdString()); }
    // Writes size bytes whose values are the low byte of their index (0, 1, …, 255, 0, …),
    // replacing any existing file. A size of 0 leaves an empty file.
    void put(const fs::path& p, size_t size) {
        std::ofstream f(p, std::ios::binary);
        for (size_t i = 0; i < size; ++i) f.put(char(i));
    }
    // The messages shown since the last call (they appear once the handler has returned).
    std::vector<QString> told() {
        // processEvents lets the queued message calls run. exchange then hands them over and
        // empties the list, so the next call sees only newer messages.
        QCoreApplication::processEvents();
        return std::exchange(link->messages, {});
    }

    QTemporaryDir tmp;
    std::unique_ptr<FakeLink> link;
    std::unique_ptr<TF_Update> form;
};

// Built without the fixture, so there is no show and no green fill: the lamp keeps its starting
// red and linkReady is false.
TEST(UpdateForm, StartsHiddenWithItsControlsAndARedLamp) {
    QTemporaryDir tmp;
    FakeLink link(tmp.path().toStdString());
    QWidget main;
    main.resize(1280, 800);
    TF_Update form(&main, link);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.objectName(), "F_Update");
    // 776×756 fits inside the 1280×800 parent, which the containment check at the end of this test
    // relies on.
    EXPECT_EQ(form.size(), QSize(776, 756));
    EXPECT_EQ(form.Label1->text(), "Software Update");
    EXPECT_EQ(form.GB_Update->title(), "Update");
    EXPECT_EQ(form.RB_User->text(), "User Interface");
    EXPECT_EQ(form.RB_kVestra->text(), "kVestra Firmware");
    EXPECT_EQ(form.RB_WiFi->text(), "WiFi Driver");
    for (QLineEdit* e : {form.E_User, form.E_kVestra, form.E_WiFi}) EXPECT_EQ(e->text(), "No File");
    EXPECT_EQ(form.B_Start->text(), "Start");
    EXPECT_EQ(form.B_Close->text(), "Close");
    EXPECT_EQ(form.L_Send->text(), "Bytes:");
    EXPECT_EQ(form.L_Bytes->text(), "0");
    EXPECT_EQ(form.C_WLAN->fill(), QColor::fromRgba(colour::Red));
    EXPECT_EQ(form.L_WLAN->text(), "WiFi unstable!");
    EXPECT_FALSE(form.linkReady());
    // Placed over the main form.
    EXPECT_TRUE(QRect(QPoint(0, 0), main.size()).contains(form.geometry()));
}

TEST(UpdateForm, VisibilityListenerAndTheLamp) {
    QTemporaryDir tmp;
    FakeLink link(tmp.path().toStdString());
    TF_Update form(nullptr, link);
    std::vector<bool> seen;
    // The listener gets one call per show or hide, with the new visibility.
    form.setVisibilityListener([&seen](bool visible) { seen.push_back(visible); });
    form.show();
    EXPECT_TRUE(form.isVisible());
    form.hide();
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    form.C_WLAN->setFill(QColor::fromRgba(colour::Green));
    EXPECT_TRUE(form.linkReady());
    // Only Green itself counts; Lime, though also a green, leaves linkReady false.
    form.C_WLAN->setFill(QColor::fromRgba(colour::Lime));
    EXPECT_FALSE(form.linkReady());
}

// Both D and E hold an interface program, and the D file is the one chosen.
TEST_F(UpdateDialog, SearchTakesDBeforeEAndEveryShowingStartsAfresh) {
    put(root() / "D" / "ZELKO_A.EXE", 10);
    put(root() / "E" / "ZELKO_B.EXE", 10);
    form->RB_User->click();
    EXPECT_EQ(form->E_User->text(), "ZELKO_A.EXE");
    EXPECT_TRUE(form->RB_User->isChecked());
    // The edit shows only the file name, while filePath gives the full path on the drive where it
    // was found.
    EXPECT_EQ(form->filePath(UpdateTarget::UserInterface), root() / "D" / "ZELKO_A.EXE");
    // A touch on the edit searches like its radio button, and the other targets are cleared.
    put(root() / "E" / "zelko_fw.rpd", 10);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // D holds no firmware image, so the search falls through to E and finds the lowercase name
    // there.
    QCoreApplication::sendEvent(form->E_kVestra, &press);
    EXPECT_EQ(form->E_kVestra->text(), "zelko_fw.rpd");
    EXPECT_TRUE(form->RB_kVestra->isChecked());
    EXPECT_FALSE(form->RB_User->isChecked());

    // Hiding and showing again resets every edit, radio button and the chosen target.
    form->hide();
    form->show();
    for (QLineEdit* e : {form->E_User, form->E_kVestra, form->E_WiFi}) EXPECT_EQ(e->text(), "No File");
    for (QRadioButton* r : {form->RB_User, form->RB_kVestra, form->RB_WiFi}) EXPECT_FALSE(r->isChecked());
    EXPECT_EQ(form->target(), std::nullopt);
}

// A failed search must not leave another target's file behind: a driver image never goes out as firmware.
TEST_F(UpdateDialog, EachTargetKeepsItsOwnFile) {
    put(root() / "D" / "ZELKO_W.BIN", 300);
    form->RB_WiFi->click();
    ASSERT_EQ(form->filePath(UpdateTarget::Driver), root() / "D" / "ZELKO_W.BIN");
    form->RB_kVestra->click();  // no firmware on either drive
    EXPECT_EQ(form->E_kVestra->text(), "No File");
    // The failed firmware search leaves this path empty rather than keeping the driver's. Start
    // then reports that no file was found, and nothing is written.
    EXPECT_TRUE(form->filePath(UpdateTarget::Firmware).empty());
    form->B_StartClick();
    EXPECT_EQ(told(), (std::vector<QString>{"No File found to upload!"}));
    EXPECT_TRUE(link->writes.empty());

    // The drive was pulled: the next search of the driver clears it too.
    fs::remove(root() / "D" / "ZELKO_W.BIN");
    form->RB_WiFi->click();
    EXPECT_TRUE(form->filePath(UpdateTarget::Driver).empty());
    EXPECT_EQ(form->E_WiFi->text(), "No File");
}

// The lamp is checked before the file: with a red lamp and no interface program present, only the
// lamp message appears.
TEST_F(UpdateDialog, StartChecksTheLampFirstAndNeedsAFile) {
    form->C_WLAN->setFill(QColor::fromRgba(colour::Red));
    form->RB_User->click();
    // The fixture folders are empty, so the interface search found nothing; only the red lamp
    // stops Start here.
    form->B_StartClick();
    EXPECT_EQ(told(), (std::vector<QString>{"WiFi connection not stable!\n\rUpdate aborted!"}));
    form->C_WLAN->setFill(QColor::fromRgba(colour::Green));
    form->B_StartClick();
    EXPECT_EQ(told(), (std::vector<QString>{"No File found to upload!"}));
    // No target chosen: nothing happens.
    form->hide();
    form->show();
    form->B_StartClick();
    EXPECT_TRUE(told().empty());
}

TEST_F(UpdateDialog, InterfaceInstallLeavesTheProgramAndItsStartScript) {
    // The 5000-byte program is copied into C/ZELKO under its own name, next to a Start.bat that
    // launches it.
    put(root() / "D" / "ZELKO_9.EXE", 5000);
    form->RB_User->click();
    form->B_StartClick();
    EXPECT_EQ(told(),
              (std::vector<QString>{"New UI installed successfully!\n\rRestart kVestra to activate!"}));
    EXPECT_EQ(fs::file_size(root() / "C" / "ZELKO" / "ZELKO_9.EXE"), 5000u);
    std::ifstream script(root() / "C" / "ZELKO" / "Start.bat", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(script)), {});
    // The script names the program by its C:\ZELKO path, with CRLF line endings and a closing exit
    // line.
    EXPECT_EQ(text, "start C:\\ZELKO\\ZELKO_9.EXE\r\nexit\r\n");
    EXPECT_TRUE(link->writes.empty());  // the link is not used

    // The program folder cannot be made (C: holds a file named ZELKO): "Can not copy file!".
    fs::remove_all(root() / "C" / "ZELKO");
    put(root() / "C" / "ZELKO", 1);
    form->B_StartClick();
    EXPECT_EQ(told(), (std::vector<QString>{"Can not copy file!"}));
}

TEST_F(UpdateDialog, AnEmptyImageIsRefusedBeforeTheDeviceIsAsked) {
    put(root() / "D" / "ZELKO_A.RPD", 0);
    // A zero-byte image is refused with the load message and no writes at all, so not even the
    // first byte reaches the link.
    form->RB_kVestra->click();
    form->B_StartClick();
    EXPECT_EQ(told(), (std::vector<QString>{"File cannot be loaded into ZLK!"}));
    EXPECT_TRUE(link->writes.empty());
}

// While an upload runs the dialog stays open (Close, Escape and the window's close are refused), its
// targets and Start are disabled and the queue waits; the replies drive it to its end.
TEST_F(UpdateDialog, AnUploadHoldsTheDialogAndTheQueue) {
    put(root() / "E" / "ZELKO_A.RPD", 1000);
    form->RB_kVestra->click();
    form->B_StartClick();
    ASSERT_TRUE(form->upload().running());
    // Start sends a single byte and holds the queue once; everything else waits for replies.
    EXPECT_EQ(link->writes, (std::vector<Bytes>{{0x0A}}));
    EXPECT_EQ(link->held, (std::vector<bool>{true}));
    EXPECT_FALSE(form->B_Start->isEnabled());
    EXPECT_FALSE(form->B_Close->isEnabled());
    // Both close() and Escape are refused while the upload runs.
    form->close();
    EXPECT_TRUE(form->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &escape);
    EXPECT_TRUE(form->isVisible());

    // After the first reply the group of targets is disabled as well, not only Start and Close.
    form->reply(85);
    EXPECT_FALSE(form->GB_Update->isEnabled());
    form->reply(90);
    EXPECT_EQ(form->L_Send->text(), "Clearing memory:");
    // Seven ready replies send the three name packets and all four data packets. The label reads
    // 768, three packets of 256 bytes. The bar reads 76, which matches 768 of 1000 bytes in whole
    // percent, rounded down.
    for (int i = 0; i < 3 + 4; ++i) form->reply(0);
    EXPECT_EQ(form->L_Bytes->text(), "768");
    EXPECT_EQ(form->PB_Sent->value(), 76);
    // The eighth ready reply ends the upload. The label shows 1024 with a group separator, the
    // last write is 0x12, and the queue is released.
    form->reply(0);
    EXPECT_FALSE(form->upload().running());
    EXPECT_EQ(form->L_Bytes->text(), "1,024");
    EXPECT_EQ(link->writes.back(), (Bytes{0x12}));
    EXPECT_EQ(link->held, (std::vector<bool>{true, false}));
    EXPECT_EQ(told(), (std::vector<QString>{"File transfer finished successfully!"}));
    EXPECT_TRUE(form->B_Start->isEnabled() && form->B_Close->isEnabled() && form->GB_Update->isEnabled());
    // Once the upload has ended, close is accepted again.
    form->close();
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace kv
