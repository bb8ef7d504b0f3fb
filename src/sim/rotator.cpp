/*
 * Simulates the loop antenna's rotator. A non-blocking UDP socket on a loopback address receives
 * datagrams, which RotatorState applies under its mutex. One thread polls the socket and a wake
 * pipe, and calls turn() each time poll returns, so the position creeps towards the target by at
 * most kStepsPerTurn each time. status() hands other threads a copy taken under the same mutex.
 * stop(), also run by the destructor, wakes and joins the thread, then closes every descriptor.
 */
#include "sim/rotator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace kv::sim {

namespace {
// Positions run 1..232; a position byte of 0 means off, so the valid positions end here.
constexpr int kPositions = 232;
// Poll timeout: with nothing else waking the thread, a half circle of 116 positions at 2 steps a
// turn takes about 58 turns, roughly 5.8 s.
constexpr int kTurnIntervalMs = 100;
constexpr int kStepsPerTurn = 2;
}  // namespace

bool RotatorState::datagram(const uint8_t* d, size_t n) {
    // Datagrams shorter than three bytes, or without the leading 0x0D, are rejected before the
    // lock is taken.
    if (n < 3 || d[0] != 0x0D) return false;
    std::lock_guard lock(mutex_);
    if (d[1] == 0xB2) {
        // Switching off keeps position and target as they were, and clears only the on flag and
        // the current.
        if (d[2] == 0) {
            s_.on = false;
            s_.currentMa = 0;
        } else if (d[2] <= kPositions) {
            s_.on = true;
            target_ = d[2];
        } else {
            // A position above 232 is rejected and changes nothing.
            return false;
        }
        return true;
    }
    if (d[1] == 0x12) {
        // Only counted; the third byte is not checked.
        ++s_.statusRequests;
        return true;
    }
    return false;
}

void RotatorState::turn() {
    std::lock_guard lock(mutex_);
    // While the rotator is off, nothing moves and the current stays at the 0 that switch-off set.
    if (!s_.on) return;
    int diff = target_ - s_.position;
    // The short way round the circle.
    if (diff > kPositions / 2) diff -= kPositions;
    // Example: position 230, target 2 gives diff -228, plus 232 is 4, so the antenna passes 231,
    // 232, 1 and 2 instead of going back 228 positions.
    if (diff < -kPositions / 2) diff += kPositions;
    int step = diff > kStepsPerTurn ? kStepsPerTurn : (diff < -kStepsPerTurn ? -kStepsPerTurn : diff);
    // Shifts to 0-based before the modulo. The added kPositions undoes C++'s negative remainder:
    // position 1 with step -2 gives (-2 % 232) = -2, then +232 = 230, %232 = 230, +1 = 231.
    s_.position = ((s_.position - 1 + step) % kPositions + kPositions) % kPositions + 1;
    s_.currentMa = step != 0 ? 180 : 40;  // the motor draws more while it turns
}

AntennaStatus RotatorState::status() const {
    std::lock_guard lock(mutex_);
    return s_;
}

void RotatorState::setAddress(uint32_t a) {
    std::lock_guard lock(mutex_);
    s_.address = a;
}

bool Rotator::start(const Endpoint& at, std::string& error) {
    sockaddr_in addr;
    if (!loopbackSockaddr(at, addr)) {
        error = "the rotator listens on loopback addresses only";
        return false;
    }
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // One branch covers both a failed socket() and a failed bind().
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error = std::string("rotator: cannot bind UDP: ") + std::strerror(errno);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return false;
    }
    // With port 0 the system picks a port, which getsockname reads back.
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The report carries the address bytes in network order; as a little-endian word that is:
    const auto* b = reinterpret_cast<const uint8_t*>(&addr.sin_addr.s_addr);
    state_.setAddress(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    // The pipe lets stop() end the thread's poll at once instead of waiting out the interval. On
    // failure the socket is closed and no thread starts.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = "rotator: cannot create pipe";
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    // Cleared so that a rotator started again after stop() does not have its thread exit
    // immediately.
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void Rotator::stop() {
    // Only a running thread is signalled. The byte makes poll return, and run() then sees stop_.
    if (thread_.joinable()) {
        stop_ = true;
        char c = 1;
        [[maybe_unused]] auto r = ::write(wake_[1], &c, 1);
        thread_.join();
    }
    // Closes whatever start() left open and sets each descriptor to -1, so a second stop(), such
    // as from the destructor, closes nothing twice.
    for (int* fd : {&fd_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void Rotator::run() {
    while (!stop_) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        int r = ::poll(fds, 2, kTurnIntervalMs);
        // Checked right after poll, so a wake from stop() skips reading and turning.
        if (stop_) break;
        if (r > 0 && (fds[0].revents & POLLIN)) {
            uint8_t buf[256];
            for (;;) {
                // The socket is non-blocking, so this drains every queued datagram and stops when
                // recv fails with nothing left. Datagrams longer than 256 bytes are cut to the
                // buffer.
                ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
                if (n <= 0) break;
                if (state_.datagram(buf, size_t(n))) ++datagrams_;
            }
        }
        // Runs after every poll return, including returns caused by datagrams, so turns can come
        // more often than every 100 ms.
        state_.turn();
    }
}

}  // namespace kv::sim
