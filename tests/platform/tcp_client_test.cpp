// The TCP and UDP clients against sockets on 127.0.0.1.
#include "platform/tcp_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../link/support/loopback_server.h"
#include "platform/udp_client.h"

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// The target is a closed port. The write fails before any connect, the connect is refused long
// before its 2000 ms limit, and waitForData gives -1 while disconnected. All of this must finish
// within 500 ms.
TEST(TcpClient, FailsFastWhileDisconnectedOrRefused) {
    TcpClient c;
    c.setTarget("127.0.0.1", test::closedPort());
    const uint8_t b = 1;
    const auto t0 = Clock::now();
    EXPECT_FALSE(c.write(&b, 1));
    EXPECT_FALSE(c.connect(2000));
    EXPECT_FALSE(c.isConnected());
    EXPECT_EQ(c.waitForData(1000), -1);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(500));
}

TEST(TcpClient, ExchangesBytesAndNoticesThePeerClosing) {
    test::LoopbackServer server;
    TcpClient c;
    c.setTarget("127.0.0.1", server.port());
    ASSERT_TRUE(c.connect(2000));
    ASSERT_TRUE(server.accept(2000));
    EXPECT_TRUE(c.isConnected());

    const Bytes out = {0x0D, 0x00, 1, 2, 3};
    ASSERT_TRUE(c.write(out.data(), out.size()));
    Bytes got;
    ASSERT_TRUE(server.read(out.size(), got));
    EXPECT_EQ(got, out);

    // waitForData gives the count of newly received bytes, 0 on time-out, and -1 once the link is
    // lost.
    EXPECT_EQ(c.waitForData(10), 0);  // nothing sent yet
    ASSERT_TRUE(server.send(Bytes{9, 8, 7}));
    int total = 0;
    // This polls at most 50 × 100 ms. max(0, …) keeps a -1 from lowering the total, and the
    // received bytes stay in inputBuffer for reading.
    for (int i = 0; i < 50 && total < 3; ++i) total += std::max(0, c.waitForData(100));
    EXPECT_EQ(total, 3);
    EXPECT_EQ(c.bytesAvailable(), 3u);
    EXPECT_EQ(Bytes(c.inputBuffer().data(), c.inputBuffer().data() + 3), (Bytes{9, 8, 7}));

    server.closeConnection();
    int r = 0;
    // The loop stops at the first negative result. After the peer closes, the link must count as
    // broken and writes must fail.
    for (int i = 0; i < 50 && r >= 0; ++i) r = c.waitForData(100);
    EXPECT_EQ(r, -1);
    EXPECT_FALSE(c.isConnected());
    EXPECT_FALSE(c.write(out.data(), out.size()));

    // The same object connects again.
    ASSERT_TRUE(c.connect(2000));
    // The server must accept again before writing, because the client's connect only completes the
    // handshake.
    ASSERT_TRUE(server.accept(2000));
    ASSERT_TRUE(c.write(out.data(), out.size()));
    ASSERT_TRUE(server.read(out.size(), got));
    EXPECT_EQ(got, out);
    // disconnect closes the socket, which the server sees as the peer closing.
    c.disconnect();
    EXPECT_TRUE(server.waitPeerClosed(2000));
}

// Writers on several threads: every record reaches the peer whole, never interleaved with another.
TEST(TcpClient, ConcurrentWritesStayWhole) {
    test::LoopbackServer server;
    TcpClient c;
    c.setTarget("127.0.0.1", server.port());
    ASSERT_TRUE(c.connect(2000));
    ASSERT_TRUE(server.accept(2000));

    constexpr int kWriters = 4, kRecords = 300;
    // Record: writer id, then a length byte, then that many copies of the id.
    auto record = [](int writer, int i) {
        // Lengths run from 1 to 250, so they fit in one byte. For example, writer 2, record 3
        // gives 1 + (111 + 22) % 250 = 134, which makes a 136-byte record: 2, 134, then 134 copies
        // of 2.
        const size_t len = 1 + (static_cast<size_t>(i) * 37 + static_cast<size_t>(writer) * 11) % 250;
        Bytes r(2 + len, static_cast<uint8_t>(writer));
        r[1] = static_cast<uint8_t>(len);
        return r;
    };
    size_t expectedBytes = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kRecords; ++i) expectedBytes += record(w, i).size();

    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < kRecords; ++i) {
                const Bytes r = record(w, i);
                if (!c.write(r.data(), r.size())) ++failures;
            }
        });
    Bytes got;
    // The server reads the exact total with a 10 s limit while the writers still run. The writers
    // are joined only after the read, so a full socket buffer cannot deadlock them.
    const bool read = server.read(expectedBytes, got, 10000);
    for (auto& t : writers) t.join();
    ASSERT_TRUE(read);
    EXPECT_EQ(failures.load(), 0);

    std::vector<int> next(kWriters, 0);
    // Each record begins with its writer's id, and the bytes are compared against that writer's
    // next expected record. Interleaving or reordering within one writer would misalign the check
    // at the failing byte.
    for (size_t at = 0; at < got.size();) {
        const int w = got[at];
        ASSERT_LT(w, kWriters);
        const Bytes want = record(w, next[static_cast<size_t>(w)]++);
        ASSERT_LE(at + want.size(), got.size());
        ASSERT_EQ(
            Bytes(got.begin() + static_cast<long>(at), got.begin() + static_cast<long>(at + want.size())),
            want)
            << "at byte " << at;
        at += want.size();
    }
    // Every writer's 300 records must all be found.
    for (int n : next) EXPECT_EQ(n, kRecords);
}

// A peer that stops reading: once the socket is full a write gives up after its time-out instead of
// blocking every writer, and the link counts as broken.
TEST(TcpClient, WriteToAStalledPeerGivesUp) {
    test::LoopbackServer server;
    TcpClient c;
    c.setTarget("127.0.0.1", server.port());
    c.setWriteTimeout(100);
    ASSERT_TRUE(c.connect(2000));
    ASSERT_TRUE(server.accept(2000));
    const Bytes block(64 * 1024, 0x5A);
    bool failed = false;
    auto slowest = Clock::duration::zero();
    // 4096 × 64 KiB = 256 MiB. The loop stops at the first failed write, and the slowest write
    // shows that none blocked for seconds.
    for (int i = 0; i < 4096 && !failed; ++i) {  // at most 256 MB, far beyond any socket buffer
        const auto t0 = Clock::now();
        failed = !c.write(block.data(), block.size());
        slowest = std::max(slowest, Clock::now() - t0);
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(c.isConnected());
    EXPECT_LT(slowest, std::chrono::seconds(2));
    // Raising the time-out after the failure changes nothing, because a broken link makes writes
    // fail without waiting.
    c.setWriteTimeout(5000);
    const auto t0 = Clock::now();
    EXPECT_FALSE(c.write(block.data(), 1));  // later writes fail at once, without waiting
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1000));
}

TEST(TcpClient, InterruptEndsAConnectAttempt) {
    test::HangingListener listener;
    if (!listener.ok()) GTEST_SKIP() << "this system completes every loopback connect";
    TcpClient c;
    c.setTarget("127.0.0.1", listener.port());

    // A pending interrupt ends the next attempt within 1 s even though the limit is 20 s. The
    // second attempt is interrupted from another thread after 100 ms.
    c.interrupt();  // an interrupt before the attempt still ends it
    auto t0 = Clock::now();
    EXPECT_FALSE(c.connect(20000));
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1000));

    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        c.interrupt();
    });
    t0 = Clock::now();
    EXPECT_FALSE(c.connect(20000));
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(2500));
    stopper.join();
    EXPECT_FALSE(c.isConnected());
}

TEST(UdpClient, SendsOneDatagram) {
    // Binding to port 0 lets the kernel pick a free port, and getsockname reads that port back for
    // the client's target.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);

    UdpClient u;
    u.setTarget("127.0.0.1", ntohs(a.sin_port));
    const Bytes msg = {0x4B, 0x52, 0x4F, 0x01};
    ASSERT_TRUE(u.send(msg.data(), msg.size()));
    pollfd p{fd, POLLIN, 0};
    // poll waits up to 2000 ms and must report exactly one readable descriptor.
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    uint8_t buf[64];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Clamping n to 0 turns a failed recv's -1 into an empty range instead of an invalid one.
    EXPECT_EQ(Bytes(buf, buf + std::max<ssize_t>(n, 0)), msg);
    ::close(fd);

    // Without setTarget, send returns false.
    UdpClient none;
    EXPECT_FALSE(none.send(msg.data(), msg.size()));  // no target set
}

}  // namespace
}  // namespace kv
