/*
 * A TCP client whose socket is non-blocking and whose waits are poll() calls that also watch an
 * eventfd, so interrupt() from any thread can end a connect or read wait early. Only the receive
 * thread calls connect(), waitForData() and disconnect(), and only it replaces fd_. Writes from
 * other threads take the write lock, which also covers every change of fd_, so a write never sends
 * on a socket that is being closed. A failed read or a failed write clears connected_, and the
 * receive thread then reconnects.
 */
#include "platform/tcp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace kv {

namespace {

using Clock = std::chrono::steady_clock;

// Bytes asked of the socket per read call; reading goes on while calls come back full.
constexpr size_t kReadChunk = 16 * 1024;

// Never negative: poll() treats a negative time-out as no limit, so a passed deadline must become
// 0.
int msLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Takes a numeric address as it is, otherwise the first IPv4 result of a name lookup.
bool resolveIpv4(const std::string& host, uint16_t port, sockaddr_in& out) {
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || res == nullptr) return false;
    out.sin_addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
    freeaddrinfo(res);
    return true;
}

}  // namespace

// When eventfd() fails, wakeFd_ stays -1: interrupt() then only sets the flag, and waits poll only
// the socket.
TcpClient::TcpClient() { wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

TcpClient::~TcpClient() {
    disconnect();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void TcpClient::setTarget(const std::string& host, uint16_t port) {
    std::lock_guard lock(targetLock_);
    host_ = host;
    port_ = port;
}

std::string TcpClient::host() const {
    std::lock_guard lock(targetLock_);
    return host_;
}

uint16_t TcpClient::port() const {
    std::lock_guard lock(targetLock_);
    return port_;
}

void TcpClient::interrupt() {
    interruptRequested_.store(true);
    if (wakeFd_ >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] auto r = ::write(wakeFd_, &one, sizeof one);
    }
}

// Returns Ready also when poll() fails, so the caller's next socket call reports the error.
TcpClient::WaitResult TcpClient::waitFor(int fd, short events, int ms) {
    // Drain earlier wake-ups first, then honour a request made before this wait started.
    if (wakeFd_ >= 0) {
        uint64_t v;
        while (::read(wakeFd_, &v, sizeof v) > 0) {
        }
    }
    if (interruptRequested_.exchange(false)) return WaitResult::Interrupted;
    pollfd fds[2] = {{fd, events, 0}, {wakeFd_, POLLIN, 0}};
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int r = ::poll(fds, wakeFd_ >= 0 ? 2 : 1, msLeft(deadline));
        if (r < 0) {
            if (errno == EINTR) continue;
            return WaitResult::Ready;  // let the caller's socket call report the error
        }
        if (r == 0) return WaitResult::TimedOut;
        // Checked before the socket, so an interrupt wins even when data is ready at the same
        // time.
        if (wakeFd_ >= 0 && (fds[1].revents & POLLIN)) {
            interruptRequested_.store(false);
            uint64_t v;
            while (::read(wakeFd_, &v, sizeof v) > 0) {
            }
            return WaitResult::Interrupted;
        }
        return WaitResult::Ready;
    }
}

bool TcpClient::connect(int timeoutMs) {
    closeSocket();
    // Bytes left over from an earlier connection must not be read as if they came from the new
    // one.
    input_.clear();
    sockaddr_in addr{};
    if (!resolveIpv4(host(), port(), addr)) return false;

    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (r < 0 && errno != EINPROGRESS) {
        ::close(fd);
        return false;
    }
    // A non-blocking connect finishes later: the socket becomes writable, and SO_ERROR then tells
    // whether the connect succeeded.
    if (r < 0) {
        if (waitFor(fd, POLLOUT, timeoutMs) != WaitResult::Ready) {
            ::close(fd);
            return false;
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0 || err != 0) {
            ::close(fd);
            return false;
        }
    }
    // Turns off Nagle's delay, so small records are sent at once.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    {
        // fd_ and connected_ are set together under the write lock, so a writer sees both or
        // neither.
        std::lock_guard lock(writeLock_);
        fd_ = fd;
        connected_.store(true);
    }
    return true;
}

int TcpClient::waitForData(int ms) {
    int fd;
    {
        std::lock_guard lock(writeLock_);
        fd = fd_;
    }
    if (fd < 0 || !connected_.load()) return -1;
    // fd_ changes only in this (the receive) thread, so it stays valid here.
    if (waitFor(fd, POLLIN, ms) != WaitResult::Ready) return 0;
    // Reads in 16 KiB chunks until a chunk comes back short; with 40 KiB waiting, that is 16K,
    // 16K, then 8K, giving 40960.
    size_t total = 0;
    while (total < kMaxReadPerWait) {
        const size_t want = std::min(kMaxReadPerWait - total, kReadChunk);
        uint8_t* dst = input_.reserveBack(want);
        ssize_t n = ::recv(fd, dst, want, 0);
        if (n > 0) {
            input_.commit(static_cast<size_t>(n));
            total += static_cast<size_t>(n);
            if (static_cast<size_t>(n) < want) break;
            continue;
        }
        // Gives back the space that reserveBack() added but no read filled.
        input_.commit(0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // Peer closed (n == 0) or a socket error: the link is gone.
        if (total > 0) break;  // hand over what came first; the next wait reports the end
        // Set before connected_ is cleared, so a caller that sees the link down also reads how it
        // ended.
        closedByPeer_.store(n == 0);
        connected_.store(false);
        return -1;
    }
    return static_cast<int>(total);
}

bool TcpClient::write(const uint8_t* data, size_t size) {
    std::lock_guard lock(writeLock_);
    if (fd_ < 0 || !connected_.load()) return false;
    // One deadline covers the whole block, however many partial sends it takes.
    const auto deadline = Clock::now() + std::chrono::milliseconds(writeTimeoutMs_.load());
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::send(fd_, data + done, size - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            int left = msLeft(deadline);
            // Waits for room in the socket, then sends the rest. A time-out or a poll failure
            // falls through to the broken-link path.
            if (left > 0 && ::poll(&p, 1, left) > 0) continue;
        }
        // Error, or the peer stopped reading: a partial record would corrupt the stream, so the link is
        // marked broken and the receive thread reconnects.
        connected_.store(false);
        return false;
    }
    return true;
}

// Holding the write lock means a write in progress finishes before its socket is closed.
void TcpClient::closeSocket() {
    std::lock_guard lock(writeLock_);
    connected_.store(false);
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        fd_ = -1;
    }
}

void TcpClient::disconnect() {
    closeSocket();
    input_.clear();
}

}  // namespace kv
