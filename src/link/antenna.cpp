/*
 * Parses dotted IPv4 text and decides whether an address the device reported may receive rotator
 * datagrams, by comparing it with the bridge's address under a /24 mask.
 */
#include "link/antenna.h"

namespace kv::antenna {

namespace {
constexpr uint32_t kLoopbackNet = 0x7F000000u, kLoopbackMask = 0xFF000000u;
constexpr uint32_t kNetworkMask = 0xFFFFFF00u;  // the bridge's network: a /24
bool isLoopback(uint32_t a) { return (a & kLoopbackMask) == kLoopbackNet; }
}  // namespace

std::optional<uint32_t> parseIpv4(std::string_view text) {
    uint32_t address = 0;
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        // Each part must start with a digit, so signs, blanks and empty parts are rejected.
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
        uint32_t part = 0;
        size_t digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            part = part * 10 + uint32_t(text[i] - '0');
            // Leading zeros count toward the three digits: "010" gives 10 but "0010" fails, while
            // "256" fails on its value.
            if (++digits > 3 || part > 255) return std::nullopt;
            ++i;
        }
        address = address << 8 | part;
        if (++parts < 4) {
            if (i >= text.size() || text[i] != '.') return std::nullopt;
            ++i;
        }
    }
    // Any text after the fourth part is rejected.
    if (i != text.size()) return std::nullopt;
    return address;
}

bool acceptReportedAddress(std::string_view reported, std::string_view bridgeHost) {
    const auto address = parseIpv4(reported);
    if (!address) return false;
    // Only the exact name localhost maps to the loopback address. Any other name fails parsing, so
    // every report is rejected.
    const auto bridge =
        bridgeHost == "localhost" ? std::optional<uint32_t>(0x7F000001u) : parseIpv4(bridgeHost);
    if (!bridge) return false;
    if (isLoopback(*bridge)) return isLoopback(*address);
    if ((*address & kNetworkMask) != (*bridge & kNetworkMask)) return false;
    const uint32_t host = *address & ~kNetworkMask;
    return host != 0 && host != ~kNetworkMask && *address != *bridge;
}

}  // namespace kv::antenna
