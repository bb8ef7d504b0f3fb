// Stand-ins for the link tests: a scripted stream client, hooks that record what the receiver hands on,
// and a builder of device frames.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "link/link_hooks.h"
#include "link/protocol.h"
#include "platform/stream_client.h"

namespace kv::test {

// Body byte i of the frame with tag t: easy to check, different for every frame.
// Only the tag's low 16 bits count, as only those reach the consumer.
inline uint8_t bodyByte(uint32_t tag, size_t i) {
    return static_cast<uint8_t>((tag & 0xFFFF) * 7 + i * 13 + (i >> 8) + ((tag & 0xFFFF) >> 8));
}

inline std::vector<uint8_t> makeFrame(uint32_t tag, uint32_t length = proto::kFrameLength,
                                      uint32_t check = proto::kFrameCheck) {
    std::vector<uint8_t> f(proto::kHeaderSize + proto::kBodySize);
    proto::writeLe32(f.data(), length);
    proto::writeLe32(f.data() + 4, check);
    proto::writeLe32(f.data() + 8, tag);
    for (size_t i = 0; i < proto::kBodySize; ++i) f[proto::kHeaderSize + i] = bodyByte(tag, i);
    return f;
}

inline std::vector<uint8_t> makeReply(uint32_t value) {
    std::vector<uint8_t> r(8);
    proto::writeLe32(r.data(), proto::kUpdateReplyLength);
    proto::writeLe32(r.data() + 4, value);
    return r;
}

inline void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

struct PostedFrame {
    int slot;
    uint16_t tag;
    uint16_t length;
    uint32_t packed;
    bool bodyIntact;  // the body matched the pattern of its tag when it was handed on
};

// Records everything; thread-safe so the real threads can call it. Releases each slot at once unless
// holdSlots is set.
class RecordingHooks : public LinkHooks {
  public:
    std::function<void(int)> release;  // set by the test to the receiver's releaseSlot
    bool holdSlots = false;
    std::atomic<bool> dialogVisible{false};

    void postFrame(const FrameRef& f) override {
        bool intact = true;
        for (size_t i = 0; i < proto::kBodySize && intact; ++i) intact = f.body[i] == bodyByte(f.tag, i);
        {
            std::lock_guard lock(m_);
            frames_.push_back({f.slot, f.tag, f.length, f.packed(), intact});
        }
        cv_.notify_all();
        if (!holdSlots && release) release(f.slot);
    }
    bool updateDialogVisible() override { return dialogVisible; }
    void updateReply(uint32_t v) override {
        std::lock_guard lock(m_);
        replies_.push_back(v);
    }
    void resetIndicators() override {
        {
            std::lock_guard lock(m_);
            ++resets_;
        }
        cv_.notify_all();
    }

    std::vector<PostedFrame> frames() {
        std::lock_guard lock(m_);
        return frames_;
    }
    std::vector<uint32_t> replies() {
        std::lock_guard lock(m_);
        return replies_;
    }
    int resets() {
        std::lock_guard lock(m_);
        return resets_;
    }
    bool waitFrames(size_t n, int ms) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return frames_.size() >= n; });
    }
    bool waitResets(int n, int ms) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return resets_ >= n; });
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<PostedFrame> frames_;
    std::vector<uint32_t> replies_;
    int resets_ = 0;
};

// A stream client driven by a script: each waitForData() hands over the next scripted chunk (an empty
// optional is a read failure), or reports a silent poll when the script is empty.
class ScriptedClient : public StreamClient {
  public:
    bool acceptConnect = true;
    bool failWrites = false;
    bool closesByPeer = false;  // a scripted failure is the peer's close (else a failed read)
    int connectCalls = 0;
    int disconnectCalls = 0;
    std::deque<std::optional<std::vector<uint8_t>>> script;

    bool connect(int) override {
        ++connectCalls;
        connected_ = acceptConnect;
        return connected_;
    }
    bool isConnected() const override { return connected_; }
    int waitForData(int) override {
        if (!connected_) return -1;
        if (script.empty()) return 0;
        auto chunk = std::move(script.front());
        script.pop_front();
        if (!chunk) {
            connected_ = false;
            return -1;
        }
        buffer_.append(chunk->data(), chunk->size());
        return static_cast<int>(chunk->size());
    }
    bool closedByPeer() const override { return closesByPeer; }
    InputBuffer& inputBuffer() override { return buffer_; }
    void disconnect() override {
        ++disconnectCalls;
        connected_ = false;
    }
    void interrupt() override {}
    bool write(const uint8_t* data, size_t size) override {
        std::lock_guard lock(m_);
        if (!connected_ || failWrites) return false;
        writes_.emplace_back(data, data + size);
        cv_.notify_all();
        return true;
    }

    std::vector<std::vector<uint8_t>> writes() {
        std::lock_guard lock(m_);
        return writes_;
    }
    bool waitWrites(size_t n, int ms) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return writes_.size() >= n; });
    }
    void setConnected(bool c) { connected_ = c; }

  private:
    std::atomic<bool> connected_{false};
    InputBuffer buffer_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::vector<uint8_t>> writes_;
};

}  // namespace kv::test
