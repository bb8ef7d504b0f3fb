// A small TCP server on 127.0.0.1 driven step by step by the test thread.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace kv::test {

// Owns one listening socket and at most one accepted connection, and acts only when the test
// thread calls it. The destructor closes both, and copying is deleted so that two copies never
// close the same descriptor.
class LoopbackServer {
  public:
    // Port 0 lets the system choose a free port, which getsockname reads back into port_. A failed
    // bind or listen leaves ok_ false, so callers check ok() before they rely on port().
    explicit LoopbackServer(int backlog = 8, uint16_t port = 0) {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ok_ = ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              ::listen(listenFd_, backlog) == 0;
        socklen_t len = sizeof a;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~LoopbackServer() {
        closeConnection();
        if (listenFd_ >= 0) ::close(listenFd_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool ok() const { return ok_; }
    uint16_t port() const { return port_; }
    int listenFd() const { return listenFd_; }

    // Accepts the next connection (closing the previous one).
    bool accept(int timeoutMs) {
        // A poll time-out or error returns false before the current connection is touched. The old
        // connection is closed only once a new client is waiting.
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        closeConnection();
        conn_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        return conn_ >= 0;
    }

    // Reads exactly n bytes of the current connection.
    bool read(size_t n, std::vector<uint8_t>& out, int timeoutMs = 5000) {
        // The deadline covers the whole read, not each recv. Each recv asks for no more than is
        // still missing, so bytes past n stay in the socket: for n = 10000 the requests are at
        // most 4096, 4096, then 1808. A close by the peer or an error fails the read and leaves
        // what already arrived in out.
        out.clear();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < n) {
            // Less than one millisecond left truncates to 0, which ends the read as timed out.
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            deadline - std::chrono::steady_clock::now())
                                            .count());
            pollfd p{conn_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) <= 0) return false;
            uint8_t buf[4096];
            size_t want = n - out.size() < sizeof buf ? n - out.size() : sizeof buf;
            ssize_t r = ::recv(conn_, buf, want, 0);
            if (r <= 0) return false;
            out.insert(out.end(), buf, buf + r);
        }
        return true;
    }

    bool send(const std::vector<uint8_t>& bytes) { return send(bytes.data(), bytes.size()); }
    bool send(const uint8_t* p, size_t n) {
        size_t done = 0;
        while (done < n) {
            // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to
            // a closed peer into an error return instead of a SIGPIPE that would end the test
            // process.
            ssize_t r = ::send(conn_, p + done, n - done, MSG_NOSIGNAL);
            if (r <= 0) return false;
            done += static_cast<size_t>(r);
        }
        return true;
    }

    // True once the peer has closed the current connection (bytes still arriving are read past).
    bool waitPeerClosed(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            deadline - std::chrono::steady_clock::now())
                                            .count());
            pollfd p{conn_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) <= 0) return false;
            uint8_t buf[4096];
            ssize_t r = ::recv(conn_, buf, sizeof buf, 0);
            // Anything received is thrown away. recv returning 0 (an orderly close) or an error
            // both count as closed.
            if (r <= 0) return true;
        }
    }

    void closeConnection() {
        if (conn_ >= 0) ::close(conn_);
        // Resetting to -1 makes a second call a no-op, such as the destructor's call after an
        // explicit close.
        conn_ = -1;
    }

  private:
    int listenFd_ = -1;
    int conn_ = -1;
    uint16_t port_ = 0;
    bool ok_ = false;
};

// A listener whose accept queue is full, so a further connect to it stays pending until its time-out.
// ok() is false when the system completes connects anyway; tests then skip.
class HangingListener {
  public:
    // With a backlog of 0 and no one calling accept, filler connects pile up until one stays
    // pending. Each non-blocking connect that is still not writable after 200 ms ends the loop.
    // Every filler stays open so the queue stays full.
    HangingListener() : server_(0) {
        for (int i = 0; i < 16 && !hanging_; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(server_.port());
            ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers_.push_back(fd);
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 200) == 0) hanging_ = true;
        }
    }
    // Only the fillers are closed here; the member server_ closes the listener afterwards.
    ~HangingListener() {
        for (int fd : fillers_) ::close(fd);
    }
    bool ok() const { return server_.ok() && hanging_; }
    uint16_t port() const { return server_.port(); }

  private:
    LoopbackServer server_;
    std::vector<int> fillers_;
    bool hanging_ = false;
};

// A loopback port with nothing listening on it (connects are refused).
inline uint16_t closedPort() {
    // s closes its listener when it goes out of scope, so the returned port had a listener a
    // moment ago and has none now.
    LoopbackServer s;
    return s.port();
}

}  // namespace kv::test
