// The byte-stream connection as the link threads see it. TcpClient is the real one; tests put a scripted
// stand-in in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/input_buffer.h"

namespace kv {

class StreamClient {
  public:
    virtual ~StreamClient() = default;

    // Connection side, used only by the receive thread.
    virtual bool connect(int timeoutMs) = 0;  // true once connected; false on failure, time-out or interrupt
    virtual bool isConnected() const = 0;
    // Waits up to `ms` for bytes and moves what arrived into the input buffer. Returns the number of new
    // bytes, 0 when nothing came (time-out or interrupt), -1 when the connection failed or the peer closed it
    // (the client then reports not connected).
    virtual int waitForData(int ms) = 0;
    // After waitForData() returned -1: true when the peer closed the connection, false when a read failed.
    virtual bool closedByPeer() const { return false; }
    virtual InputBuffer& inputBuffer() = 0;
    virtual void disconnect() = 0;  // closes gracefully; harmless when not connected
    virtual void interrupt() = 0;   // wakes a connect() or waitForData() in progress (any thread)

    // Writes the whole block or nothing usable; safe from any thread, never interleaved with another write.
    // Fails at once (false) while not connected.
    virtual bool write(const uint8_t* data, size_t size) = 0;

    // Where the connection goes, for the program's log ("192.168.4.1:55555"); empty when unknown.
    virtual std::string peer() const { return {}; }
};

}  // namespace kv
