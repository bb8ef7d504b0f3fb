// The loop antenna's status as the device relays it (reports 55 connected, 56 version, 57 not found; 55
// and 56 carry the rotator's address) and the rule that decides whether the rotator's datagrams may go to
// a reported address. Whatever the words, the direction stays a position of the dial and an address is
// taken only where the rule allows: on loopback beside a loopback bridge, else in the bridge's own /24,
// never the network's own address, its broadcast address or the bridge itself.
//
// Input: [n][n bytes: the bridge host as given on the command line] then records of 9 bytes:
// [report selector][value word LE][address word, bytes in wire order].
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "link/antenna.h"
#include "state/report_handlers.h"

namespace {

bool loopback(uint32_t a) { return (a >> 24) == 127; }

std::string dotted(uint32_t a) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    return text;
}

void checkRule(std::string_view reported, std::string_view bridgeHost) {
    if (!kv::antenna::acceptReportedAddress(reported, bridgeHost)) return;
    const auto address = kv::antenna::parseIpv4(reported);
    if (!address) __builtin_trap();
    const auto bridge =
        bridgeHost == "localhost" ? std::optional<uint32_t>(0x7F000001u) : kv::antenna::parseIpv4(bridgeHost);
    if (!bridge) __builtin_trap();  // a bridge given by name takes no reported address
    if (loopback(*bridge)) {
        if (!loopback(*address)) __builtin_trap();
        return;
    }
    if ((*address >> 8) != (*bridge >> 8)) __builtin_trap();
    const uint32_t host = *address & 0xFF;
    if (host == 0 || host == 0xFF || *address == *bridge) __builtin_trap();
}

void checkParse(std::string_view text) {
    const auto parsed = kv::antenna::parseIpv4(text);
    if (!parsed) return;
    // Only digits and dots, and the number reads back the same from its own dotted form.
    for (char c : text)
        if (c != '.' && (c < '0' || c > '9')) __builtin_trap();
    const auto again = kv::antenna::parseIpv4(dotted(*parsed));
    if (!again || *again != *parsed) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t n = std::min<size_t>(data[0], size - 1);
    const std::string bridgeHost(reinterpret_cast<const char*>(data + 1), n);
    data += 1 + n;
    size -= 1 + n;
    checkParse(bridgeHost);

    kv::TReceiverState state;
    kv::MainScreenModel model;
    kv::ReportHooks hooks;
    hooks.showAntennaPosition = [&] {
        if (model.AntennaPosition < 0 || model.AntennaPosition > kv::antenna::kPositions) __builtin_trap();
    };
    hooks.kroHost = [&](const QString& host) {
        const std::string reported = host.toStdString();
        checkParse(reported);
        checkRule(reported, bridgeHost);
        // The bridge's own text as a reported address, too.
        checkRule(bridgeHost, reported);
    };
    kv::ReportHandlers handlers(state, model, hooks, QLocale::c());

    static constexpr uint8_t kNumbers[] = {55, 56, 57};
    while (size >= 9) {
        const uint8_t number = kNumbers[data[0] % 3];
        const uint32_t item = kv::proto::kItemParameter | uint32_t(number) << 8;
        kv::WalkResult result;
        const int used = handlers.handle(item, kv::WordView(data + 1, 2), result);
        if (used < 0 || used > 2) __builtin_trap();
        if (model.AntennaPosition < 0 || model.AntennaPosition > kv::antenna::kPositions) __builtin_trap();
        data += 9;
        size -= 9;
    }
    return 0;
}
