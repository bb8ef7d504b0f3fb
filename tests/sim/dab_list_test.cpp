// The simulated receiver's DAB list: an ensemble longer than the interface's nine rows, a window that the
// device moves with scroll reports, and the DAB page opened again by "Discover DAB" while it is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sim/command_parser.h"
#include "sim/device_model.h"

namespace kv::sim {
namespace {

struct Dab {
    DeviceModel m{3};
    Dab() {
        m.startSession();
        m.reports().clear();
        send({0x01, 0x0D, 0x12});  // Mem/Direct
        send({0x01, 0x0A, 0x45});  // "Discover DAB"
        for (int frame = 0; frame < 400; ++frame) m.tick(frame * 0.0125, {}, nullptr);
        m.reports().clear();
    }
    std::vector<ReportItem> send(std::vector<uint8_t> bytes) {
        CommandParser p;
        std::vector<Command> cmds;
        p.feed(bytes.data(), bytes.size(), cmds);
        for (const auto& c : cmds) m.apply(c);
        std::vector<ReportItem> out(m.reports().begin(), m.reports().end());
        m.reports().clear();
        return out;
    }
    // The scroll reports among `items`: +1 a row down, -1 a row up.
    static std::vector<int> scrolls(const std::vector<ReportItem>& items) {
        std::vector<int> out;
        for (const auto& i : items)
            if (i[0] == parameterWord(0, 15)) out.push_back(i.at(2) == 0 ? 1 : -1);
        return out;
    }
};

TEST(SimulatedDab, TheFirstEnsembleIsLongerThanTheListShows) {
    Dab d;
    ASSERT_NE(d.m.dabProgramme(), nullptr);
    EXPECT_EQ(d.m.state().dabRowsShown, 12);
    EXPECT_EQ(d.m.state().dabTop, 0);
}

TEST(SimulatedDab, AfterATapTheKnobMovesTheWindowWithinTheEnsemble) {
    Dab d;
    EXPECT_TRUE(Dab::scrolls(d.send({0xF5, 4, 15})).empty());  // row 5 is in view: nothing moves
    EXPECT_EQ(d.m.state().dabSelected, 4);
    // Knob steps of two counts each: down four rows, but the window stops at row 12 - 9 = 3.
    EXPECT_EQ(Dab::scrolls(d.send({0x02, 8})), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(d.m.state().dabTop, 3);
    EXPECT_EQ(Dab::scrolls(d.send({0x02, 0xFC})), (std::vector<int>{-1, -1}));
    EXPECT_EQ(d.m.state().dabTop, 1);
    // A tap on the last row keeps the window; another ensemble lists from the top again.
    d.send({0xF5, 11, 15});
    EXPECT_EQ(d.m.state().dabTop, 3);
    d.send({0xC0, 0, 15, 13});  // the channel field: the knob steps the ensembles
    EXPECT_EQ(Dab::scrolls(d.send({0x02, 2})), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(d.m.state().dabTop, 0);
}

TEST(SimulatedDab, DiscoverDabWhileThePageIsOpenOpensItAgain) {
    Dab d;
    ASSERT_TRUE(d.m.state().dabOpen);
    d.send({0x01, 0x0D, 0x12});
    const auto out = d.send({0x01, 0x0A, 0x45});
    EXPECT_NE(std::find(out.begin(), out.end(), pageOpenItem(15)), out.end());
    EXPECT_EQ(d.m.state().dabTop, 0);
}

}  // namespace
}  // namespace kv::sim
