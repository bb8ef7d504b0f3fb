// The upload of firmware and driver images: packets byte for byte, the state table driven by replies and
// by an injected clock, and the endings.
#include "maintenance/upload_protocol.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace kv::upload {
namespace {

Bytes fileOf(size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = uint8_t(i * 7 + 3);  // never 0xFF at a position that matters
    return b;
}

struct FakeHost : UploadHost {
    int64_t now = 0;
    bool connected = true;
    int failWriteNumber = -1;  // the write with this index fails (the link breaks)
    std::vector<Bytes> writes;
    std::vector<std::optional<std::string>> endings;
    std::vector<bool> active;

    bool linkConnected() override { return connected; }
    bool write(const uint8_t* data, size_t size) override {
        if (!connected || int(writes.size()) == failWriteNumber) {
            connected = false;
            return false;
        }
        writes.emplace_back(data, data + size);
        return true;
    }
    int64_t nowMs() override { return now; }
    void timersChanged() override {}
    void displayChanged() override {}
    void activeChanged(bool a) override { active.push_back(a); }
    void finished(const std::optional<std::string>& message) override { endings.push_back(message); }
};

class Upload : public ::testing::Test {
  protected:
    // The clock moves to `t`, each timer running at its own time on the way.
    void runUntil(int64_t t) {
        while (auto due = upload.nextDueMs()) {
            if (*due > t) break;
            host.now = *due;
            upload.onTimers();
        }
        host.now = t;
    }
    void wait(int64_t ms) { runUntil(host.now + ms); }
    void reply(uint32_t v) { upload.onReply(v); }
    const Bytes& last() const { return host.writes.back(); }

    FakeHost host;
    UploadProtocol upload{host};
};

// The firmware packets as the device expects them, built group by group from the file.
std::vector<Bytes> expectedFirmwarePackets(const Bytes& file) {
    std::vector<Bytes> packets;
    int seq = 4;  // after the three name packets
    for (size_t offset = 0; offset < file.size(); offset += 256) {
        Bytes p;
        for (size_t g = 0; g < 64; ++g, ++seq) {
            p.push_back(uint8_t(0x80 | (seq & 0x7F)));
            for (size_t i = 0; i < 4; ++i) {
                const size_t at = offset + g * 4 + i;
                p.push_back(at < file.size() ? file[at] : 0xFF);
            }
        }
        packets.push_back(p);
    }
    return packets;
}

TEST(UploadPackets, HeaderStartAndNamePackets) {
    EXPECT_EQ(headerByte(1), 0x81);
    EXPECT_EQ(headerByte(127), 0xFF);
    EXPECT_EQ(headerByte(128), 0x80);  // the 7-bit number wraps
    EXPECT_EQ(headerByte(129), 0x81);
    EXPECT_EQ(startCommand(Target::Firmware, 1000), (Bytes{0x0C, 0xE8, 0x03, 0x00, 0x00}));
    EXPECT_EQ(startCommand(Target::Driver, 0x12345678), (Bytes{0x09, 0x78, 0x56, 0x34, 0x12}));
    // Characters 2..13 of the name; a shorter name is followed by zeros.
    EXPECT_EQ(namePacket(1, "ZELKO_A.RPD"), (Bytes{0x81, 'L', 'K', 'O', '_'}));
    EXPECT_EQ(namePacket(2, "ZELKO_A.RPD"), (Bytes{0x82, 'A', '.', 'R', 'P'}));
    EXPECT_EQ(namePacket(3, "ZELKO_A.RPD"), (Bytes{0x83, 'D', 0, 0, 0}));
    EXPECT_EQ(namePacket(3, "ZELKO_2026_10.RPD"), (Bytes{0x83, '_', '1', '0', '.'}));
}

// Firmware of 1000, 257 and 252 bytes: handshake, start command, erase, three name packets, the data
// packets, success at the next ready reply, the resume byte.
TEST_F(Upload, FirmwareSessionsByteForByte) {
    struct Case {
        size_t size;
        size_t dataPackets;
    };
    for (const Case c : {Case{1000, 4}, Case{257, 2}, Case{252, 1}}) {
        SCOPED_TRACE(c.size);
        FakeHost h;
        UploadProtocol u(h);
        const Bytes file = fileOf(c.size);
        ASSERT_EQ(u.start(Target::Firmware, file, "ZELKO_A.RPD"), UploadProtocol::StartResult::Started);
        EXPECT_EQ(h.writes, (std::vector<Bytes>{{0x0A}}));
        EXPECT_FALSE(u.display().startEnabled);
        EXPECT_FALSE(u.display().closeEnabled);
        u.onReply(85);
        EXPECT_EQ(h.writes.back(), startCommand(Target::Firmware, uint32_t(c.size)));
        EXPECT_FALSE(u.display().targetsEnabled);
        u.onReply(90);
        EXPECT_EQ(u.display().caption, "Clearing memory:");
        EXPECT_TRUE(u.erasing());
        // Each ready reply brings the next packet.
        for (size_t i = 0; i < 3 + c.dataPackets; ++i) u.onReply(0);
        ASSERT_EQ(h.writes.size(), 2 + 3 + c.dataPackets);
        EXPECT_EQ(h.writes[2], (Bytes{0x81, 'L', 'K', 'O', '_'}));
        EXPECT_EQ(h.writes[3], (Bytes{0x82, 'A', '.', 'R', 'P'}));
        EXPECT_EQ(h.writes[4], (Bytes{0x83, 'D', 0, 0, 0}));
        const auto expected = expectedFirmwarePackets(file);
        ASSERT_EQ(expected.size(), c.dataPackets);
        for (size_t i = 0; i < c.dataPackets; ++i) {
            ASSERT_EQ(h.writes[5 + i].size(), 320u);
            EXPECT_EQ(h.writes[5 + i], expected[i]) << "data packet " << i;
        }
        EXPECT_TRUE(h.endings.empty());
        u.onReply(0);  // all bytes sent: nothing more goes out but the resume byte
        ASSERT_EQ(h.writes.size(), 2 + 3 + c.dataPackets + 1);
        EXPECT_EQ(h.writes.back(), (Bytes{0x12}));
        EXPECT_EQ(h.endings,
                  (std::vector<std::optional<std::string>>{"File transfer finished successfully!"}));
        EXPECT_EQ(h.active, (std::vector<bool>{true, false}));
        EXPECT_FALSE(u.running());
        EXPECT_EQ(u.display().progress, UploadDisplay::kProgressMax);
        EXPECT_TRUE(u.display().startEnabled && u.display().closeEnabled && u.display().targetsEnabled);
        EXPECT_EQ(u.nextDueMs(), std::nullopt);
    }
}

// The Part's own words about the last packets, as literal bytes.
TEST_F(Upload, LastFirmwarePacketsCarryTheFileEndThenFF) {
    const auto packets1000 = expectedFirmwarePackets(fileOf(1000));
    // 1000 bytes: the fourth packet carries 232 file bytes in 58 groups, then 6 groups of 0xFF.
    const Bytes& p4 = packets1000[3];
    const Bytes f = fileOf(1000);
    EXPECT_EQ(Bytes(p4.begin() + 57 * 5 + 1, p4.begin() + 58 * 5), Bytes(f.end() - 4, f.end()));
    for (size_t g = 58; g < 64; ++g)
        EXPECT_EQ(Bytes(p4.begin() + g * 5 + 1, p4.begin() + g * 5 + 5), Bytes(4, 0xFF));

    // 257 bytes: the second packet: 1 file byte and three 0xFF in its first group, then 63 groups of 0xFF.
    int seq = 68;
    const Bytes g257 = fileOf(257);
    const Bytes p2 = firmwarePacket(seq, g257, 256);
    EXPECT_EQ(Bytes(p2.begin(), p2.begin() + 5), (Bytes{0xC4, g257[256], 0xFF, 0xFF, 0xFF}));
    for (size_t g = 1; g < 64; ++g) EXPECT_EQ(p2[g * 5 + 1], 0xFF);
    EXPECT_EQ(seq, 132);

    // 252 bytes: the 63rd group carries the last 4 bytes.
    seq = 4;
    const Bytes g252 = fileOf(252);
    const Bytes p1 = firmwarePacket(seq, g252, 0);
    EXPECT_EQ(Bytes(p1.begin() + 62 * 5 + 1, p1.begin() + 63 * 5), Bytes(g252.end() - 4, g252.end()));
    EXPECT_EQ(Bytes(p1.begin() + 63 * 5 + 1, p1.end()), Bytes(4, 0xFF));
}

TEST_F(Upload, TheGroupWithSequence128CarriesHeader80) {
    const Bytes file = fileOf(600);
    upload.start(Target::Firmware, file, "ZELKO_A.RPD");
    reply(85);
    reply(90);
    for (int i = 0; i < 3 + 2; ++i) reply(0);  // name packets, two data packets
    const Bytes& second = host.writes[6];
    // Groups 1..64 had sequences 4..67; the second packet starts at 68: its 61st group is the 125th.
    EXPECT_EQ(second[59 * 5], 0xFF);  // sequence 127
    EXPECT_EQ(second[60 * 5], 0x80);  // sequence 128
    EXPECT_EQ(second[61 * 5], 0x81);
    EXPECT_EQ(upload.display().caption, "Bytes sent:");
}

TEST_F(Upload, DriverOf300BytesAndItsBurnPhase) {
    const Bytes file = fileOf(300);
    upload.start(Target::Driver, file, "ZELKO_W.BIN");
    reply(85);
    EXPECT_EQ(last(), (Bytes{0x0D, 0x03}));
    reply(0);
    EXPECT_EQ(last(), (Bytes{0x09, 0x2C, 0x01, 0x00, 0x00}));
    reply(90);
    reply(0);
    ASSERT_EQ(last().size(), 257u);
    EXPECT_EQ(last()[0], 0x81);
    EXPECT_EQ(Bytes(last().begin() + 1, last().end()), Bytes(file.begin(), file.begin() + 256));
    reply(0);
    ASSERT_EQ(last().size(), 257u);
    EXPECT_EQ(last()[0], 0x82);
    EXPECT_EQ(Bytes(last().begin() + 1, last().begin() + 45), Bytes(file.begin() + 256, file.end()));
    EXPECT_EQ(Bytes(last().begin() + 45, last().end()), Bytes(212, 0xFF));
    EXPECT_EQ(upload.display().caption, "Bytes sent:");
    const size_t sent = host.writes.size();
    reply(0);  // all sent: the burn phase waits for the device
    EXPECT_EQ(host.writes.size(), sent);
    EXPECT_EQ(upload.phase(), UploadProtocol::Phase::Burn);
    EXPECT_EQ(upload.display().caption, "Bytes left to burn:");
    reply(0x0F);
    EXPECT_EQ(last(), (Bytes{0x12}));
    EXPECT_EQ(host.endings,
              (std::vector<std::optional<std::string>>{"File transfer finished successfully!"}));
    EXPECT_EQ(upload.display().count, 0);
}

TEST_F(Upload, BurnProgressCountsDownBy4096AndTellsTheOutcome) {
    struct Case {
        uint32_t done;
        std::optional<std::string> message;
    };
    for (const Case& c : {Case{0x00F, "File transfer finished successfully!"},
                          Case{0x10F, "Could not automatically activate new driver!"},
                          Case{0x20F, "Could not burn all bytes into WiFi CPU!"}}) {
        FakeHost h;
        UploadProtocol u(h);
        u.start(Target::Driver, fileOf(10000), "ZELKO_W.BIN");
        u.onReply(85);
        u.onReply(0);
        u.onReply(90);
        for (int i = 0; i < 40; ++i) u.onReply(0);  // 40 packets of 256 bytes
        u.onReply(0);
        ASSERT_EQ(u.phase(), UploadProtocol::Phase::Burn);
        EXPECT_EQ(u.display().count, 10240);
        u.onReply(85);
        EXPECT_EQ(u.display().count, 6144);
        EXPECT_EQ(u.display().progress, 61);
        EXPECT_EQ(u.nextDueMs(), h.now + 4000);  // a shorter time-out after each burn step
        h.now += 3000;
        u.onReply(85);
        EXPECT_EQ(u.display().count, 2048);
        EXPECT_EQ(u.nextDueMs(), h.now + 4000);
        u.onReply(c.done);
        EXPECT_EQ(h.endings, (std::vector<std::optional<std::string>>{c.message}));
        EXPECT_EQ(h.writes.back(), (Bytes{0x12}));
    }
}

TEST_F(Upload, BurnPhaseEndsAfterOneTimeOutAsIfFinished) {
    upload.start(Target::Driver, fileOf(10), "ZELKO_W.BIN");
    reply(85);
    reply(0);
    reply(90);
    reply(0);
    reply(0);
    ASSERT_EQ(upload.phase(), UploadProtocol::Phase::Burn);
    wait(5999);
    EXPECT_TRUE(host.endings.empty());
    wait(1);
    EXPECT_EQ(host.endings,
              (std::vector<std::optional<std::string>>{"File transfer finished successfully!"}));
}

// The erase counter: 1 to 20, once a second; at the 21st tick the first packet goes out unasked.
TEST_F(Upload, EraseCounterThenTheFirstPacket) {
    upload.start(Target::Firmware, fileOf(100), "ZELKO_A.RPD");
    reply(85);
    reply(90);
    const int64_t erased = host.now;
    const size_t before = host.writes.size();
    for (int k = 1; k <= 20; ++k) {
        runUntil(erased + 1000 * k);
        EXPECT_EQ(upload.display().count, k);
        EXPECT_EQ(host.writes.size(), before);
    }
    runUntil(erased + 21000);
    ASSERT_EQ(host.writes.size(), before + 1);
    EXPECT_EQ(last()[0], 0x81);
    EXPECT_FALSE(upload.erasing());
}

TEST_F(Upload, AReadyReplyEndsTheEraseAtOnce) {
    upload.start(Target::Firmware, fileOf(100), "ZELKO_A.RPD");
    reply(85);
    reply(90);
    wait(3000);
    EXPECT_EQ(upload.display().count, 3);
    reply(0);
    EXPECT_FALSE(upload.erasing());
    EXPECT_EQ(last()[0], 0x81);
    wait(5000);
    EXPECT_EQ(upload.display().count, 0);  // no more ticks
}

// A device that never replies: each request is taken as answered after 6 s, the erase counts to 20, the
// next tick sends the first packet, and 6 s later the upload ends.
TEST_F(Upload, NeverReplyingDevice) {
    upload.start(Target::Firmware, fileOf(1000), "ZELKO_A.RPD");
    wait(5999);
    EXPECT_EQ(host.writes.size(), 1u);
    wait(1);
    EXPECT_EQ(last(), startCommand(Target::Firmware, 1000));
    wait(6000);
    EXPECT_TRUE(upload.erasing());
    EXPECT_EQ(upload.display().caption, "Clearing memory:");
    wait(20000);
    EXPECT_EQ(upload.display().count, 20);
    EXPECT_EQ(host.writes.size(), 2u);
    wait(1000);
    ASSERT_EQ(host.writes.size(), 3u);
    EXPECT_EQ(last(), (Bytes{0x81, 'L', 'K', 'O', '_'}));
    wait(5999);
    EXPECT_TRUE(host.endings.empty());
    wait(1);
    EXPECT_EQ(host.endings, (std::vector<std::optional<std::string>>{"Timeout: Device doesn't respond!"}));
    EXPECT_EQ(last(), (Bytes{0x12}));
    EXPECT_EQ(host.now, 6000 + 6000 + 21000 + 6000);
    EXPECT_EQ(upload.nextDueMs(), std::nullopt);
}

// One lost reply during the transfer is taken as ready; a second time-out in a row ends the upload.
TEST_F(Upload, LostRepliesDuringTheTransfer) {
    upload.start(Target::Firmware, fileOf(2000), "ZELKO_A.RPD");
    reply(85);
    reply(90);
    reply(0);  // name packet 1
    wait(6000);
    EXPECT_EQ(last()[0], 0x82);  // the lost reply counted as ready
    reply(0);                    // a real ready reply arms the substitute again
    EXPECT_EQ(last()[0], 0x83);
    wait(6000);
    EXPECT_EQ(last()[0], 0x84);  // first data packet
    EXPECT_TRUE(host.endings.empty());
    wait(6000);
    EXPECT_EQ(host.endings, (std::vector<std::optional<std::string>>{"Timeout: Device doesn't respond!"}));
}

// Busy: the counter goes up by one from what it holds, also after a ready reply showed a grouped number.
TEST_F(Upload, BusyRepliesCountFromTheCounterNotFromTheLabel) {
    upload.start(Target::Driver, fileOf(5000), "ZELKO_W.BIN");
    reply(85);
    reply(0);
    reply(90);
    for (int i = 0; i < 6; ++i) reply(0);
    EXPECT_EQ(upload.display().count, 1280);  // shown as "1,280"
    const size_t sent = host.writes.size();
    reply(85);
    EXPECT_EQ(upload.display().count, 1281);
    reply(85);
    EXPECT_EQ(upload.display().count, 1282);
    EXPECT_EQ(host.writes.size(), sent);  // busy: nothing sent
    reply(0);
    EXPECT_EQ(host.writes.size(), sent + 1);
    EXPECT_EQ(upload.display().count, 1536);
}

// Every ending after the update request writes the resume byte, except a failed link.
TEST_F(Upload, EndingsAndTheResumeByte) {
    struct Case {
        const char* what;
        Target target;
        std::vector<uint32_t> replies;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {"handshake refused", Target::Firmware, {7}, "kVestra doesn't respond!"},
        {"driver preparation refused", Target::Driver, {85, 3}, "WiFi-CPU doesn't respond!"},
        {"start command refused", Target::Firmware, {85, 0}, "File cannot be loaded into ZLK!"},
        {"error reply during the transfer",
         Target::Firmware,
         {85, 90, 0, 0, 33},
         "File cannot be loaded into ZLK!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost h;
        UploadProtocol u(h);
        u.start(c.target, fileOf(1000), "ZELKO_X.RPD");
        for (uint32_t r : c.replies) u.onReply(r);
        ASSERT_FALSE(u.running());
        EXPECT_EQ(h.endings, (std::vector<std::optional<std::string>>{c.message}));
        EXPECT_EQ(h.writes.back(), (Bytes{0x12}));
        EXPECT_TRUE(u.display().startEnabled && u.display().closeEnabled && u.display().targetsEnabled);
    }
}

TEST_F(Upload, DriverStartRefusedStillWaitsOneTimeOutForTheBurn) {
    upload.start(Target::Driver, fileOf(1000), "ZELKO_W.BIN");
    reply(85);
    reply(0);
    reply(7);
    EXPECT_EQ(upload.phase(), UploadProtocol::Phase::Burn);
    wait(6000);
    EXPECT_EQ(host.endings, (std::vector<std::optional<std::string>>{"File cannot be loaded into ZLK!"}));
    EXPECT_EQ(last(), (Bytes{0x12}));
}

TEST_F(Upload, AFailedLinkEndsWithoutTheResumeByte) {
    host.failWriteNumber = 2;  // the first name packet
    upload.start(Target::Firmware, fileOf(1000), "ZELKO_A.RPD");
    reply(85);
    reply(90);
    reply(0);
    EXPECT_FALSE(upload.running());
    EXPECT_EQ(host.writes.size(), 2u);  // request and start command; no resume byte
    EXPECT_EQ(host.endings, (std::vector<std::optional<std::string>>{"Can not open WiFi connection!"}));
    EXPECT_EQ(upload.nextDueMs(), std::nullopt);
    EXPECT_EQ(host.active, (std::vector<bool>{true, false}));
}

TEST_F(Upload, RefusedOrSilentStarts) {
    EXPECT_EQ(upload.start(Target::Firmware, {}, "ZELKO_A.RPD"), UploadProtocol::StartResult::EmptyFile);
    EXPECT_TRUE(host.writes.empty());
    EXPECT_TRUE(host.endings.empty());

    host.connected = false;  // no link: the end step alone, no message
    EXPECT_EQ(upload.start(Target::Firmware, fileOf(10), "ZELKO_A.RPD"),
              UploadProtocol::StartResult::Started);
    EXPECT_FALSE(upload.running());
    EXPECT_EQ(host.endings, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_TRUE(host.writes.empty());

    host.connected = true;
    upload.start(Target::Firmware, fileOf(10), "ZELKO_A.RPD");
    EXPECT_EQ(upload.start(Target::Driver, fileOf(10), "ZELKO_W.BIN"), UploadProtocol::StartResult::Busy);
    EXPECT_EQ(host.writes.size(), 1u);
}

TEST_F(Upload, RepliesWhileIdleChangeNothing) {
    reply(85);
    reply(0);
    EXPECT_TRUE(host.writes.empty());
    EXPECT_FALSE(upload.running());
    EXPECT_EQ(upload.nextDueMs(), std::nullopt);
}

}  // namespace
}  // namespace kv::upload
