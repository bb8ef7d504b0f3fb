#include "sim/simulator.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "report_reader.h"

namespace kv::sim {
namespace {

using Clock = std::chrono::steady_clock;

// The interface's end of the link, reduced to what the tests need: frames cut from the stream
// (finding the header again after garbage), report blocks reassembled and acknowledged.
class Client {
  public:
    explicit Client(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() { ::close(fd_); }
    bool connected() const { return connected_; }
    void send(std::vector<uint8_t> b) {
        ASSERT_EQ(::send(fd_, b.data(), b.size(), MSG_NOSIGNAL), ssize_t(b.size()));
    }

    struct Frame {
        uint32_t tag;
        std::vector<uint8_t> body;
    };
    // The next frame, or nothing when the connection closed or `timeoutMs` passed.
    std::optional<Frame> frame(int timeoutMs = 3000) {
        auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // Find a header at the front, dropping bytes that cannot start one.
            while (buf_.size() >= 12) {
                if (proto::readLe32(buf_.data()) == proto::kFrameLength &&
                    proto::readLe32(buf_.data() + 4) == proto::kFrameCheck)
                    break;
                buf_.erase(buf_.begin());
                ++skipped_;
            }
            if (buf_.size() >= proto::kFrameLength) {
                Frame f{proto::readLe32(buf_.data() + 8),
                        std::vector<uint8_t>(buf_.begin() + 12, buf_.begin() + proto::kFrameLength)};
                buf_.erase(buf_.begin(), buf_.begin() + proto::kFrameLength);
                return f;
            }
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            if (left <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) return std::nullopt;
            uint8_t tmp[16384];
            ssize_t n = ::recv(fd_, tmp, sizeof tmp, 0);
            if (n <= 0) {
                closed_ = true;
                return std::nullopt;
            }
            buf_.insert(buf_.end(), tmp, tmp + n);
        }
    }
    // Reads frames, acknowledging blocks, until `done` holds for a report item (or time runs out).
    bool until(const std::function<bool(const ReportItem&)>& done, int timeoutMs = 5000) {
        auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            auto f = frame(1000);
            if (!f) return false;
            ++frames_;
            if (auto blk = reader_.frame(f->body.data())) {
                uint32_t r = blk->number;
                send({0x0D, 0x00, uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16)});
                bool hit = false;
                for (const auto& i : blk->items) {
                    items_.push_back(i);
                    if (done(i)) hit = true;
                }
                if (hit) return true;
            }
        }
        return false;
    }
    const std::vector<ReportItem>& items() const { return items_; }
    bool closed() const { return closed_; }
    size_t skipped() const { return skipped_; }
    int frames() const { return frames_; }

  private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    size_t skipped_ = 0;
    int frames_ = 0;
    std::vector<uint8_t> buf_;
    test::ReportReader reader_;
    std::vector<ReportItem> items_;
};

auto isMain(int n) {
    return [n](const ReportItem& i) { return (i[0] & 0x00FFFFFF) == (0xF5u | uint32_t(n) << 8); };
}

TEST(Simulator, RefusesAddressesOffLoopback) {
    for (const char* host : {"192.168.4.1", "0.0.0.0", "10.1.2.3", "example"}) {
        Simulator sim;
        SimOptions o;
        o.listen.host = host;
        std::string error;
        EXPECT_FALSE(sim.start(o, &error)) << host;
        EXPECT_NE(error.find("loopback"), std::string::npos) << error;
    }
    Endpoint e;
    std::string error;
    EXPECT_TRUE(parseLoopbackEndpoint("127.0.0.1:55555", e, error));
    EXPECT_EQ(e.port, 55555);
    EXPECT_FALSE(parseLoopbackEndpoint("192.168.4.1:55555", e, error));
    EXPECT_FALSE(parseLoopbackEndpoint("127.0.0.1:99999", e, error));
}

TEST(Simulator, StreamsAfterHelloAndAnswersCommandsWithReports) {
    Simulator sim;
    SimOptions o;
    o.framesPerSecond = 200;  // quicker than the receiver's 80 to keep the test short
    std::string error;
    ASSERT_TRUE(sim.start(o, &error)) << error;
    EXPECT_NE(sim.tcpPort(), 0);
    EXPECT_NE(sim.rotatorPort(), 0);
    Client c(sim.tcpPort());
    ASSERT_TRUE(c.connected());
    EXPECT_FALSE(c.frame(300)) << "nothing before the byte 0x12";
    c.send({0x12});
    auto f1 = c.frame();
    ASSERT_TRUE(f1);
    EXPECT_EQ(f1->body.size(), proto::kBodySize);
    uint32_t tag = f1->tag;
    for (int i = 0; i < 10; ++i) {
        auto f = c.frame();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->tag, ++tag) << "the tag rises by one per frame";
    }
    // The whole state arrives (identification among it), then a knob step is answered.
    ASSERT_TRUE(c.until([](const ReportItem& i) { return (i[0] & 0xFF) == 0x12; }));
    const ReportItem* before = test::findMain(c.items(), 0);
    ASSERT_NE(before, nullptr);
    c.send({0xC0, 0, 0, 13, 0x02, 0x02});
    ASSERT_TRUE(c.until(isMain(0)));
    const ReportItem* after = test::findMain(c.items(), 0);
    EXPECT_EQ((*after)[1], (*before)[1] + 1000) << "one detent, one 100 Hz step";

    // Every command was logged, in order, with its bytes.
    auto log = sim.commands();
    std::vector<std::vector<uint8_t>> sent;
    for (const auto& e : log)
        if (e.bytes[0] != 0x0D) sent.push_back(e.bytes);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], std::vector<uint8_t>{0x12});
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{0xC0, 0, 0, 13}));
    EXPECT_EQ(sent[2], (std::vector<uint8_t>{0x02, 0x02}));
    EXPECT_NE(CommandLog::formatLine(log[0]).find(" 12"), std::string::npos);
    sim.stop();
    EXPECT_FALSE(sim.running());
}

// A bare receiver (the worst case for the interface's display: nothing but spectrum lines) reports only
// the settings it was started with, in the order waterfall speed, low and high contrast, and nothing else
// however long it streams; a flat spectrum puts every column at the one height.
TEST(Simulator, BareReceiverReportsOnlyTheSettingsItWasGiven) {
    Simulator sim;
    SimOptions o;
    o.framesPerSecond = 400;
    o.bare = true;
    o.waterfallSpeed = 1;
    o.contrastLow = 0;
    o.contrastHigh = 1;
    o.flatSpectrum = 80;
    std::string error;
    ASSERT_TRUE(sim.start(o, &error)) << error;
    Client c(sim.tcpPort());
    ASSERT_TRUE(c.connected());
    c.send({0x12});
    EXPECT_FALSE(c.until([](const ReportItem&) { return false; }, 1500));  // reads 1.5 s of frames
    EXPECT_GT(c.frames(), 100);
    const std::vector<ReportItem> want{parameterItem(13, 0, {1}), parameterItem(36, 0, {0}),
                                       parameterItem(35, 0, {1})};
    EXPECT_EQ(c.items(), want);

    auto f = c.frame();
    ASSERT_TRUE(f);
    uint16_t heights[proto::kSpectrumColumns];
    unpackSpectrum(f->body.data() + proto::kSpectrumOffset, heights);
    EXPECT_TRUE(std::all_of(std::begin(heights), std::end(heights), [](uint16_t h) { return h == 80; }));
    sim.stop();
}

// Changes the receiver makes by itself during a session come at their time, in time order, as the report
// of the setting: waterfall speed as report 13, the display rate as the setup row with the settings word.
TEST(Simulator, TimedChangesAreReportedInTheirOrder) {
    Simulator sim;
    SimOptions o;
    o.framesPerSecond = 400;
    o.bare = true;
    using What = SimOptions::Change::What;
    o.changes = {
        {0.5, What::WaterfallSpeed, 3}, {0.25, What::DisplayRate, 2}, {0.75, What::WaterfallSpeed, 16}};
    std::string error;
    ASSERT_TRUE(sim.start(o, &error)) << error;
    Client c(sim.tcpPort());
    ASSERT_TRUE(c.connected());
    c.send({0x12});
    EXPECT_FALSE(c.until([](const ReportItem&) { return false; }, 1500));
    const std::vector<ReportItem> items = c.items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0][0], 0xF5u | 11u << 8 | 1u << 16);  // setup row 11
    EXPECT_EQ(items[0][1] >> 29 & 3u, 2u);
    EXPECT_EQ(items[1], parameterItem(13, 0, {3}));
    EXPECT_EQ(items[2], parameterItem(13, 0, {16}));
    sim.stop();
}

TEST(Simulator, NewConnectionStartsANewSession) {
    Simulator sim;
    SimOptions o;
    o.framesPerSecond = 200;
    ASSERT_TRUE(sim.start(o));
    {
        Client a(sim.tcpPort());
        a.send({0x12});
        ASSERT_TRUE(a.until([](const ReportItem& i) { return (i[0] & 0xFF) == 0x12; }));
        Client b(sim.tcpPort());
        b.send({0x12});
        ASSERT_TRUE(b.until([](const ReportItem& i) { return (i[0] & 0xFF) == 0x12; }))
            << "the new connection gets the whole state again";
        // Frames already on their way may still arrive; then the old connection ends.
        int late = 0;
        while (a.frame(1000) && late < 1000) ++late;
        EXPECT_TRUE(a.closed()) << "the old connection is dropped";
    }
    EXPECT_GE(sim.stats().sessions, 2u);
}

TEST(Simulator, FaultsCloseGarbleSplitAndStillDeliverFrames) {
    Simulator sim;
    SimOptions o;
    o.framesPerSecond = 200;
    o.rotator = false;
    std::string error;
    ASSERT_TRUE(parseFault("garbage=37/2", o.faults, error)) << error;
    ASSERT_TRUE(parseFault("split=random", o.faults, error));
    ASSERT_TRUE(parseFault("close-after=30", o.faults, error));
    ASSERT_TRUE(parseFault("long-report=5", o.faults, error));
    EXPECT_FALSE(parseFault("stall=abc", o.faults, error));
    ASSERT_TRUE(sim.start(o));
    Client c(sim.tcpPort());
    c.send({0x12});
    int frames = 0;
    while (c.frame(2000)) ++frames;
    EXPECT_TRUE(c.closed());
    EXPECT_GE(frames, 25);  // a frame cut short by garbage resynchronisation may be lost
    EXPECT_LE(frames, 30);
    EXPECT_GT(c.skipped(), 0u);
}

TEST(Simulator, StallFaultStopsTheStreamForItsTime) {
    Simulator sim;
    SimOptions o;
    o.framesPerSecond = 200;
    o.rotator = false;
    std::string error;
    ASSERT_TRUE(parseFault("stall=700@5", o.faults, error)) << error;
    ASSERT_TRUE(sim.start(o));
    Client c(sim.tcpPort());
    c.send({0x12});
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(c.frame());
    auto t0 = Clock::now();
    ASSERT_TRUE(c.frame());
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - t0).count(), 0.6)
        << "the sixth frame comes after the stall";
    ASSERT_TRUE(c.frame(500)) << "then the stream goes on";
}

TEST(Simulator, HoldsItsRateLooselyOverAShortRun) {
    Simulator sim;
    SimOptions o;
    o.rotator = false;
    ASSERT_TRUE(sim.start(o));
    Client c(sim.tcpPort());
    c.send({0x12});
    ASSERT_TRUE(c.frame());
    auto t0 = Clock::now();
    int n = 0;
    while (n < 80 && c.frame()) ++n;
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_EQ(n, 80);
    EXPECT_GT(s, 0.8);  // 80 frames take about a second at 80 frames per second
    EXPECT_LT(s, 1.6);
}

TEST(Simulator, RotatorTurnsOnDatagramsAndIsReported) {
    Simulator sim;
    SimOptions o;
    o.framesPerSecond = 200;
    ASSERT_TRUE(sim.start(o));
    Client c(sim.tcpPort());
    c.send({0x12});
    ASSERT_TRUE(c.until(isMain(56)));
    int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(sim.rotatorPort());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    uint8_t turn[3] = {0x0D, 0xB2, 5};
    ASSERT_EQ(::sendto(udp, turn, 3, 0, reinterpret_cast<sockaddr*>(&a), sizeof a), 3);
    ::close(udp);
    // Report 55 with the antenna on and at position 5, the loopback address beside it.
    ASSERT_TRUE(c.until(
        [](const ReportItem& i) { return (i[0] & 0x00FFFFFF) == 0x37F5u && ((i[1] >> 8) & 0xFF) == 5; }));
    const ReportItem* r = test::findMain(c.items(), 55);
    EXPECT_EQ((*r)[2], 0x0100007Fu);
}

}  // namespace
}  // namespace kv::sim
