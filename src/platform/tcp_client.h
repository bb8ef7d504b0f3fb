// Our TCP client on POSIX sockets. One object lives for the whole program and is only reconnected, so a
// thread that writes never meets a freed client. One lock (the write lock) keeps every write whole.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/stream_client.h"

namespace kv {

class TcpClient : public StreamClient {
  public:
    TcpClient();
    ~TcpClient() override;
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    void setTarget(const std::string& host, uint16_t port);
    std::string host() const;
    uint16_t port() const;
    // Longest time one write may wait for room in the socket before it fails and marks the link broken.
    void setWriteTimeout(int ms) { writeTimeoutMs_ = ms; }

    bool connect(int timeoutMs) override;
    bool isConnected() const override { return connected_.load(); }
    int waitForData(int ms) override;
    bool closedByPeer() const override { return closedByPeer_.load(); }
    size_t bytesAvailable() const { return input_.size(); }
    InputBuffer& inputBuffer() override { return input_; }
    void disconnect() override;
    void interrupt() override;
    bool write(const uint8_t* data, size_t size) override;
    std::string peer() const override { return host() + ":" + std::to_string(port()); }

    // Most bytes moved into the input buffer by one waitForData(), so a flood cannot grow it without bound.
    static constexpr size_t kMaxReadPerWait = 256 * 1024;

  private:
    enum class WaitResult { Ready, TimedOut, Interrupted };
    WaitResult waitFor(int fd, short events, int ms);
    void closeSocket();

    mutable std::mutex targetLock_;
    std::string host_;
    uint16_t port_ = 0;

    std::mutex writeLock_;  // guards fd_ changes and every write
    int fd_ = -1;           // changed only by the receive thread, under writeLock_
    std::atomic<bool> connected_{false};
    std::atomic<bool> closedByPeer_{false};  // how the last read that ended the connection ended
    std::atomic<int> writeTimeoutMs_{500};

    int wakeFd_ = -1;  // eventfd that interrupt() signals
    std::atomic<bool> interruptRequested_{false};

    InputBuffer input_;
};

}  // namespace kv
