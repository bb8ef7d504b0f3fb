// The upload of a firmware or driver image driven by arbitrary device replies, time passing and the link
// going down, in any order. Whatever comes, an upload that runs always has a timer that will move it on (it
// never waits for ever), ends exactly once with the keys given back, writes nothing after its end, and
// its progress stays within 0..100.
//
// Input: [target and file size][events: kind byte + 4 value bytes]...: kind % 4 = 0 a reply (the value),
// 1 time passes (value ms, up to 10 s) and the due timers run, 2 the link goes down or up, 3 a reply of 0
// (next packet) for quicker progress.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "maintenance/upload_protocol.h"

namespace {

struct Host : kv::upload::UploadHost {
    bool link = true;
    bool active = false;
    bool ended = false;
    int finishedCalls = 0;
    int64_t now = 0;
    size_t written = 0;
    bool linkConnected() override { return link; }
    bool write(const uint8_t* data, size_t size) override {
        if (!data || size == 0 || ended) __builtin_trap();
        written += size;
        return link;
    }
    int64_t nowMs() override { return now; }
    void timersChanged() override {}
    void displayChanged() override {}
    void activeChanged(bool a) override { active = a; }
    void finished(const std::optional<std::string>&) override {
        ++finishedCalls;
        ended = true;
    }
};

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Host host;
    kv::upload::UploadProtocol upload(host);
    const auto target = data[0] & 1 ? kv::upload::Target::Driver : kv::upload::Target::Firmware;
    const size_t fileSize = 1 + size_t(data[1]) * 97;  // 1 .. 24736 bytes
    kv::upload::Bytes file(fileSize);
    for (size_t i = 0; i < fileSize; ++i) file[i] = uint8_t(i * 31 + 7);
    host.link = !(data[0] & 2);
    data += 2;
    size -= 2;
    if (upload.start(target, std::move(file), "ZELKO_123.RPD") !=
        kv::upload::UploadProtocol::StartResult::Started)
        return 0;

    auto check = [&] {
        const auto& d = upload.display();
        if (d.progress < 0 || d.progress > kv::upload::UploadDisplay::kProgressMax || d.count < 0)
            __builtin_trap();
        if (upload.running()) {
            if (host.finishedCalls != 0 || !host.active) __builtin_trap();
            if (!upload.nextDueMs()) __builtin_trap();  // nothing would ever move it on
            if (d.startEnabled || d.closeEnabled) __builtin_trap();
        } else {
            if (host.finishedCalls != 1 || host.active) __builtin_trap();
            if (!d.startEnabled || !d.closeEnabled || !d.targetsEnabled) __builtin_trap();
        }
    };
    check();
    while (size >= 5 && upload.running()) {
        const uint8_t kind = data[0] % 4;
        const uint32_t value = le32(data + 1);
        data += 5;
        size -= 5;
        switch (kind) {
            case 0:
                upload.onReply(value);
                break;
            case 1:
                host.now += value % 10001;
                if (auto due = upload.nextDueMs(); due && *due <= host.now) upload.onTimers();
                break;
            case 2:
                host.link = !host.link;
                break;
            default:
                upload.onReply(0);
                break;
        }
        check();
    }
    // Time alone ends whatever still runs: a reply time-out counts once, the second ends the upload.
    for (int i = 0; i < 10000 && upload.running(); ++i) {
        const auto due = upload.nextDueMs();
        if (!due) __builtin_trap();
        host.now = std::max(host.now, *due);
        upload.onTimers();
        check();
    }
    if (upload.running()) __builtin_trap();
    return 0;
}
