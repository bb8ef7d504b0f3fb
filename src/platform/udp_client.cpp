/*
 * Sends datagrams to a target that can be changed at any time; the lock orders sends with target
 * changes.
 */
#include "platform/udp_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace kv {

UdpClient::~UdpClient() {
    if (fd_ >= 0) ::close(fd_);
}

void UdpClient::setTarget(const std::string& host, uint16_t port) {
    std::lock_guard lock(lock_);
    host_ = host;
    port_ = port;
}

bool UdpClient::send(const uint8_t* data, size_t size) {
    std::lock_guard lock(lock_);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port_);
    // The host is resolved again on every send, so a new target takes effect with the next
    // datagram.
    if (inet_pton(AF_INET, host_.c_str(), &addr.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* res = nullptr;
        if (host_.empty() || getaddrinfo(host_.c_str(), nullptr, &hints, &res) != 0 || res == nullptr)
            return false;
        addr.sin_addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
        freeaddrinfo(res);
    }
    // The socket is created on the first send and kept until destruction; a failed creation is
    // retried on the next send.
    if (fd_ < 0) fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    ssize_t n = ::sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    return n == static_cast<ssize_t>(size);
}

}  // namespace kv
