// The device's page, selection and identification reports driving the real forms.
#include <gtest/gtest.h>

#include <QPushButton>

#include "dialog_fixture.h"
#include "state/page_reports.h"

namespace kv::test {
namespace {

// Builds the report word that opens a page: a fixed low byte with the page number from bit 12 up,
// so pageOpen(2) is 0x20F6.
constexpr uint32_t pageOpen(int page) { return 0xF6u | uint32_t(page) << 12; }
// Same layout as pageOpen with another low byte; pageClose(2) is 0x20F7.
constexpr uint32_t pageClose(int page) { return 0xF7u | uint32_t(page) << 12; }
// Packs a selection report: fixed low byte, the row tag from bit 8 and the target from bit 16, so
// selection(7, 1) is 0x107C0.
constexpr uint32_t selection(int tag, int where) {
    return 0xC0u | uint32_t(tag) << 8 | uint32_t(where) << 16;
}

struct Reports : DialogFixture {
    MainScreenModel model;
    std::unique_ptr<PageReports> reports;
    Reports() {
        PageReportHooks hooks;
        // The hook hands the antenna dial fills straight to F_KRO, so the loop-antenna test can
        // read the colours off the form.
        hooks.setAntennaDialFills = [this](uint32_t pitch, uint32_t pitch1) {
            dialogs->F_KRO->setDialFills(pitch, pitch1);
        };
        reports = std::make_unique<PageReports>(state, model, pages, hooks);
    }
    void item(uint32_t word, std::initializer_list<uint32_t> following = {}) {
        const Words words(following);
        bool redraw = false;
        // The redraw flag is only an output of handleItem and is dropped here; the tests check the
        // forms instead.
        reports->handleItem(word, words.view(), redraw);
    }
};

TEST(PageReportsOnForms, OpenSelectAndClose) {
    Reports r;
    TF_Setup& setup = *r.dialogs->F_Setup;
    r.item(pageOpen(1));
    EXPECT_TRUE(setup.isVisible());
    r.item(selection(7, 1));
    EXPECT_EQ(setup.selectedRow(), 7);
    EXPECT_EQ(setup.rowStyle(7), "Edit1Style4");
    EXPECT_EQ(setup.rowStyle(0), "Edit1Style3");
    r.item(selection(14, 1));  // no such row: nothing changes
    EXPECT_EQ(setup.selectedRow(), 7);
    r.item(pageClose(1));
    EXPECT_FALSE(setup.isVisible());
    EXPECT_TRUE(r.sent.empty());  // the forms send nothing on their own
}

TEST(PageReportsOnForms, IdentificationClosesEveryPage) {
    Reports r;
    for (int page : {2, 4, 10, 15}) r.item(pageOpen(page));
    EXPECT_TRUE(r.dialogs->F_WiFi->isVisible());
    EXPECT_TRUE(r.dialogs->F_DAB->isVisible());
    // An identification item with one following word; every page opened above must be hidden
    // afterwards.
    r.item(0x12u | 0x01u << 8, {0x00010002});
    for (PageForm* form :
         {static_cast<PageForm*>(r.dialogs->F_System), static_cast<PageForm*>(r.dialogs->F_Mike),
          static_cast<PageForm*>(r.dialogs->F_WiFi), static_cast<PageForm*>(r.dialogs->F_DAB)})
        EXPECT_FALSE(form->isVisible()) << form->objectName().toStdString();
}

TEST(PageReportsOnForms, LoopAntennaSelectionColoursTheDial) {
    Reports r;
    TF_KRO& kro = *r.dialogs->F_KRO;
    // A selection aimed at 0x10 reaches the KRO dial through the hook: tag 1 gives the yellow and
    // pale fills, tag 0 resets both to white.
    r.item(selection(1, 0x10));
    EXPECT_EQ(kro.S_Pitch->fill(), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(kro.S_Pitch1->fill(), QColor(0xFF, 0xFA, 0xCD));
    r.item(selection(0, 0x10));
    EXPECT_EQ(kro.S_Pitch->fill(), QColor(Qt::white));
    EXPECT_EQ(kro.S_Pitch1->fill(), QColor(Qt::white));
}

TEST(PageReportsOnForms, DabChannelStyleFollowsTheSelection) {
    Reports r;
    TF_DAB& dab = *r.dialogs->F_DAB;
    // Row 0 of the DAB page takes its style from the last selection: (14, 0) gives Edit1Style1,
    // (0, 15) Edit1Style2.
    r.item(selection(14, 0));
    EXPECT_EQ(dab.rowStyle(0), "Edit1Style1");
    r.item(selection(0, 15));
    EXPECT_EQ(dab.rowStyle(0), "Edit1Style2");
}

TEST(PageReportsOnForms, EveryWayTheSystemPageClosesChecksTheSerialOnce) {
    using Bytes = std::vector<uint8_t>;
    // The one record every closing path must send; the loop below picks it out of all sent traffic
    // by its first byte.
    const Bytes serialRecord{0x17, 0xB3, 0x35, 0x12};
    struct Path {
        const char* name;
        void (*close)(Reports&);
    };
    const Path paths[] = {
        {"its key, then the device's close report",
         [](Reports& r) {
             r.dialogs->F_System->B_OK->click();
             r.item(pageClose(2));
         }},
        {"the device's close report", [](Reports& r) { r.item(pageClose(2)); }},
        {"the identification", [](Reports& r) { r.item(0x12u | 0x01u << 8, {0x00010002}); }},
        // The touch lock closes the visible pages as plain windows.
        {"the touch lock", [](Reports& r) { static_cast<QWidget*>(r.dialogs->F_System.data())->close(); }},
    };
    // Each path gets a fresh fixture so the sent list and the agreed serial start clean.
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        Reports r;
        r.pages.showReport(2, 17, Words{0x1234}.view());  // the first serial is the agreed one
        r.item(pageOpen(2));
        // The report after the page opens changes the serial, so the close has a difference to
        // send.
        r.pages.showReport(2, 17, Words{0x1235}.view());
        path.close(r);
        EXPECT_FALSE(r.dialogs->F_System->isVisible());
        std::vector<Bytes> serials;
        for (const Sent& s : r.sent)
            if (s.bytes.front() == 0x17) serials.push_back(s.bytes);
        EXPECT_EQ(serials, std::vector<Bytes>{serialRecord});
        // Closed again without a change: nothing more.
        r.item(pageOpen(2));
        // This second close follows a reopen with no serial change in between.
        path.close(r);
        size_t count = 0;
        for (const Sent& s : r.sent) count += s.bytes.front() == 0x17;
        EXPECT_EQ(count, 1u);
    }
}

}  // namespace
}  // namespace kv::test
