// Test rig: a frame dispatcher with recording hooks, and builders for frame bodies and report items.
#pragma once

#include <QLocale>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "link/protocol.h"
#include "state/frame_dispatcher.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kv::test {

using Words = std::vector<uint32_t>;
using Bytes = std::vector<uint8_t>;

// Parameter report item word.
inline uint32_t F5(uint8_t number, uint8_t page = 0, uint8_t flag = 0) {
    return 0xF5u | uint32_t(number) << 8 | uint32_t(page) << 16 | uint32_t(flag) << 24;
}

// `text` packed into `words` little-endian words, zero padded.
inline Words textWords(const std::string& text, size_t words) {
    Bytes b(words * 4, 0);
    std::memcpy(b.data(), text.data(), std::min(text.size(), b.size()));
    Words w(words);
    for (size_t i = 0; i < words; ++i) w[i] = proto::readLe32(b.data() + 4 * i);
    return w;
}

inline Words cat(std::initializer_list<Words> parts) {
    Words all;
    for (const Words& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A frame body carrying `words` as its report words; `header` gives n, r and the continuation flag.
inline Bytes body(uint32_t header, const Words& words, size_t length = proto::kBodySize) {
    Bytes b(std::max(length, proto::kReportWordsOffset + 4 * words.size()), 0);
    proto::writeLe32(b.data(), header);
    for (size_t i = 0; i < words.size(); ++i) proto::writeLe32(b.data() + 4 + 4 * i, words[i]);
    b.resize(length);
    return b;
}

inline uint32_t header(size_t n, uint32_t report, bool continuation = false) {
    return uint32_t(n) | report << 8 | (continuation ? proto::kContinuationBit : 0u);
}

// The report words of a whole block: its length word, then the items.
inline Words block(const Words& items) {
    Words w{uint32_t(4 * (items.size() + 1))};
    w.insert(w.end(), items.begin(), items.end());
    return w;
}

struct Rig {
    TReceiverState state;
    MainScreenModel model;
    std::vector<Bytes> acks;
    int displayEvents = 0;
    int recorded = 0, played = 0, spectra = 0, refreshes = 0;
    int grids = 0, thresholds = 0, notchPaths = 0, antennaRedraws = 0;
    bool recorderPlaying = false, audioOpen = false;
    std::vector<uint32_t> volumes;
    std::vector<int> backlight;
    std::vector<QString> messages;
    std::vector<QByteArray> pictures;
    std::vector<QString> kroHosts;
    std::vector<int> relays;
    bool relayFails = false;
    std::function<void()> onGrid;                   // extra action inside the grid hook
    std::function<void(const QString&)> onMessage;  // extra action inside the message box
    std::function<void()> onAck;                    // extra action inside the acknowledgement
    std::function<void()> onSpectrum;               // extra action inside the spectrum hook
    std::unique_ptr<FrameDispatcher> dispatcher;
    uint32_t nextReport = 1;
    uint16_t seq = 0;

    explicit Rig(const QLocale& locale = QLocale(QLocale::German, QLocale::Germany)) {
        FrameHooks fh;
        fh.recorderPlaying = [this] { return recorderPlaying; };
        fh.record = [this](const uint8_t*, size_t bytes, bool refresh) {
            EXPECT_EQ(bytes, proto::kAudioSize);
            ++recorded;
            refreshes += refresh;
        };
        fh.play = [this](const uint8_t*, size_t) { ++played; };
        fh.spectrum = [this](const uint8_t*, size_t) {
            ++spectra;
            if (onSpectrum) onSpectrum();
        };
        fh.writeAck = [this](const uint8_t* b, size_t n) {
            acks.emplace_back(b, b + n);
            if (onAck) onAck();
        };
        fh.displayEvent = [this] { ++displayEvents; };
        ReportHooks rh;
        rh.rebuildGrid = [this] {
            ++grids;
            if (onGrid) onGrid();
        };
        rh.updateThresholdLine = [this] { ++thresholds; };
        rh.rebuildNotchPath = [this] { ++notchPaths; };
        rh.audioOpen = [this] { return audioOpen; };
        rh.setVolume = [this](uint32_t v) { volumes.push_back(v); };
        rh.setBacklight = [this](uint8_t v) { backlight.push_back(v); };
        rh.showMessage = [this](const QString& t) {
            messages.push_back(t);
            if (onMessage) onMessage(t);
        };
        rh.dabPicture = [this](const QByteArray& p) { pictures.push_back(p); };
        rh.showAntennaPosition = [this] { ++antennaRedraws; };
        rh.kroHost = [this](const QString& h) { kroHosts.push_back(h); };
        rh.kroRelay = [this](uint8_t x) {
            relays.push_back(x);
            return !relayFails;
        };
        dispatcher = std::make_unique<FrameDispatcher>(state, model, fh, rh, locale);
    }

    void frame(const Bytes& b) { dispatcher->handleFrame(b.data(), seq++, uint16_t(b.size())); }
    void frame(const Bytes& b, uint16_t length) { dispatcher->handleFrame(b.data(), seq++, length); }

    // Sends `items` as one complete block under a fresh report number; returns that number.
    uint32_t send(const Words& items) {
        const Words w = block(items);
        const uint32_t r = nextReport++;
        frame(body(header(w.size(), r), w));
        return r;
    }
};

}  // namespace kv::test
