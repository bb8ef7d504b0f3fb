/*
 * Accepts only IPv4 loopback addresses for the simulator's sockets. parseLoopbackEndpoint checks
 * the port text, then asks loopbackSockaddr whether the host converts to an address of the form
 * 127.x.x.x.
 */
#include "sim/loopback_address.h"

#include <arpa/inet.h>

#include <cstring>

namespace kv::sim {

bool loopbackSockaddr(const Endpoint& e, sockaddr_in& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(e.port);
    // Only the exact name "localhost" is mapped; any other name fails in inet_pton, which reads
    // dotted numbers only.
    std::string host = e.host == "localhost" ? "127.0.0.1" : e.host;
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return false;
    return (ntohl(addr.sin_addr.s_addr) >> 24) == 127;
}

bool parseLoopbackEndpoint(const std::string& text, Endpoint& out, std::string& error) {
    std::string host = "127.0.0.1", port = text;
    // The last colon splits host from port, so ":8080" leaves an empty host, which
    // loopbackSockaddr then rejects.
    if (auto colon = text.rfind(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(port) > 65535) {
        error = "bad port in '" + text + "'";
        return false;
    }
    Endpoint e{host, uint16_t(std::stoul(port))};
    sockaddr_in addr;
    if (!loopbackSockaddr(e, addr)) {
        error = "refusing to listen on '" + host +
                "': the simulated receiver listens on loopback addresses only (127.x.x.x)";
        return false;
    }
    out = e;
    return true;
}

}  // namespace kv::sim
