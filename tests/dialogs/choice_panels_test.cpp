#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "dialog_fixture.h"

namespace kv::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Each case compares an encoder's output with the exact bytes it must produce, so any change to a
// record's layout shows up here.
TEST(ChoicePanels, EachCellSendsItsItem) {
    struct Case {
        const char* what;
        Bytes item;
        Bytes expected;
    };
    // Worked step record: 45000 is 0xAFC8, written low byte first as C8 AF 00 00 after F5 20 00. A
    // second seven-byte record, F5 1B 00 and a digit, follows it, so every step item is 14 bytes
    // long.
    const Case cases[] = {
        {"LSBQ", choice::demodulatorItem(25), {0xF5, 0x01, 0x00, 0x19, 0x00, 0x00, 0x00}},
        {"FM-W", choice::demodulatorItem(8), {0xF5, 0x01, 0x00, 0x08, 0x00, 0x00, 0x00}},
        {"bandwidth 0", choice::bandwidthItem(0), {0xF5, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"bandwidth 14", choice::bandwidthItem(14), {0xF5, 0x02, 0x00, 0x0E, 0x00, 0x00, 0x00}},
        {"1 k",
         choice::stepItem(10000),
         {0xF5, 0x20, 0x00, 0x10, 0x27, 0x00, 0x00, 0xF5, 0x1B, 0x00, 0x03, 0, 0, 0}},
        {"4,5 k",
         choice::stepItem(45000),
         {0xF5, 0x20, 0x00, 0xC8, 0xAF, 0x00, 0x00, 0xF5, 0x1B, 0x00, 0x03, 0, 0, 0}},
        {"500 k",
         choice::stepItem(5000000),
         {0xF5, 0x20, 0x00, 0x40, 0x4B, 0x4C, 0x00, 0xF5, 0x1B, 0x00, 0x06, 0, 0, 0}},
        // The 8,333 k step has no digit of its own: it goes out with the digit of its neighbours, 4.
        {"8,333 k",
         choice::stepItem(83333),
         {0xF5, 0x20, 0x00, 0x85, 0x45, 0x01, 0x00, 0xF5, 0x1B, 0x00, 0x04, 0, 0, 0}},
    };
    // The case name is streamed into a failure, so a mismatch names the cell.
    for (const Case& c : cases) EXPECT_EQ(c.item, c.expected) << c.what;
    // Every step cell sends a defined digit whatever was chosen before.
    for (const auto& cell : choice::kSteps) EXPECT_EQ(choice::stepItem(cell.tag).size(), 14u) << cell.label;
}

// Tags 3 and 7 share one label set whatever fmSet says, and so do 9 and 25. Tag 41 fills only the
// first six cells. Tag 8 fills eight cells with fmSet, and only cells 1, 2, 4 and 6 without it.
TEST(ChoicePanels, BandwidthLabelsFollowTheDemodulator) {
    struct Case {
        uint8_t demod;
        bool fmSet;
        std::array<const char*, choice::kBandwidthCells> labels;
    };
    const Case cases[] = {
        {3,
         false,
         {"3,0k", "3,5k", "4,0k", "4,5k", "5,0k", "6,0k", "7,0k", "8,0k", "9,0k", "10,0k", "12,0k", "14,0k",
          "16,0k", "18,0k", "20,0k"}},
        {7,
         true,
         {"3,0k", "3,5k", "4,0k", "4,5k", "5,0k", "6,0k", "7,0k", "8,0k", "9,0k", "10,0k", "12,0k", "14,0k",
          "16,0k", "18,0k", "20,0k"}},
        {9,
         false,
         {"1,5k", "1,75k", "2,0k", "2,25k", "2,5k", "3,0k", "3,5k", "4,0k", "4,5k", "5,0k", "6,0k", "7,0k",
          "8,0k", "9,0k", "10,0k"}},
        {25,
         true,
         {"1,5k", "1,75k", "2,0k", "2,25k", "2,5k", "3,0k", "3,5k", "4,0k", "4,5k", "5,0k", "6,0k", "7,0k",
          "8,0k", "9,0k", "10,0k"}},
        {41, false, {"125", "250", "500", "1,0k", "2,0k", "4,0k", "", "", "", "", "", "", "", "", ""}},
        {8,
         true,
         {"38k S", "50k S", "60k HQ", "60k S", "120k HQ", "140k S", "240k HQ", "300k HQ", "", "", "", "", "",
          "", ""}},
        {8, false, {"", "50k S", "60k HQ", "", "120k HQ", "", "240k HQ", "", "", "", "", "", "", "", ""}},
    };
    // Every one of the kBandwidthCells labels is checked, empty ones too. This catches a stale
    // label left in a cell that this demodulator does not use.
    for (const Case& c : cases) {
        const auto labels = choice::bandwidthLabels(c.demod, c.fmSet);
        for (int k = 0; k < choice::kBandwidthCells; ++k)
            EXPECT_EQ(labels[size_t(k)], QString::fromLatin1(c.labels[size_t(k)]))
                << int(c.demod) << " cell " << k;
    }
}

// Uses the demodulator panel, which opens application-modal, so while it is open the rest of the
// application takes no input.
TEST(ChoicePanels, ATapQueuesTheRecordAndClosesThePanel) {
    DialogFixture f;
    TF_Demods& demods = *f.dialogs->F_Demods;
    demods.open();
    ASSERT_TRUE(demods.isVisible());
    EXPECT_EQ(demods.windowModality(), Qt::ApplicationModal);
    ChoiceCell* lsbq = demods.cell(25);
    ASSERT_NE(lsbq, nullptr);
    EXPECT_EQ(lsbq->label()->text(), "LSBQ");
    // LSBQ sits in the third column of the second row. The column pitch is 152, which is the
    // 145-pixel cell width plus a 7-pixel gap.
    EXPECT_EQ(lsbq->geometry(), QRect(8 + 2 * 152, 104, 145, 81));
    QTest::mouseClick(lsbq, Qt::LeftButton, Qt::NoModifier, lsbq->rect().center());
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(f.sent[0].bytes, (Bytes{0xF5, 0x01, 0x00, 0x19, 0x00, 0x00, 0x00}));
    // Refuse is the policy under which a full queue rejects the record instead of dropping it, as
    // the next test shows.
    EXPECT_EQ(f.sent[0].policy, LimitPolicy::Refuse);
    EXPECT_FALSE(demods.isVisible());

    // A press that leaves the cell before it is released chooses nothing.
    demods.open();
    // The press and the release are sent apart, so the release can land outside the cell at (-5,
    // -5). A click would press and release at the same point.
    QTest::mousePress(lsbq, Qt::LeftButton, Qt::NoModifier, lsbq->rect().center());
    QTest::mouseRelease(lsbq, Qt::LeftButton, Qt::NoModifier, QPoint(-5, -5));
    EXPECT_EQ(f.sent.size(), 1u);
    EXPECT_TRUE(demods.isVisible());
    demods.close();
}

// The fixture refuses Refuse-policy appends while queueFull is set, so the tap queues nothing and
// the panel must stay open for another try.
TEST(ChoicePanels, AFullQueueShowsTheMessageAndKeepsThePanelOpen) {
    DialogFixture f;
    f.queueFull = true;
    TF_Steps& steps = *f.dialogs->F_Steps;
    steps.open();
    ChoiceCell* cell = steps.cell(45000);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->label()->text(), "4,5 k");
    // Step cells are 177 wide on a 184 pitch, so the third column starts at x = 376.
    EXPECT_EQ(cell->geometry(), QRect(8 + 2 * 184, 8, 177, 113));
    QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
    EXPECT_TRUE(f.sent.empty());
    EXPECT_EQ(f.messages, std::vector<QString>{"No WiFi Connection!"});
    EXPECT_TRUE(steps.isVisible());
    // The queue drains; the next tap goes through.
    f.queueFull = false;
    QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
    ASSERT_EQ(f.sent.size(), 1u);
    // Fourteen bytes means the step record went out together with its digit record.
    EXPECT_EQ(f.sent[0].bytes.size(), 14u);
    EXPECT_FALSE(steps.isVisible());
}

TEST(ChoicePanels, TheBandwidthPanelRelabelsOnEveryShowingAndEmptyCellsStillSend) {
    DialogFixture f;
    TF_BWs& bws = *f.dialogs->F_BWs;
    // The panel's size and its "Hz" unit label are checked before the first opening. Later
    // openings must not change them.
    EXPECT_EQ(bws.size(), QSize(1737, 218));
    EXPECT_EQ(bws.Label16->text(), "Hz");
    // Cell k: column k div 2, upper row for even k.
    EXPECT_EQ(bws.cell(0)->geometry(), QRect(8, 8, 209, 97));
    // Cell 13 is odd, so it sits in the lower row at y = 112, in column 13 div 2 = 6, at x = 8 + 6
    // * 216 = 1304.
    EXPECT_EQ(bws.cell(13)->geometry(), QRect(8 + 6 * 216, 112, 209, 97));
    EXPECT_EQ(bws.cell(14)->geometry(), QRect(8 + 7 * 216, 8, 209, 97));
    // Label names count from one, so cell 3 carries LBW4.
    EXPECT_EQ(bws.labelOf(3)->objectName(), "LBW4");

    f.state.Demodulator = 8;
    f.state.FmBandwidthSet = false;
    // Labels are recomputed from state on each open(), which is why the test changes state before
    // every open.
    bws.open();
    EXPECT_EQ(bws.labelOf(0)->text(), "");
    EXPECT_EQ(bws.labelOf(1)->text(), "50k S");
    // Cell 0 has no label for this demodulator, yet tapping it still queues bandwidth item 0.
    QTest::mouseClick(bws.cell(0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(f.sent[0].bytes, (Bytes{0xF5, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}));

    f.state.FmBandwidthSet = true;
    // Only the flag changed since the last opening, yet the labels follow it.
    bws.open();
    EXPECT_EQ(bws.labelOf(0)->text(), "38k S");
    bws.close();
    f.state.Demodulator = 41;
    bws.open();
    EXPECT_EQ(bws.labelOf(0)->text(), "125");
    EXPECT_EQ(bws.labelOf(14)->text(), "");
    EXPECT_EQ(bws.Label16->text(), "Hz");
    // The unit cell takes no tap.
    f.sent.clear();
    // The unit label's parent is the cell that shows "Hz". It is not a choice, so a tap on it
    // neither queues a record nor closes the panel.
    QWidget* unit = bws.Label16->parentWidget();
    QTest::mouseClick(unit, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_TRUE(f.sent.empty());
    EXPECT_TRUE(bws.isVisible());
    bws.close();
}

}  // namespace
}  // namespace kv::test
