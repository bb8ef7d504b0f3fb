// A host and port as given on the command line ("HOST" or "HOST:PORT").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct Endpoint {
    std::string host;
    uint16_t port = 0;
    bool operator==(const Endpoint&) const = default;
};

// "HOST" takes `defaultPort`; "HOST:PORT" needs a port 1..65535. nullopt for an empty host, a bad port or
// anything else that is not of that form.
std::optional<Endpoint> parseEndpoint(std::string_view text, uint16_t defaultPort);

}  // namespace kv
