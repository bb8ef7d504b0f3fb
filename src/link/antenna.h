// The loop antenna's rotator: the datagrams it takes (UDP, port 55556) and which reported addresses the
// interface may send them to.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kv::antenna {

using Datagram = std::array<uint8_t, 3>;

inline constexpr uint8_t kGroup = 0x0D;
inline constexpr uint8_t kSet = 0xB2;            // switch on and turn to p (1..232), or off (0)
inline constexpr uint8_t kStatusRequest = 0x12;  // the rotator answers with its status
inline constexpr int kPositions = 232;           // steps of 180 degrees

// 0x0D 0xB2 p.
inline Datagram setDatagram(uint8_t p) { return {kGroup, kSet, p}; }
// 0x0D 0x12 0x00.
inline Datagram statusRequest() { return {kGroup, kStatusRequest, 0}; }

// An IPv4 address in dotted text ("192.168.4.2") as a host-order number; nothing for anything else
// (names, IPv6, missing or extra parts, parts above 255, leading signs or blanks).
std::optional<uint32_t> parseIpv4(std::string_view text);

// Whether the interface may send the rotator's datagrams to `reported`, an address the device reported,
// while the bridge is at `bridgeHost`. The rotator sits on the bridge's own network (the bridge's /24):
// only a unicast address there is taken -- not the network's own address or its broadcast address, not
// the bridge itself. A bridge on loopback (a test rig, the simulated receiver) takes loopback addresses
// only. A bridge given by name, not by address, takes none: the configured address stays.
bool acceptReportedAddress(std::string_view reported, std::string_view bridgeHost);

}  // namespace kv::antenna
