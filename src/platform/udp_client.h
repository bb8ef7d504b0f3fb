// Sends single datagrams to one host and port (the loop-antenna rotator).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace kv {

class UdpClient {
  public:
    UdpClient() = default;
    ~UdpClient();
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    void setTarget(const std::string& host, uint16_t port);
    // Sends `size` bytes as one datagram; false when the address cannot be resolved or the send fails.
    bool send(const uint8_t* data, size_t size);

  private:
    std::mutex lock_;
    std::string host_;
    uint16_t port_ = 0;
    int fd_ = -1;
};

}  // namespace kv
