/*
 * Drives PageReports, which turns page-related item words into form, focus and main-screen
 * changes, using one FakeDialog per page and a fixture that records each hook as a string or a
 * field. A test builds item words with pageOpen, pageClose or selection and passes any value words
 * through handle(), which packs them little-endian. It then checks the forms' flags, the receiver
 * state, the model marks, the redraw flag and the order of recorded calls. The setup, system and
 * memory forms are entered in the PageTable when the fixture is built; the DAB form is entered
 * only when a test calls dab(). Tests that change a hook call setHooks again before sending items.
 */
#include "state/page_reports.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "state/item_walk.h"
#include "state/report_handlers.h"

namespace kv {
namespace {

// A dialog form that records what the reports did to it.
class FakeDialog : public PageDialog {
  public:
    // rows is the set of row tags hasRow answers true for, and selected is the starting row; the
    // system form starts on row 1, so selecting row 3 there restyles both row 1 and row 3.
    explicit FakeDialog(std::set<int> rows, int selected = 0) : rows_(std::move(rows)), selected_(selected) {}
    // Counting shows and closes separately from visible lets a test see a close sent to a form
    // that was never shown, as system.closes does in the identification test.
    void show() override {
        visible = true;
        ++shows;
    }
    void close() override {
        visible = false;
        ++closes;
    }
    // Keeps only the report type and the word count, which is enough to tell which form a report
    // reached.
    void showReport(uint8_t type, WordView values) override { reports.emplace_back(type, values.size()); }
    // Row 9 is absent from the system form, so a selection of it changes neither the selected row
    // nor any style.
    bool hasRow(int t) const override { return rows_.count(t) > 0; }
    int selectedRow() const override { return selected_; }
    void setSelectedRow(int t) override { selected_ = t; }
    // The map keeps only the last style set per row, so a test sees each row's final look.
    void setRowStyle(int t, const QString& style) override { styles[t] = style; }

    bool visible = false;
    int shows = 0, closes = 0;
    std::map<int, QString> styles;
    std::vector<std::pair<uint8_t, size_t>> reports;

  private:
    std::set<int> rows_;
    int selected_;
};

// Item words.
uint32_t pageOpen(int p) { return 0xF6u | uint32_t(p) << 12; }
// Page-close word: low byte 0xF7 and the page number from bit 12 up, so page 3 gives 0x30F7.
uint32_t pageClose(int p) { return 0xF7u | uint32_t(p) << 12; }
// Selection word: low byte 0xC0, the field or row number in bits 8 to 15, and `where` from bit 16.
// With where 0 the tests reach the main screen, with 0x0010 the antenna dial, and with a page
// number that page's form.
uint32_t selection(int f, uint32_t where = 0) { return 0xC0u | uint32_t(f) << 8 | where << 16; }

class PageReportsTest : public ::testing::Test {
  protected:
    // Every hook writes into a fixture member, so a test reads the effects back in the order they
    // happened.
    PageReportsTest() {
        pages.enter(page::Setup, &setup);
        pages.enter(page::System, &system);
        pages.enter(page::Memory, &memory);
        // Recorded as strings so a whole sequence of enable, focus and style calls can be compared
        // in one EXPECT_EQ.
        hooks.setMainControlsEnabled = [this](bool e) { calls.push_back(e ? "main on" : "main off"); };
        hooks.setRecorderKeyEnabled = [this](bool e) { calls.push_back(e ? "recorder on" : "recorder off"); };
        hooks.setFieldFocus = [this](int t, bool f) {
            calls.push_back((f ? "focus " : "unfocus ") + std::to_string(t));
        };
        hooks.setFieldStyle = [this](int t, const QString& s) {
            calls.push_back("style " + std::to_string(t) + " " + s.toStdString());
        };
        hooks.setSyncSidebandVisible = [this](bool v) { syncVisible = v; };
        hooks.setAntennaDialFills = [this](uint32_t a, uint32_t b) { fills = {a, b}; };
        hooks.setDeviceLine = [this](const QString& t) { deviceLine = t; };
        // Returns the fixture flag, so the identification test can switch the update dialog on
        // between two items.
        hooks.updateDialogVisible = [this] { return updateVisible; };
        // Adds each turn to the running angle: -2π/40 from the first knob item, then +3π/40, gives
        // π/40.
        hooks.turnKnob = [this](double a) { knob += a; };
        handler.setHooks(hooks);
    }
    void dab() { pages.enter(page::DAB, &dabDialog); }
    // `words` is turned into a byte buffer of four bytes per word that lives only for this call.
    // The result of handleItem is returned as is: 0 for a handled page item, 1 for the
    // identification item, and kEndWalk for short or foreign items.
    int handle(uint32_t item, std::vector<uint32_t> words = {}) {
        std::vector<uint8_t> bytes(words.size() * 4);
        for (size_t i = 0; i < words.size(); ++i) proto::writeLe32(bytes.data() + 4 * i, words[i]);
        return handler.handleItem(item, WordView(bytes.data(), words.size()), redraw);
    }

    TReceiverState state;
    MainScreenModel model;
    PageTable pages;
    FakeDialog setup{{0, 1, 2, 3}};
    FakeDialog system{{1, 2, 3}, 1};
    FakeDialog memory{{0, 1, 2, 3}};
    FakeDialog dabDialog{{0}};
    PageReportHooks hooks;
    // Declared after state, model and pages, so those members are built first and already exist
    // when the handler is given references to them.
    PageReports handler{state, model, pages, {}};

    std::vector<std::string> calls;
    bool syncVisible = false;
    std::pair<uint32_t, uint32_t> fills{0, 0};
    QString deviceLine;
    bool updateVisible = false;
    double knob = 0;
    bool redraw = false;
};

// Opening the setup page shows its form, clears the antenna selection, paints both dial fills
// white, disables the main controls and asks for no redraw.
TEST_F(PageReportsTest, PageOpenShowsTheFormAndLocksTheMainScreen) {
    state.KroSelected = true;
    EXPECT_EQ(handle(pageOpen(page::Setup)), 0);
    EXPECT_TRUE(setup.visible);
    EXPECT_FALSE(state.KroSelected);
    EXPECT_EQ(fills, std::make_pair(colour::White, colour::White));
    EXPECT_EQ(calls, (std::vector<std::string>{"main off"}));
    EXPECT_FALSE(redraw);
}

// The name check is exact and case-sensitive: "B_OFF" stays enabled but "b_off" does not, and an
// empty name is never kept.
TEST(PageOpenTest, OnlyPowerVolumesAndKnobStayUsable) {
    for (const char* name : {"B_OFF", "SBLSP", "SBKH", "S_Geber"})
        EXPECT_TRUE(staysEnabledWhilePageOpen(name));
    for (const char* name : {"B_Tune", "B_Recorder", "EFreq1", "TB_Att", "S_Pitch", "b_off", ""})
        EXPECT_FALSE(staysEnabledWhilePageOpen(name)) << name;
}

// The DAB page leaves the main controls alone and only locks the recorder key.
TEST_F(PageReportsTest, DabPageOpenOnlyDisablesTheRecorderKey) {
    dab();
    handle(pageOpen(page::DAB));
    EXPECT_TRUE(dabDialog.visible);
    EXPECT_EQ(calls, (std::vector<std::string>{"recorder off"}));
}

// Page 7 has no form, so the only effect left is clearing KroSelected; no hook is called.
TEST_F(PageReportsTest, PageOpenForAnEmptySlotOnlyClearsTheAntennaSelection) {
    state.KroSelected = true;
    handle(pageOpen(7));
    EXPECT_FALSE(state.KroSelected);
    EXPECT_TRUE(calls.empty());
}

// Closing unfocuses the selected field, re-enables the main screen and refocuses the same field;
// tag::EBW appears as 2 in these strings.
TEST_F(PageReportsTest, PageCloseReleasesEverything) {
    state.SelectedField = tag::EBW;
    handle(pageOpen(page::Setup));
    calls.clear();
    handle(pageClose(page::Setup));
    EXPECT_FALSE(setup.visible);
    EXPECT_EQ(calls, (std::vector<std::string>{"unfocus 2", "main on", "focus 2"}));

    // The DAB page closes the recorder key's lock even when its form was never entered or shown.
    calls.clear();
    // "recorder on" comes between the unfocus and "main on", even though dab() was never called in
    // this test.
    handle(pageClose(page::DAB));
    EXPECT_EQ(calls, (std::vector<std::string>{"unfocus 2", "recorder on", "main on", "focus 2"}));
}

// Selecting tag 19 moves the selection to EFreq1 and holds the tune key down. Both the old and the
// new field get mark 2, and a redraw is asked for.
TEST_F(PageReportsTest, TuneSelectionPressesTheTuneKeyUntilAnotherFieldIsSelected) {
    state.SelectedField = tag::EBW;
    handle(selection(19));
    EXPECT_EQ(state.SelectedField, tag::EFreq1);
    EXPECT_TRUE(model.B_Tune.Pressed);
    EXPECT_TRUE(model.B_Tune.StaysPressed);
    EXPECT_EQ(model.Marks[tag::EBW], 2);
    EXPECT_EQ(model.Marks[tag::EFreq1], 2);
    EXPECT_TRUE(redraw);

    model.Marks = {};
    redraw = false;
    handle(selection(tag::EFreq2));  // the transmit frequency keeps the tune key
    EXPECT_TRUE(model.B_Tune.Pressed);
    EXPECT_EQ(state.SelectedField, tag::EFreq2);
    EXPECT_EQ(model.Marks[tag::EFreq1], 2);
    EXPECT_EQ(model.Marks[tag::EFreq2], 2);
    EXPECT_FALSE(syncVisible);

    // Any selection other than EFreq1 or EFreq2 releases the tune key. EDemod (tag 1) also shows
    // the sync sideband, which the next selection of EShift hides again.
    handle(selection(tag::EDemod));
    EXPECT_FALSE(model.B_Tune.Pressed);
    EXPECT_FALSE(model.B_Tune.StaysPressed);
    EXPECT_EQ(state.SelectedField, tag::EDemod);
    EXPECT_TRUE(syncVisible);
    EXPECT_EQ(calls.back(), "focus 1");

    handle(selection(tag::EShift));
    EXPECT_FALSE(syncVisible);
}

// Tags 20, 25, 33, 37 and 200 have no field. Each one still releases tune and the antenna
// selection, but keeps EFreq1 selected, sets no mark and asks for no redraw.
TEST_F(PageReportsTest, SelectionOfATagWithoutAFieldOnlyReleasesTuneAndAntenna) {
    handle(selection(19));
    model.Marks = {};
    redraw = false;
    state.KroSelected = true;
    for (int f : {20, 25, 33, 37, 200}) {
        handle(selection(f));
        EXPECT_EQ(state.SelectedField, tag::EFreq1) << f;
    }
    EXPECT_FALSE(model.B_Tune.Pressed);
    EXPECT_FALSE(state.KroSelected);
    EXPECT_FALSE(redraw);
    for (uint8_t m : model.Marks) EXPECT_EQ(m, 0);
}

// With where 0x0010, row 1 selects the antenna dial (yellow and light yellow fills) and row 0
// clears it (white). The main selection is untouched either way.
TEST_F(PageReportsTest, AntennaSelectionColoursTheDial) {
    handle(selection(1, 0x0010));
    EXPECT_TRUE(state.KroSelected);
    EXPECT_EQ(fills, std::make_pair(colour::Yellow, colour::LightYellow));
    handle(selection(0, 0x0010));
    EXPECT_FALSE(state.KroSelected);
    EXPECT_EQ(fills, std::make_pair(colour::White, colour::White));
    EXPECT_EQ(state.SelectedField, tag::EFreq1);  // the main selection is untouched
}

// The old row 1 falls back to Edit1Style3 and the new row 3 takes Edit1Style4.
TEST_F(PageReportsTest, DialogSelectionRestylesOldAndNewRow) {
    handle(selection(3, page::System));
    EXPECT_EQ(system.selectedRow(), 3);
    EXPECT_EQ(system.styles[1], QStringLiteral("Edit1Style3"));
    EXPECT_EQ(system.styles[3], QStringLiteral("Edit1Style4"));

    system.styles.clear();
    handle(selection(9, page::System));  // no such row
    EXPECT_EQ(system.selectedRow(), 3);
    EXPECT_TRUE(system.styles.empty());

    handle(selection(2, page::Memory));  // the memory page keeps its own highlight
    EXPECT_EQ(memory.selectedRow(), 0);
    EXPECT_TRUE(memory.styles.empty());

    handle(selection(2, 0x0102));  // a page number beyond the table
    handle(selection(2, 7));       // a page without a form
    // None of the foreign or form-less selections reach the setup form or the main field.
    EXPECT_EQ(setup.selectedRow(), 0);
    EXPECT_EQ(state.SelectedField, tag::EFreq1);
}

// Selecting DAB row 0 styles that row Edit1Style2 and sets the selected main field (EBW, shown as
// 2) to Edit1Style1.
TEST_F(PageReportsTest, DabSelectionsStyleTheChannelField) {
    dab();
    state.SelectedField = tag::EBW;
    handle(selection(0, page::DAB));
    EXPECT_EQ(dabDialog.styles[0], QStringLiteral("Edit1Style2"));
    EXPECT_EQ(calls, (std::vector<std::string>{"style 2 Edit1Style1"}));

    // Later main selections restyle the DAB row: tags 12, 17 and 19 give Edit1Style2, and tags 13
    // and 16 give Edit1Style1.
    const std::pair<int, const char*> mainCases[] = {{12, "Edit1Style2"},
                                                     {13, "Edit1Style1"},
                                                     {16, "Edit1Style1"},
                                                     {17, "Edit1Style2"},
                                                     {19, "Edit1Style2"}};
    for (auto [f, style] : mainCases) {
        handle(selection(f));
        EXPECT_EQ(dabDialog.styles[0].toStdString(), style) << f;
    }
}

// Knob item with low byte 0x02: the next byte is a signed step count, so 0xFE is -2 steps of π/40
// each. The item marks S_Pitch with 1 and asks for a redraw.
TEST_F(PageReportsTest, KnobStepTurnsTheDrawnKnob) {
    EXPECT_EQ(handle(0xFE02), 0);  // two steps counter-clockwise
    EXPECT_DOUBLE_EQ(knob, -2 * 3.141592654 / 40);
    EXPECT_EQ(model.Marks[tag::S_Pitch], 1);
    EXPECT_TRUE(redraw);
    // 0x03 adds three steps; the sum is then one step, π/40, checked with a tolerance because the
    // angles are added in floating point.
    handle(0x0302);
    EXPECT_NEAR(knob, 3.141592654 / 40, 1e-12);
}

// serialText pads to at least three digits after " SN", and longer numbers are written in full, up
// to 65535.
TEST(DeviceLineTest, SerialAndVersionTexts) {
    const std::pair<uint16_t, const char*> serials[] = {
        {0, " SN000"}, {7, " SN007"}, {42, " SN042"}, {99, " SN099"}, {1234, " SN1234"}, {65535, " SN65535"}};
    for (auto [s, text] : serials) EXPECT_EQ(serialText(s).toStdString(), text);

    // programVersionText removes the dot and the three characters after it, then keeps a space
    // plus at most the last seven characters. "V1.234" becomes " V1", and "123456789" has no dot
    // and becomes " 3456789".
    const std::pair<std::optional<QString>, const char*> versions[] = {
        {std::nullopt, " "},
        {QString(), " "},
        {QStringLiteral("V1.234"), " V1"},                // the dot and three characters after it go
        {QStringLiteral("ZELKO V2.105 kV"), " O V2 kV"},  // ... then only " " and the last seven remain
        {QStringLiteral("ZELKO V2.105 kVestra"), " kVestra"},
        {QStringLiteral("123456789"), " 3456789"},  // no dot: only the shortening
        {QStringLiteral("1."), " 1"},
    };
    for (const auto& [line, text] : versions) EXPECT_EQ(programVersionText(line).toStdString(), text);

    // Positionally: the first argument as two upper-case hex digits, the low half of the third as
    // four hex digits, its high half as at least three hex digits, then the version text and the
    // serial text. 0x0123ABCD therefore gives ABCD and 123.
    EXPECT_EQ(deviceLineText(0x1A, 7, 0x0123ABCD, QStringLiteral(" V1")),
              QStringLiteral("LANV1A ZLKABCD V123 V1 SN007"));
    EXPECT_EQ(deviceLineText(0x05, 1234, 0x00020001, QStringLiteral(" ")),
              QStringLiteral("LANV05 ZLK0001 V002  SN1234"));
    // The upper half is sign-extended; a negative number is written in full.
    EXPECT_EQ(deviceLineText(0xFF, 42, 0xFFFF0010, QStringLiteral(" ")),
              QStringLiteral("LANVFF ZLK0010 VFFFFFFFF  SN042"));
}

// Identification item 0x04D2'3312: serial 0x04D2 (1234) from the upper half, device byte 0x33, and
// item byte 0x12. The value word 0x0003'0102 supplies 0102 and 003.
TEST_F(PageReportsTest, IdentificationWritesTheDeviceLineAndReturnsToTheBaseScreen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path start = std::filesystem::path(dir.path().toStdString()) / "Start.bat";
    {
        std::ofstream out(start, std::ios::binary);
        // Only the first line is used. "V7.001 kVest" loses ".001" and becomes "V7 kVest", and its
        // last seven characters give "7 kVest".
        out << "\xEF\xBB\xBFV7.001 kVest\r\nsecond line\r\n";
    }
    std::string asked;
    hooks.mapPath = [&](std::string_view p) -> std::optional<std::filesystem::path> {
        asked = std::string(p);
        return start;
    };
    handler.setHooks(hooks);
    dab();
    handle(pageOpen(page::Setup));
    handle(pageOpen(page::DAB));
    state.SelectedField = tag::EShift;
    calls.clear();

    // Returns 1 and closes every form, including the system form that was never shown. It also
    // releases the DAB recorder lock and refocuses EShift (3).
    EXPECT_EQ(handle(0x04D2'3312u, {0x0003'0102u}), 1);
    EXPECT_EQ(asked, "C:\\ZELKO\\Start.bat");
    EXPECT_EQ(deviceLine, QStringLiteral("LANV33 ZLK0102 V003 7 kVest SN1234"));
    EXPECT_FALSE(setup.visible);
    EXPECT_FALSE(dabDialog.visible);
    EXPECT_EQ(system.closes, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"unfocus 3", "recorder on", "main on", "focus 3"}));

    // While the update dialog is up the screen stays as it is.
    updateVisible = true;
    handle(pageOpen(page::Setup));
    calls.clear();
    std::filesystem::remove(start);
    // The start file is gone, so the version part is a single space. Because the update dialog is
    // visible, the open setup form stays and no hook is called.
    handle(0x0007'0112u, {0});
    EXPECT_EQ(deviceLine, QStringLiteral("LANV01 ZLK0000 V000  SN007"));  // no start file: a single space
    EXPECT_TRUE(setup.visible);
    EXPECT_TRUE(calls.empty());
}

TEST_F(PageReportsTest, ShortOrForeignItemsEndTheWalk) {
    // The handler wrote no device line and made no call, so a short item has no side effect before
    // the walk ends.
    EXPECT_EQ(handle(0x0007'0112u), PageItemHandler::kEndWalk);  // identification without its value word
    EXPECT_TRUE(deviceLine.isEmpty());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(handle(0x000000F5u, {1}), PageItemHandler::kEndWalk);  // not an item of ours
}

// The walk ends quietly at the truncated item: items before it are applied, failed stays false,
// and the redraw they asked for is kept.
TEST_F(PageReportsTest, ItemWalkStopsAtATruncatedIdentification) {
    ReportHooks reportHooks;
    ReportHandlers reports(state, model, reportHooks);
    ItemWalker walker(state, model, reportHooks, reports);
    walker.setPageItemHandler(&handler);
    walker.setDialogPages(&pages);
    // Length word, page-open 1, selection of EDemod, then an identification whose value word is missing.
    const uint32_t words[] = {16, pageOpen(page::Setup), selection(tag::EDemod), 0x0007'0112u};
    uint8_t block[sizeof words];
    for (size_t i = 0; i < 4; ++i) proto::writeLe32(block + 4 * i, words[i]);
    const WalkResult r = walker.walk(block, sizeof block);
    EXPECT_FALSE(r.failed);
    EXPECT_TRUE(r.redrawWanted);
    EXPECT_TRUE(setup.visible);
    EXPECT_EQ(state.SelectedField, tag::EDemod);
    EXPECT_TRUE(deviceLine.isEmpty());
}

// Only page::System has a form among these targets. Page 9 is empty, and -1 and 16 are outside the
// table, so at() gives null for 16 and -3.
TEST_F(PageReportsTest, PageTableRoutesReportsAndIgnoresForeignPages) {
    const uint8_t bytes[8] = {5, 0, 0, 0, 6, 0, 0, 0};
    pages.showReport(page::System, 4, WordView(bytes, 2));
    pages.showReport(9, 4, WordView(bytes, 1));
    pages.showReport(-1, 4, WordView(bytes, 1));
    pages.showReport(16, 4, WordView(bytes, 1));
    EXPECT_EQ(system.reports, (std::vector<std::pair<uint8_t, size_t>>{{4, 2}}));
    EXPECT_EQ(pages.at(16), nullptr);
    EXPECT_EQ(pages.at(-3), nullptr);
}

// Each relay sends three bytes, 0x0D, 0xB2 and the argument, and returns whatever the send hook
// returned.
TEST_F(PageReportsTest, AntennaRelayDatagram) {
    std::vector<std::vector<uint8_t>> sent;
    bool ok = true;
    hooks.sendToAntenna = [&](const uint8_t* d, size_t n) {
        sent.emplace_back(d, d + n);
        return ok;
    };
    handler.setHooks(hooks);
    // ok is true here, so the first relay reports success; the second send returns false and so
    // does the relay.
    EXPECT_TRUE(handler.sendAntennaRelay(0x40));
    ok = false;
    EXPECT_FALSE(handler.sendAntennaRelay(0));
    EXPECT_EQ(sent, (std::vector<std::vector<uint8_t>>{{0x0D, 0xB2, 0x40}, {0x0D, 0xB2, 0x00}}));
}

}  // namespace
}  // namespace kv
