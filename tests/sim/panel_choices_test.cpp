// Every cell of the interface's choice panels, sent to the simulated receiver: the receiver takes the
// choice and reports the new setting back.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "dialogs/choice_panels.h"
#include "link/command_records.h"
#include "sim/command_parser.h"
#include "sim/device_model.h"

namespace kv::sim {
namespace {

// Holds one simulated receiver, built from the model with argument 5, whose session is already
// started, so each test cell begins from the same state.
struct Receiver {
    DeviceModel model{5};
    Receiver() {
        model.startSession();
        // Drops the reports the session start produced, so send() sees only the reports its own
        // item causes.
        model.reports().clear();
    }
    // Sends one queue item; returns the value of the newest main report `number` it caused (nullopt: none).
    std::optional<uint32_t> send(const std::vector<uint8_t>& item, int number) {
        CommandParser parser;
        std::vector<Command> commands;
        parser.feed(item.data(), item.size(), commands);
        // The parser must use up the whole item; leftover bytes would mean the item ended inside a
        // command.
        EXPECT_EQ(parser.pendingBytes(), 0u);
        for (const Command& c : commands) model.apply(c);
        std::optional<uint32_t> value;
        for (const ReportItem& r : model.reports()) {
            // Matches the low 24 bits of the item word, e.g. number 2 gives 0x0002F5; a later
            // match overwrites, so the newest report wins.
            if (r.size() > 1 && (r[0] & 0x00FFFFFFu) == (0xF5u | uint32_t(number) << 8)) value = r[1];
        }
        // Cleared so the next send starts with no reports.
        model.reports().clear();
        return value;
    }
};

TEST(PanelChoices, TheReceiverTakesAndReportsEveryCell) {
    for (const auto* row : {&choice::kDemodUpper, &choice::kDemodLower}) {
        for (const choice::Cell& cell : *row) {
            Receiver r;
            r.model.state().demod = cell.tag == kUsb ? kLsb : kUsb;  // a change every time
            EXPECT_EQ(r.send(choice::demodulatorItem(cell.tag), 1), uint32_t(cell.tag)) << cell.label;
            EXPECT_EQ(r.model.state().demod, cell.tag) << cell.label;
        }
    }
    for (uint8_t demod : {kUsb, kUsbq, kDigi, kFmW}) {
        for (int k = 0; k < choice::kBandwidthCells; ++k) {
            Receiver r;
            r.model.state().demod = demod;
            const auto reported = r.send(choice::bandwidthItem(k), 2);
            // The expected code is the cell index capped at the demodulator's last code: with
            // three codes, cell 5 expects code 2.
            const int code = std::min(k, bandwidthCodeCount(demod) - 1);
            EXPECT_EQ(r.model.state().bandwidthCode, code) << int(demod) << " cell " << k;
            // Asserted first so the dereference below never meets an empty result.
            ASSERT_TRUE(reported) << int(demod) << " cell " << k;
            EXPECT_EQ(*reported, uint32_t(bandwidthReportValue(demod, code)));
        }
    }
    for (const choice::Cell& cell : choice::kSteps) {
        Receiver r;
        r.model.state().tuningStep = cell.tag == 1000 ? 100 : 1000;
        EXPECT_EQ(r.send(choice::stepItem(cell.tag), 32), uint32_t(cell.tag)) << cell.label;
        EXPECT_EQ(r.model.state().tuningStep, cell.tag) << cell.label;
        EXPECT_EQ(r.model.state().stepDigit, cmd::stepDigitFor(cell.tag).value()) << cell.label;
    }
}

}  // namespace
}  // namespace kv::sim
