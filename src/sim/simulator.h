// The simulated kVestra receiver behind a loopback TCP port: one connection at a time, a session starts
// with the byte 0x12, then frames stream at a steady rate while commands are applied as they arrive.
// A loop-antenna rotator answers on a loopback UDP port.
//
//   kv::sim::Simulator sim;
//   kv::sim::SimOptions o;                 // 127.0.0.1, system-chosen ports
//   if (!sim.start(o, &error)) ...
//   connect to 127.0.0.1:sim.tcpPort(), send 0x12, read frames; antenna datagrams to sim.rotatorPort()
//   sim.stop();                            // joins its threads
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/command_log.h"
#include "sim/faults.h"
#include "sim/frame_builder.h"
#include "sim/loopback_address.h"
#include "sim/update_device.h"

namespace kv::sim {

struct SimOptions {
    Endpoint listen;      // TCP; port 0 lets the system choose
    bool rotator = true;  // run the loop-antenna rotator
    Endpoint rotatorAt;   // UDP; port 0 lets the system choose
    double framesPerSecond = 80.0;
    uint32_t seed = 1;
    std::string logFile;             // every command as a line of hex bytes (empty: none)
    CommandLog::Callback onCommand;  // called in the simulator's thread for every command
    Faults faults;
    FrameBuilder::Options frames;

    // Settings the receiver starts with instead of its own, each reported when a session starts.
    std::optional<int32_t> waterfallSpeed;  // report 13
    std::optional<uint8_t> contrastLow;     // report 36
    std::optional<uint8_t> contrastHigh;    // report 35
    // A receiver that streams spectrum lines and reports nothing of its state by itself: every field stays
    // unreported except the settings above that were given (reported in the order 13, 36, 35).
    bool bare = false;
    // Every column of every spectrum line at this height (0 .. 511) instead of the synthesised band.
    std::optional<uint16_t> flatSpectrum;

    // Settings the receiver changes by itself while a session runs, each reported as it changes.
    struct Change {
        enum class What { WaterfallSpeed, DisplayRate };
        double seconds = 0.0;  // after the session started, counted in frames sent
        What what = What::WaterfallSpeed;
        int32_t value = 0;  // waterfall speed 0 .. 255; display rate 0 "Full" .. 3 "1/4"
    };
    std::vector<Change> changes;  // in any order

    // The update mode: how long the erase, the busy waits and the burn steps take.
    UpdateTiming update;
    // Each complete image received is written here as firmware.bin or driver.bin (empty: nowhere).
    std::string updateImageDir;
};

struct SimStats {
    uint64_t frames = 0;    // frames sent, all sessions
    uint64_t sessions = 0;  // sessions started by 0x12
    uint64_t blocks = 0;    // report blocks sent
    uint64_t resends = 0;   // report blocks sent again for want of an acknowledgement
    uint64_t acks = 0;      // acknowledgements received
};

class Simulator {
  public:
    Simulator();
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool start(const SimOptions& options, std::string* error = nullptr);
    void stop();
    bool running() const { return thread_.joinable(); }

    uint16_t tcpPort() const { return tcpPort_; }
    uint16_t rotatorPort() const;

    std::vector<LoggedCommand> commands() const { return log_.entries(); }
    CommandLog& log() { return log_; }
    SimStats stats() const;
    // The last complete image an upload brought, if any.
    std::optional<UpdateImage> updateImage() const;

  private:
    struct Session;
    void run();

    SimOptions options_;
    CommandLog log_;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    uint16_t tcpPort_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::unique_ptr<class Rotator> rotator_;
    std::unique_ptr<Session> session_;
    std::atomic<uint64_t> frames_{0}, sessions_{0}, blocks_{0}, resends_{0}, acks_{0};
    mutable std::mutex imageLock_;
    std::optional<UpdateImage> image_;
};

}  // namespace kv::sim
