/*
 * Tests the page dialogs built by createDialogs through DialogFixture's recording queue and
 * PageTable. It checks where each form sits in the table, the record each form's keys and row
 * touches queue, and how pages.showReport turns report words into row text, styles and enabled
 * states. Several forms keep state across calls, such as the System serial reference, the WiFi
 * channel touch and the DAB and Recorder list windows, so the tests drive them in order. The last
 * test checks who owns the forms when the main form or the Dialogs object is destroyed first.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <cstring>

#include "dialog_fixture.h"

namespace kv::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Each case names the page slot, the form expected in it, its window facts and the key whose click
// queues the page's close record. DAB has no such key, so its case stops after the window checks.
TEST(DialogForms, EachPageSitsInItsSlotWithItsFormAndCloseKey) {
    DialogFixture f;
    Dialogs& d = *f.dialogs;
    struct Case {
        int page;
        PageForm* form;
        const char* name;
        const char* title;
        QSize size;
        QPushButton* close;  // the key that asks the device to close the page
        Bytes record;
    };
    const std::vector<Case> cases = {
        {1, d.F_Setup, "F_Setup", "Setup", {729, 1180}, d.F_Setup->B_Exit, {0x01, 0x0A, 0x01}},
        {2, d.F_System, "F_System", "System", {1233, 867}, d.F_System->B_OK, {0x01, 0x0B, 0x02}},
        {3, d.F_Undo, "F_Undo", "Undo", {600, 359}, d.F_Undo->B_OK, {0x01, 0x0A, 0x03}},
        {4, d.F_Mike, "F_Mike", "Microphone", {1690, 520}, d.F_Mike->B_Exit, {0x01, 0x0A, 0x04}},
        {5,
         d.F_Memory,
         "F_Memory",
         "Memory / Direct Input",
         {1440, 829},
         d.F_Memory->B_OK,
         {0x01, 0x0A, 0x05}},
        {10, d.F_WiFi, "F_WiFi", "WiFi Configuration", {455, 736}, d.F_WiFi->B_Close, {0x01, 0x0A, 0x0A}},
        {13, d.F_Recorder, "F_Recorder", "Recorder", {552, 736}, d.F_Recorder->B_Exit, {0x01, 0x0A, 0x00}},
        {15, d.F_DAB, "F_DAB", "DAB", {1282, 703}, nullptr, {}},
    };
    f.state.UndoLevel = 3;  // the undo form stays open after "OK"
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PageTable holds PageDialog pointers, so the form is cast to that type before the two are
        // compared.
        EXPECT_EQ(f.pages.at(c.page), static_cast<PageDialog*>(c.form));
        EXPECT_EQ(c.form->page(), c.page);
        EXPECT_EQ(c.form->objectName(), c.name);
        EXPECT_EQ(c.form->windowTitle(), c.title);
        EXPECT_EQ(c.form->size(), c.size);
        EXPECT_TRUE(c.form->windowFlags() & Qt::WindowStaysOnTopHint);
        if (!c.close) continue;
        f.sent.clear();
        c.close->click();
        ASSERT_EQ(f.sent.size(), 1u);
        EXPECT_EQ(f.sent[0].bytes, c.record);
        EXPECT_EQ(f.sent[0].policy, LimitPolicy::Refuse);
    }
    // These slots have no form in this set of dialogs.
    for (int page : {0, 6, 7, 8, 9, 11, 12, 14}) EXPECT_EQ(f.pages.at(page), nullptr) << page;
    EXPECT_EQ(d.F_Setup->placeOnMainForm(), QPoint(4, 4));
    EXPECT_EQ(d.F_Mike->placeOnMainForm(), QPoint(200, 500));
    // Undo is centred on a 1920 by 1200 screen, which puts its corner at (660, 420).
    EXPECT_EQ(d.F_Undo->placeOnMainForm(), QPoint((1920 - 600) / 2, (1200 - 359) / 2));
}

TEST(DialogForms, AFullQueueShowsTheMessageAndSendsNothing) {
    DialogFixture f;
    f.queueFull = true;
    f.dialogs->F_Setup->B_Exit->click();
    // Three different paths, a close key, a row touch and a memory key, each get refused and each
    // shows the message once.
    press(f.dialogs->F_Setup->row(3));
    f.dialogs->F_Memory->keys[0]->click();
    EXPECT_TRUE(f.sent.empty());
    EXPECT_EQ(f.messages, std::vector<QString>(3, "No WiFi Connection!"));
}

TEST(DialogForms, TouchingARowSendsItsSelection) {
    DialogFixture f;
    Dialogs& d = *f.dialogs;
    struct Case {
        QWidget* touched;
        // Touch records read 0xC0, row, page and a last byte. That byte is 0 for most pages and 13
        // for the DAB row.
        Bytes record;  // empty: nothing is sent
    };
    const std::vector<Case> cases = {
        {d.F_Setup->row(13), {0xC0, 13, 1, 0}},
        {d.F_Setup->rowLabel(13), {0xC0, 13, 1, 0}},  // the label selects like its edit
        {d.F_System->rowLabel(16), {0xC0, 16, 2, 0}},
        {d.F_Mike->row(9), {0xC0, 9, 4, 0}},
        {d.F_WiFi->rowLabel(1), {0xC0, 1, 10, 0}},
        {d.F_WiFi->row(2), {}},  // the network name is not selectable
        {d.F_Undo->row(0), {}},
        {d.F_DAB->row(0), {0xC0, 0, 15, 13}},
        {d.F_DAB->row(1), {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(cases[i].touched, nullptr);
        f.sent.clear();
        // press() sends only a press event, which is enough to select a row.
        press(cases[i].touched);
        if (cases[i].record.empty()) {
            EXPECT_TRUE(f.sent.empty());
        } else {
            ASSERT_EQ(f.sent.size(), 1u);
            EXPECT_EQ(f.sent[0].bytes, cases[i].record);
        }
    }
    // The WiFi channel row was touched in the cases above, and the form remembers it.
    EXPECT_TRUE(d.F_WiFi->channelTouched());
}

TEST(DialogForms, ReportsWriteTheirRows) {
    DialogFixture f;
    Dialogs& d = *f.dialogs;
    struct Case {
        int page;
        uint8_t type;
        uint32_t value;
        PageForm* form;
        int row;
        const char* text;
    };
    // Each case feeds one value word to the given page and report type and checks the text of the
    // row of the same number. For example, System type 0 turns 1995 into "-5".
    const std::vector<Case> cases = {
        {1, 0, 16, d.F_Setup, 0, "     Off"},        {1, 13, 3, d.F_Setup, 13, "Tune + Track Frequency"},
        {2, 0, 1995, d.F_System, 0, "-5"},           {2, 15, 3u << 20, d.F_System, 15, "12"},
        {3, 0, 0x0105, d.F_Undo, 0, "5  available"}, {4, 5, 0xAD, d.F_Mike, 5, "Off"},
        {10, 2, 42, d.F_WiFi, 2, "kVestra042"},      {10, 3, 12345678, d.F_WiFi, 3, "12345678"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " type " << int(c.type));
        const Words words{c.value};
        // The value goes in as one little-endian word.
        f.pages.showReport(c.page, c.type, words.view());
        EXPECT_EQ(c.form->rowText(c.row), QString::fromUtf8(c.text));
    }
    // A type the page has no row for, or a report without its value word, changes nothing.
    const QString before = d.F_Setup->rowText(8);
    f.pages.showReport(1, 8, Words{200}.view());
    f.pages.showReport(1, 8, WordView());
    EXPECT_EQ(d.F_Setup->rowText(8), before);

    // With demodulator 7, report type 3 relabels the row as FM-N deviation and shows the value 25
    // as "2.5".
    f.state.Demodulator = 7;
    f.pages.showReport(2, 3, Words{25}.view());
    EXPECT_EQ(d.F_System->rowLabel(3)->text(), "FM-N Deviation (kHz):");
    EXPECT_EQ(d.F_System->rowText(3), "2.5");
}

TEST(DialogForms, RowStylesAndSelection) {
    DialogFixture f;
    TF_Setup& setup = *f.dialogs->F_Setup;
    EXPECT_EQ(setup.selectedRow(), 0);
    // Row 0 starts out selected, with style 4, while the other rows start plain, with style 3.
    EXPECT_EQ(setup.rowStyle(0), "Edit1Style4");
    EXPECT_EQ(setup.rowStyle(5), "Edit1Style3");
    EXPECT_TRUE(setup.hasRow(13));
    EXPECT_FALSE(setup.hasRow(14));
    // The selection report's steps: old row plain, new row selected.
    setup.setRowStyle(setup.selectedRow(), "Edit1Style3");
    setup.setRowStyle(7, "Edit1Style4");
    setup.setSelectedRow(7);
    EXPECT_EQ(setup.rowStyle(0), "Edit1Style3");
    EXPECT_EQ(setup.rowStyle(7), "Edit1Style4");
    // The style names must map to different style sheets, or a selection would not be visible.
    EXPECT_NE(setup.row(7)->styleSheet(), setup.row(0)->styleSheet());
    setup.setRowStyle(99, "Edit1Style4");  // no such row: nothing
    // Mike starts with row 1 selected, not row 0.
    EXPECT_EQ(f.dialogs->F_Mike->selectedRow(), 1);
    EXPECT_EQ(f.dialogs->F_DAB->rowStyle(0), "Edit1Style2");
}

TEST(DialogForms, PagesOpenAndCloseOnlyWhenTold) {
    DialogFixture f;
    PageDialog* setup = f.pages.at(1);
    EXPECT_FALSE(f.dialogs->F_Setup->isVisible());
    setup->show();
    EXPECT_TRUE(f.dialogs->F_Setup->isVisible());
    setup->close();
    EXPECT_FALSE(f.dialogs->F_Setup->isVisible());
    EXPECT_TRUE(f.sent.empty());
}

TEST(DialogForms, SystemSendsAChangedSerialOnceWhenItCloses) {
    DialogFixture f;
    TF_System& system = *f.dialogs->F_System;
    // The first serial is only stored as the reference, so a close with nothing changed sends
    // nothing.
    f.pages.showReport(2, 17, Words{0x1234}.view());  // the first serial is the agreed one
    system.close();
    EXPECT_TRUE(f.sent.empty());
    f.pages.showReport(2, 17, Words{0x1235}.view());
    // The second close sends nothing more, because the first one already made 0x1235 the new
    // reference.
    system.close();
    system.close();
    ASSERT_EQ(f.sent.size(), 1u);
    // The serial goes out low byte first: 0x1235 becomes 35 12.
    EXPECT_EQ(f.sent[0].bytes, (Bytes{0x17, 0xB3, 0x35, 0x12}));
    EXPECT_EQ(f.sent[0].policy, LimitPolicy::Always);
    EXPECT_EQ(system.vnq6Reference(), 0x1235);
}

TEST(DialogForms, UndoClosesItselfAtLevelZero) {
    DialogFixture f;
    TF_Undo& undo = *f.dialogs->F_Undo;
    // Button1 sends the same record at both levels. Only level 0 also hides the form.
    for (uint8_t level : {uint8_t(0), uint8_t(4)}) {
        f.state.UndoLevel = level;
        f.sent.clear();
        undo.show();
        undo.Button1->click();
        ASSERT_EQ(f.sent.size(), 1u);
        EXPECT_EQ(f.sent[0].bytes, (Bytes{0x01, 0x0B, 0x03}));
        EXPECT_EQ(undo.isVisible(), level != 0) << int(level);
        undo.close();
    }
}

TEST(DialogForms, MemoryRowTapZonesAndLines) {
    DialogFixture f;
    TF_Memory& memory = *f.dialogs->F_Memory;
    // Horizontal press positions inside a memory row and the two button bytes each one sends. The
    // zone edges lie between 129 and 130 and between 200 and 201.
    const std::vector<std::pair<int, Bytes>> zones = {{129, {0x18, 0x03}},
                                                      {130, {0x19, 0x03}},
                                                      {200, {0x19, 0x03}},
                                                      {201, {0x8A, 0x00}},
                                                      {320, {0x0A, 0x00}}};
    for (const auto& [x, button] : zones) {
        f.sent.clear();
        press(memory.row(3), QPoint(x, 10));
        ASSERT_EQ(f.sent.size(), 1u) << x;
        // The record is a touch selection of row 3 on page 5, followed by 0x01 and the two button
        // bytes.
        EXPECT_EQ(f.sent[0].bytes, (Bytes{0xC0, 3, 5, 0, 0x01, button[0], button[1]})) << x;
    }
    EXPECT_EQ(memory.selectedRow(), 3);
    EXPECT_EQ(memory.rowColour(3), TF_Memory::kTouchedColour);
    EXPECT_EQ(memory.rowColour(0), TF_Memory::kRowColour);

    // A report rewriting another row drops the highlight.
    uint8_t line[20] = {7, 'A', 'B', 'C', 'D'};
    std::memcpy(line + 5, "Radio Example", 13);
    const Words words({}, Bytes(line, line + 20));
    // Rewriting the touched row itself keeps its highlight.
    f.pages.showReport(5, 3, words.view());
    EXPECT_EQ(memory.rowText(3), "  7 C  S  ABCD Radio Example");
    EXPECT_EQ(memory.rowColour(3), TF_Memory::kTouchedColour);
    // Rewriting row 4 clears the highlight on row 3.
    f.pages.showReport(5, 4, words.view());
    EXPECT_EQ(memory.rowColour(3), TF_Memory::kRowColour);
    // A row that does not exist, or too few words: nothing.
    f.pages.showReport(5, 10, words.view());
    // Row 5 exists, but two words are too few, so it stays empty.
    f.pages.showReport(5, 5, Words{1, 2}.view());
    EXPECT_EQ(memory.rowText(5), "");
}

TEST(DialogForms, MemoryDiscoverDabClosesTheDabPage) {
    DialogFixture f;
    TF_DAB& dab = *f.dialogs->F_DAB;
    dab.show();
    // B_OK leaves the DAB page open, while Button14 closes it. Both queue a record, hence two
    // entries.
    f.dialogs->F_Memory->B_OK->click();
    EXPECT_TRUE(dab.isVisible());
    f.dialogs->F_Memory->Button14->click();
    EXPECT_FALSE(dab.isVisible());
    ASSERT_EQ(f.sent.size(), 2u);
    EXPECT_EQ(f.sent[1].bytes, (Bytes{0x01, 0x0A, 0x45}));
}

TEST(DialogForms, WiFiSetKeyFollowsTheChannelTouch) {
    DialogFixture f;
    TF_WiFi& wifi = *f.dialogs->F_WiFi;
    // A type-1 report on page 10 disables the set key.
    f.pages.showReport(10, 1, Words{6}.view());
    EXPECT_FALSE(wifi.B_Set->isEnabled());
    press(wifi.row(1));
    // Once the channel row has been touched, the next report on the page enables the set key,
    // whatever its type.
    f.pages.showReport(10, 9, Words{0}.view());  // any report type
    EXPECT_TRUE(wifi.B_Set->isEnabled());
    f.sent.clear();
    wifi.B_Set->click();
    EXPECT_EQ(f.sent.at(0).bytes, Bytes{0x08});
    // Sending the set record clears the touch, so a later type-1 report leaves the key disabled.
    EXPECT_FALSE(wifi.B_Set->isEnabled());
    f.pages.showReport(10, 1, Words{6}.view());
    EXPECT_FALSE(wifi.B_Set->isEnabled());

    // The antenna key asks for the other antenna; the check mark stays the device's.
    f.sent.clear();
    // With the internal antenna active the key asks for 01. After the device reports the external
    // antenna, the same key asks for 00.
    wifi.RBAnt->click();
    wifi.setExternalAntenna(true);
    wifi.RBAnt->click();
    ASSERT_EQ(f.sent.size(), 2u);
    EXPECT_EQ(f.sent[0].bytes, (Bytes{0x17, 0xB2, 0x01}));
    EXPECT_EQ(f.sent[1].bytes, (Bytes{0x17, 0xB2, 0x00}));
    EXPECT_TRUE(wifi.RBAnt->isChecked());
}

TEST(DialogForms, MicrophoneHighPassOffDisablesTheEqualiser) {
    DialogFixture f;
    TF_Mike& mike = *f.dialogs->F_Mike;
    // Every equaliser slider starts at 63.
    for (QSlider* bar : mike.TB) EXPECT_EQ(bar->value(), 63);
    // Type 9 with bit 0x80 clear disables every slider, and with the bit set enables them again.
    f.pages.showReport(4, 9, Words{0x00}.view());
    for (QSlider* bar : mike.TB) EXPECT_FALSE(bar->isEnabled());
    f.pages.showReport(4, 9, Words{0x80}.view());
    for (QSlider* bar : mike.TB) EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(mike.rowText(9), "260");
}

TEST(DialogForms, DabReports) {
    DialogFixture f;
    TF_DAB& dab = *f.dialogs->F_DAB;
    dab.show();
    EXPECT_EQ(dab.rowText(0), "Search DAB...");
    // 248 downward moves stop at index 247, and 250 upward moves stop at 0, so the device's moves
    // are clamped to the 256-entry list.
    for (int i = 0; i < 248; ++i) f.pages.showReport(15, 0, Words{1, 0}.view());
    EXPECT_EQ(dab.topIndex(), 247);
    for (int i = 0; i < 250; ++i) f.pages.showReport(15, 0, Words{1, 1}.view());
    EXPECT_EQ(dab.topIndex(), 0);

    auto text = [](const char* s, size_t size) {
        Bytes b(size, 0);
        std::memcpy(b.data(), s, std::min(size, std::strlen(s)));
        return b;
    };
    // The number 20 in "P 1 Radio 20" selects row 19, one-based to zero-based. The window top
    // moves to 11, so the frame sits 8 row pitches down.
    f.pages.showReport(15, 1, Words({4}, text("P 1 Radio 20", 16)).view());
    EXPECT_EQ(dab.rowText(0), "P 1 Radio 20");
    EXPECT_EQ(dab.LV_Prog->currentRow(), 19);
    EXPECT_EQ(dab.topIndex(), 11);
    EXPECT_FALSE(dab.RSelect->isHidden());
    EXPECT_EQ(dab.RSelect->y(), 8 * TF_DAB::kRowPitch + 10);
    // Not a "P" text, a text without a number, a text without its zero byte: only the channel text.
    f.pages.showReport(15, 1, Words({4}, text("Search DAB...", 16)).view());
    // "xx" is not a number, so the selection stays on row 19.
    f.pages.showReport(15, 1, Words({4}, text("P 1 Radio xx", 16)).view());
    EXPECT_EQ(dab.LV_Prog->currentRow(), 19);
    f.pages.showReport(15, 1, Words({4}, text("ABCDEFGHIJKLMNOP", 16)).view());
    // The 16 bytes have no zero byte, and only the first 13 are shown.
    EXPECT_EQ(dab.rowText(0), "ABCDEFGHIJKLM");

    const Bytes name = text("Programme Two", 80);
    f.pages.showReport(15, 2, Words({21, 1}, name).view());
    EXPECT_EQ(dab.LV_Prog->item(1)->text(), "Programme Two");
    // Index 256 is one past the last entry, so nothing is added or written.
    f.pages.showReport(15, 2, Words({21, 256}, name).view());  // beyond the list: nothing
    EXPECT_EQ(dab.LV_Prog->count(), 256);

    f.pages.showReport(15, 3, Words({1}, text("48", 4)).view());
    f.pages.showReport(15, 4, Words({1}, text("128", 4)).view());
    f.pages.showReport(15, 5, Words{1, 77}.view());
    f.pages.showReport(15, 7, Words{1, 0x4A02}.view());
    EXPECT_EQ(dab.rowText(1), "48kSpls");
    EXPECT_EQ(dab.rowText(2), "128kBit");
    EXPECT_EQ(dab.PBRSSI->value(), 77);
    EXPECT_EQ(dab.rowText(3), "TPEG");
    EXPECT_EQ(dab.rowText(4), "Journaline");
    f.pages.showReport(15, 5, Words{1, 500}.view());
    // 500 is above the bar's range and shows as 100.
    EXPECT_EQ(dab.PBRSSI->value(), 100);
    // A report with no words, or with too few, leaves the rows as they were.
    f.pages.showReport(15, 7, WordView());  // no words at all
    f.pages.showReport(15, 2, Words{0}.view());
    EXPECT_EQ(dab.rowText(3), "TPEG");

    f.sent.clear();
    dab.LV_Prog->setCurrentRow(5);
    // An item click queues 0xF5, the row and page 15. It does not use the touch record.
    emit dab.LV_Prog->itemClicked(dab.LV_Prog->item(5));
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(f.sent[0].bytes, (Bytes{0xF5, 5, 15}));
}

TEST(DialogForms, RecorderScrollsWithinItsWindow) {
    DialogFixture f;
    TF_Recorder& recorder = *f.dialogs->F_Recorder;
    // With the window set to 0..2, the reports move the top no further than 2 and no lower than 0.
    recorder.setListWindow(0, 2);
    for (int i = 0; i < 4; ++i) f.pages.showReport(13, uint8_t(i), Words{0}.view());
    EXPECT_EQ(recorder.topIndex(), 2);
    for (int i = 0; i < 4; ++i) f.pages.showReport(13, 0, Words{1}.view());
    EXPECT_EQ(recorder.topIndex(), 0);
    // The Recorder form has no row 0 to touch.
    EXPECT_FALSE(recorder.hasRow(0));
}

TEST(DialogForms, LoopAntennaDialAndClose) {
    DialogFixture f;
    TF_KRO& kro = *f.dialogs->F_KRO;
    EXPECT_EQ(kro.size(), QSize(477, 535));
    // An all-ones fill is drawn as opaque white.
    kro.setDialFills(0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(kro.S_Pitch->fill(), QColor(Qt::white));
    kro.setDialFills(TF_KRO::kPitchFill, TF_KRO::kPitch1Fill);
    EXPECT_EQ(kro.S_Pitch->fill(), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(kro.S_Pitch1->fill(), QColor(0xFF, 0xFA, 0xCD));

    // The pointer turns about the centre (150, 138) with radius 90, and S_Pitch1 marks the
    // opposite end. Position 116 is 90 degrees, so 232 is half a turn. Position 1 still reads 0°
    // while the pointer moves by about a pixel.
    const std::vector<std::tuple<int, const char*, QPoint, QPoint>> positions = {
        {0, "0°", {150, 48}, {150, 228}},      // north: the pointer end at the top
        {116, "90°", {240, 138}, {60, 138}},   // east
        {232, "180°", {150, 228}, {150, 48}},  // south
        {1, "0°", {151, 48}, {148, 227}}};
    for (const auto& [p, degrees, pitch, pitch1] : positions) {
        kro.showAntennaPosition(p);
        EXPECT_EQ(kro.L_Grad->text(), QString::fromUtf8(degrees)) << p;
        EXPECT_NEAR(kro.S_Pitch->x(), pitch.x(), 1) << p;
        EXPECT_NEAR(kro.S_Pitch->y(), pitch.y(), 1) << p;
        EXPECT_NEAR(kro.S_Pitch1->x(), pitch1.x(), 1) << p;
        EXPECT_NEAR(kro.S_Pitch1->y(), pitch1.y(), 1) << p;
    }

    f.queueFull = true;  // the dial's records go out whatever the queue holds
    kro.show();
    kro.L_Ver->setText("Ver: 12");
    // Closing queues C0 00 10 even though the queue is full, shows no message and resets the
    // version text before hiding.
    kro.B_Close->click();
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(f.sent[0].bytes, (Bytes{0xC0, 0x00, 0x10}));
    EXPECT_EQ(kro.L_Ver->text(), "Ver: xx");
    EXPECT_FALSE(kro.isVisible());
    EXPECT_TRUE(f.messages.empty());
}

// The forms are children of the main form. Whichever is destroyed first, no form may outlive the
// main form or be deleted twice. QPointer becomes null once the form is gone.
TEST(DialogForms, FormsGoWithTheMainFormWhicheverGoesFirst) {
    TReceiverState state;
    MainScreenModel model;
    AntennaPortRecorder antenna;
    for (bool mainFormFirst : {true, false}) {
        PageTable pages;
        auto mainForm = std::make_unique<QWidget>();
        FormContext context;
        context.mainForm = mainForm.get();
        context.state = &state;
        RecorderHostFake recorder;
        auto dialogs = createDialogs(context, pages, DialogHooks{}, recorder, model, antenna);
        EXPECT_EQ(dialogs->F_Setup->parentWidget(), mainForm.get());
        if (mainFormFirst) {
            mainForm.reset();
            EXPECT_TRUE(dialogs->F_Setup.isNull());
            dialogs.reset();  // must not delete the forms a second time
        } else {
            QPointer<TF_Setup> setup = dialogs->F_Setup;
            dialogs.reset();
            EXPECT_TRUE(setup.isNull());
            EXPECT_TRUE(mainForm->findChildren<PageForm*>().isEmpty());
        }
    }
}

}  // namespace
}  // namespace kv::test
