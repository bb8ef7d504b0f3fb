// The receiver understands the bytes the interface's own record builders produce.
#include <gtest/gtest.h>

#include "link/command_records.h"
#include "sim/device_model.h"

namespace kv::sim {
namespace {

using cmd::Button;
using cmd::Bytes;
using cmd::Page;
using cmd::Param;
using K = Command::Kind;

// pendingBytes must be zero: each builder's bytes form whole commands with nothing left over in
// the parser.
std::vector<Command> parse(const Bytes& b) {
    CommandParser p;
    std::vector<Command> out;
    p.feed(b.data(), b.size(), out);
    EXPECT_EQ(p.pendingBytes(), 0u);
    return out;
}

TEST(InterfaceCommands, EveryBuilderParsesIntoItsKind) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<K> kinds;
    } cases[] = {
        {"frequency", cmd::parameterRecord(Param::Frequency, 140'740'000), {K::Record}},
        {"step panel item", cmd::tuningStepItem(10000), {K::Record, K::Record}},
        {"DAB programme", cmd::shortRecord(2, Page::Dab), {K::ShortRecord}},
        {"setup key", cmd::buttonRecord(Button::B_Setup), {K::Button}},
        {"memory touch",
         cmd::join(
             {cmd::selectionRecord(3, Page::Memory, 0), cmd::buttonRecord(cmd::memoryTouchButton(2, 3))}),
         {K::Selection, K::Button}},
        {"antenna knob", cmd::shortSelectionRecord(1, Page::LoopAntenna), {K::ShortSelection}},
        {"knob", cmd::knobStepRecord(-2), {K::KnobStep}},
        {"external antenna", cmd::settingRecord(0xB2, 1), {K::Setting}},
        {"serial number", cmd::settingRecord16(0xB3, 1234), {K::Setting}},
        {"Wi-Fi set", cmd::singleByte(0x08), {K::Single}},
        {"acknowledgement", cmd::frameAck(0x123456), {K::Ack}},
        {"equaliser", cmd::microphoneLevelRecord(0, 0), {K::Record}},
    };
    // Kinds must match in count and order; the memory touch, for instance, is a selection followed
    // by a button.
    for (const auto& c : cases) {
        auto cmds = parse(c.bytes);
        ASSERT_EQ(cmds.size(), c.kinds.size()) << c.what;
        for (size_t i = 0; i < cmds.size(); ++i) EXPECT_EQ(cmds[i].kind, c.kinds[i]) << c.what;
    }
    // The acknowledgement's 24-bit number and the 16-bit setting arrive whole in Command::value.
    EXPECT_EQ(parse(cmd::frameAck(0x123456))[0].value, 0x123456);
    EXPECT_EQ(parse(cmd::settingRecord16(0xB3, 1234))[0].value, 1234);
}

TEST(InterfaceCommands, TheDeviceActsOnThem) {
    DeviceModel m(2);
    m.startSession();
    auto apply = [&](const Bytes& b) {
        for (const auto& c : parse(b)) m.apply(c);
    };
    // A step of 10000 units is 1 kHz; with this step, one detent later adds 10'000.
    apply(cmd::tuningStepItem(10000));
    EXPECT_EQ(m.state().tuningStep, 10000);
    EXPECT_EQ(m.state().stepDigit, 3);
    apply(cmd::parameterRecord(Param::Demodulator, 8));
    EXPECT_EQ(m.state().demod, kFmW);
    apply(cmd::microphoneLevelRecord(5, 10));
    EXPECT_EQ(m.state().equaliser[5], 53);
    apply(cmd::buttonRecord(Button::B_Mike));
    EXPECT_EQ(m.state().openPage, 4);
    apply(cmd::buttonRecord(Button::MikeExit));
    EXPECT_EQ(m.state().openPage, 0);
    // Tag 0 on the main page gives the knob back to the frequency, so one detent moves 71'500'000
    // up one 1 kHz step.
    apply(cmd::selectionRecord(0, Page::Main, 13));
    apply(cmd::knobStepRecord(2));
    EXPECT_EQ(m.state().frequency, 71'510'000);
}

}  // namespace
}  // namespace kv::sim
