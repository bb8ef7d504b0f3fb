// The simulated receiver's update mode against the interface's upload, joined without a socket on one
// injected clock: the image the receiver keeps equals the file, and each fault switch gives its ending.
#include "sim/update_device.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "maintenance/upload_protocol.h"
#include "sim/faults.h"

namespace kv::sim {
namespace {

using upload::Target;
using upload::UploadProtocol;

std::vector<uint8_t> fileOf(size_t size, uint32_t seed) {
    std::vector<uint8_t> b(size);
    for (auto& x : b) {
        seed = seed * 1103515245u + 12345u;
        x = uint8_t(seed >> 16);
    }
    return b;
}

struct Bench : upload::UploadHost {
    Bench(UpdateTiming timing, UpdateFaults faults) : device(timing, faults) {}

    bool linkConnected() override { return true; }
    bool write(const uint8_t* data, size_t size) override {
        if (!device.active()) {
            if (size == 1 && data[0] == 0x0A) {
                device.begin(now, replies);
            } else if (size == 1 && data[0] == 0x12) {
                ++resumes;  // resume after the update mode already ended
            }
            return true;
        }
        std::vector<uint8_t> rest;
        if (!device.feed(data, size, now, replies, rest)) ++resumes;
        return true;
    }
    int64_t nowMs() override { return now; }
    void timersChanged() override {}
    void displayChanged() override { maxCount = std::max(maxCount, upload.display().count); }
    void activeChanged(bool) override {}
    void finished(const std::optional<std::string>& message) override { ending = message; }

    // Replies go back one at a time, after the write that caused them has returned; the clock moves to
    // whichever side is due next.
    void run() {
        for (int steps = 0; upload.running() && steps < 1000000; ++steps) {
            if (!replies.empty()) {
                const uint32_t r = replies.front();
                replies.erase(replies.begin());
                upload.onReply(r);
                continue;
            }
            std::optional<int64_t> next = upload.nextDueMs();
            if (auto d = device.nextDueMs(); d && (!next || *d < *next)) next = d;
            if (!next) break;
            now = std::max(now, *next);
            std::vector<uint8_t> rest;
            const bool wasActive = device.active();
            device.tick(now, replies, rest);
            if (wasActive && !device.active()) ++resumes;
            if (auto u = upload.nextDueMs(); u && *u <= now) upload.onTimers();
        }
    }

    int64_t now = 0;
    UpdateDevice device;
    UploadProtocol upload{*this};
    std::vector<uint32_t> replies;
    std::optional<std::string> ending;
    int resumes = 0;
    int64_t maxCount = 0;
};

TEST(SimUpdate, FirmwareAndDriverImagesEqualTheirFiles) {
    struct Case {
        Target target;
        size_t size;
        int busyEvery;
    };
    for (const Case c : {Case{Target::Firmware, 1000, 2}, Case{Target::Firmware, 70000, 16},
                         Case{Target::Driver, 300, 1}, Case{Target::Driver, 20000, 3}}) {
        SCOPED_TRACE(c.size);
        UpdateTiming timing;
        timing.busyEvery = c.busyEvery;
        Bench b(timing, {});
        const auto file = fileOf(c.size, uint32_t(c.size));
        b.upload.start(c.target, file, "ZELKO_TEST.RPD");
        b.run();
        EXPECT_EQ(b.ending, std::optional<std::string>("File transfer finished successfully!"));
        ASSERT_TRUE(b.device.image());
        EXPECT_TRUE(b.device.image()->complete);
        EXPECT_EQ(b.device.image()->bytes, file);
        EXPECT_EQ(b.device.image()->driver, c.target == Target::Driver);
        if (c.target == Target::Firmware) {
            EXPECT_EQ(b.device.image()->name, "LKO_TEST.RPD");
        }
        EXPECT_EQ(b.resumes, 1);
        EXPECT_FALSE(b.device.active());
        // The erase took the receiver's time, not the 21 ticks of a silent one.
        EXPECT_LT(b.now, 10000);
    }
}

// An erase longer than the interface's 21 ticks: the first packet waits in the receiver until the erase is
// done, and the image still arrives whole.
TEST(SimUpdate, PacketsThatComeDuringALongEraseWaitForIt) {
    UpdateTiming timing;
    timing.eraseMs = 25000;
    Bench b(timing, {});
    const auto file = fileOf(2000, 5);
    b.upload.start(Target::Firmware, file, "ZELKO_LONG.RPD");
    b.run();
    EXPECT_EQ(b.ending, std::optional<std::string>("File transfer finished successfully!"));
    ASSERT_TRUE(b.device.image());
    EXPECT_EQ(b.device.image()->bytes, file);
    EXPECT_GE(b.now, 25000);
}

TEST(SimUpdate, FaultSwitchesAndTheirEndings) {
    struct Case {
        const char* fault;
        Target target;
        std::string ending;
    };
    const std::vector<Case> cases = {
        {"update-silent", Target::Firmware, "Timeout: Device doesn't respond!"},
        {"update-silent=5", Target::Firmware, "Timeout: Device doesn't respond!"},
        {"update-error=4", Target::Firmware, "File cannot be loaded into ZLK!"},
        {"update-lose=6", Target::Firmware, "File transfer finished successfully!"},
        {"update-busy=1", Target::Driver, "File transfer finished successfully!"},
        {"update-burn=activate", Target::Driver, "Could not automatically activate new driver!"},
        {"update-burn=partial", Target::Driver, "Could not burn all bytes into WiFi CPU!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Faults faults;
        std::string error;
        ASSERT_TRUE(parseFault(c.fault, faults, error)) << error;
        EXPECT_TRUE(faults.any());
        Bench b(UpdateTiming{}, faults.update);
        const auto file = fileOf(3000, 7);
        b.upload.start(c.target, file, "ZELKO_A.RPD");
        b.run();
        EXPECT_EQ(b.ending, std::optional<std::string>(c.ending));
        EXPECT_EQ(b.resumes, 1);  // every ending gives the receiver back its streaming
    }
}

TEST(SimUpdate, BadFaultSwitchesAreRefused) {
    for (const char* bad : {"update-error=0", "update-lose=x", "update-busy", "update-burn=maybe"}) {
        Faults faults;
        std::string error;
        EXPECT_FALSE(parseFault(bad, faults, error)) << bad;
    }
}

TEST(SimUpdate, AnAcknowledgementOnItsWayWhenTheUpdateBeganIsNoCommand) {
    // Block numbers that read as the update request, the resume byte and a start command.
    UpdateDevice d(UpdateTiming{}, {});
    std::vector<uint32_t> replies;
    std::vector<uint8_t> rest;
    d.begin(0, replies);
    const uint8_t ack[] = {0x0D, 0x00, 0x0A, 0x12, 0x0C};
    // Split as the socket may deliver it.
    EXPECT_TRUE(d.feed(ack, 3, 0, replies, rest));
    EXPECT_TRUE(d.feed(ack + 3, 2, 0, replies, rest));
    const uint8_t prepare[] = {0x0D, 0x03};
    EXPECT_TRUE(d.feed(prepare, sizeof prepare, 0, replies, rest));
    EXPECT_EQ(replies, (std::vector<uint32_t>{85, 0}));
    EXPECT_TRUE(d.active());
}

TEST(SimUpdate, ThePacketsOutOfSequenceAreAnsweredWithAnError) {
    UpdateDevice d(UpdateTiming{}, {});
    std::vector<uint32_t> replies;
    std::vector<uint8_t> rest;
    d.begin(0, replies);
    const uint8_t start[] = {0x09, 0x10, 0x00, 0x00, 0x00};
    d.feed(start, sizeof start, 0, replies, rest);
    d.tick(2000, replies, rest);
    EXPECT_EQ(replies, (std::vector<uint32_t>{85, 90, 0}));
    std::vector<uint8_t> packet(257, 0xFF);
    packet[0] = 0x82;  // the first packet must carry 0x81
    replies.clear();
    EXPECT_TRUE(d.feed(packet.data(), packet.size(), 2000, replies, rest));
    EXPECT_EQ(replies, (std::vector<uint32_t>{UpdateDevice::kSequenceErrorReply}));
    // The resume byte ends the update mode; what follows it is handed back.
    const uint8_t resume[] = {0x12, 0x01, 0x0d, 0x0b};
    EXPECT_FALSE(d.feed(resume, sizeof resume, 2000, replies, rest));
    EXPECT_EQ(rest, (std::vector<uint8_t>{0x01, 0x0d, 0x0b}));
    EXPECT_FALSE(d.active());
}

}  // namespace
}  // namespace kv::sim
