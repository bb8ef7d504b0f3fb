/*
 * Splits a command-line endpoint at its last colon and checks each part.
 */
#include "link/endpoint.h"

namespace kv {

std::optional<Endpoint> parseEndpoint(std::string_view text, uint16_t defaultPort) {
    const size_t colon = text.rfind(':');
    Endpoint e;
    e.host = std::string(text.substr(0, colon));
    // A host containing a colon, space or tab is refused, so "a:b:80" fails; without a colon the
    // whole text is the host.
    if (e.host.empty() || e.host.find_first_of(": \t") != std::string::npos) return std::nullopt;
    if (colon == std::string_view::npos) {
        e.port = defaultPort;
        return e;
    }
    const std::string_view digits = text.substr(colon + 1);
    // Five digits at most keeps the value under 100000, so the loop cannot overflow.
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    uint32_t port = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + static_cast<uint32_t>(c - '0');
    }
    if (port == 0 || port > 65535) return std::nullopt;
    e.port = static_cast<uint16_t>(port);
    return e;
}

}  // namespace kv
