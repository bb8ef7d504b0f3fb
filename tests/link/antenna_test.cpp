#include "link/antenna.h"

#include <gtest/gtest.h>

namespace kv::antenna {
namespace {

// Both datagrams start with 0x0D. A set datagram carries 0xB2 and the value as its third byte; a
// status request carries 0x12 and a zero.
TEST(Antenna, Datagrams) {
    EXPECT_EQ(setDatagram(116), (Datagram{0x0D, 0xB2, 116}));
    EXPECT_EQ(setDatagram(0), (Datagram{0x0D, 0xB2, 0x00}));
    EXPECT_EQ(statusRequest(), (Datagram{0x0D, 0x12, 0x00}));
}

// Only exactly four decimal parts, each 0..255 and with no surrounding space or sign, are
// accepted. The four-digit part "0002" is refused even though its value fits. Names, IPv6 text, an
// empty part and the empty string are refused as well.
TEST(Antenna, DottedAddresses) {
    const std::vector<std::pair<const char*, std::optional<uint32_t>>> table = {
        {"192.168.4.2", 0xC0A80402u},
        {"127.0.0.1", 0x7F000001u},
        {"0.0.0.0", 0u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"192.168.4", std::nullopt},
        {"192.168.4.2.1", std::nullopt},
        {"192.168.4.256", std::nullopt},
        {"192.168.4.0002", std::nullopt},
        {"192.168..2", std::nullopt},
        {" 192.168.4.2", std::nullopt},
        {"192.168.4.2 ", std::nullopt},
        {"+1.2.3.4", std::nullopt},
        {"localhost", std::nullopt},
        {"::1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, want] : table) EXPECT_EQ(parseIpv4(text), want) << text;
}

TEST(Antenna, ReportedAddressMustBeOnTheBridgesNetwork) {
    struct Case {
        const char* reported;
        const char* bridge;
        bool taken;
    };
    const std::vector<Case> table = {
        // The unit: the bridge at 192.168.4.1, the rotator beside it.
        {"192.168.4.2", "192.168.4.1", true},
        {"192.168.4.254", "192.168.4.1", true},
        {"192.168.4.1", "192.168.4.1", false},    // the bridge itself
        {"192.168.4.0", "192.168.4.1", false},    // the network's own address
        {"192.168.4.255", "192.168.4.1", false},  // its broadcast address
        {"192.168.5.2", "192.168.4.1", false},    // another network
        {"8.8.8.8", "192.168.4.1", false},
        {"255.255.255.255", "192.168.4.1", false},
        {"224.0.0.1", "192.168.4.1", false},
        {"127.0.0.1", "192.168.4.1", false},
        {"0.0.0.0", "192.168.4.1", false},
        {"", "192.168.4.1", false},
        {"192.168.4.x", "192.168.4.1", false},
        // A loopback rig keeps the datagrams on this machine.
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.2", "127.0.0.1", true},
        {"127.0.0.1", "localhost", true},
        {"192.168.4.2", "127.0.0.1", false},
        {"10.0.0.2", "localhost", false},
        // A bridge given by name: no reported address is taken.
        {"192.168.4.2", "kvestra.local", false},
    };
    for (const Case& c : table)
        EXPECT_EQ(acceptReportedAddress(c.reported, c.bridge), c.taken) << c.reported << " / " << c.bridge;
}

}  // namespace
}  // namespace kv::antenna
