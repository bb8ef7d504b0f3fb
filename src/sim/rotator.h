// The loop antenna's rotator on loopback: takes the interface's datagrams (0x0D 0xB2 p: switch on and
// turn to p, 1..232, or off with 0; 0x0D 0x12 0: status request) and turns towards the ordered
// direction a few steps at a time, as a motor would.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "sim/device_model.h"
#include "sim/loopback_address.h"

namespace kv::sim {

class RotatorState {
  public:
    // Applies one datagram; false when it is not one the rotator understands.
    bool datagram(const uint8_t* data, size_t size);
    // Moves the antenna one step towards its target; call a few times a second.
    void turn();
    AntennaStatus status() const;
    void setAddress(uint32_t networkOrderAddress);

  private:
    mutable std::mutex mutex_;
    AntennaStatus s_{true, false, 1, 0, 0, 0x13, 0};
    int target_ = 1;
};

class Rotator {
  public:
    Rotator() = default;
    ~Rotator() { stop(); }
    // Binds the UDP socket (port 0: system-chosen) and starts the thread.
    bool start(const Endpoint& at, std::string& error);
    void stop();
    uint16_t port() const { return port_; }
    AntennaStatus status() const { return state_.status(); }
    uint64_t datagrams() const { return datagrams_; }

  private:
    void run();
    RotatorState state_;
    int fd_ = -1;
    int wake_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> datagrams_{0};
    std::thread thread_;
};

}  // namespace kv::sim
