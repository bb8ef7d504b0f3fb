// Addresses the simulated receiver may listen on: IPv4 loopback only (127.0.0.0/8, or "localhost").
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace kv::sim {

struct Endpoint {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
};

// Parses "HOST:PORT" (or a bare "PORT", meaning 127.0.0.1). False with a message in `error` when the
// text is malformed or the host is not a loopback address.
bool parseLoopbackEndpoint(const std::string& text, Endpoint& out, std::string& error);
// Fills `addr` for a loopback host; false when the host is not loopback.
bool loopbackSockaddr(const Endpoint& e, sockaddr_in& addr);

}  // namespace kv::sim
