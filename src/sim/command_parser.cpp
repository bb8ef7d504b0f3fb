/*
 * Cuts a raw byte stream into commands. commandLength works out, from the first byte and sometimes
 * the second or third, how long a command is. decode turns the bytes of one complete command into
 * a Command. feed keeps the bytes of a partial command in pending_ between calls, so a command
 * split across reads is joined before decoding. A byte that starts no command is emitted as an
 * Unknown command one byte long and skipped.
 */
#include "sim/command_parser.h"

#include "link/device_names.h"
#include "link/protocol.h"

namespace kv::sim {

int CommandParser::commandLength(const uint8_t* p, size_t n) {
    // With no bytes, the length cannot be told, so the answer is 0, meaning wait for more.
    if (n == 0) return 0;
    switch (p[0]) {
        case proto::kParameterRecord:
            if (n < 3) return 0;
            // Page 15 (DAB) records carry no value: three bytes in total. Every other page adds a
            // four-byte value, for seven bytes.
            return p[2] == page::DAB ? 3 : 7;
        case proto::kButtonRecord:
            return 3;
        case proto::kSelectionRecord:
            if (n < 3) return 0;
            // Loop antenna selections have no extra byte; every other page has one.
            return p[2] == page::LoopAntenna ? 3 : 4;
        case proto::kKnobStepRecord:
            return 2;
        case proto::kSettingRecord:
            if (n < 2) return 0;
            // The serial-number setting carries a two-byte value; the others carry one byte.
            return p[1] == proto::kSettingSerial ? 4 : 3;
        case proto::kAckByte:
            // 0x0D 0x00 r0 r1 r2 acknowledges a report block; 0x0D with another second byte is a
            // two-byte update command.
            if (n < 2) return 0;
            return p[1] == 0x00 ? 5 : 2;
        case proto::kWiFiSetAndClose:
        case proto::kHello:
        case proto::kUpdateRequest:
            return 1;
        default:
            return -1;
    }
}

Command CommandParser::decode(const uint8_t* p, size_t len) {
    Command c;
    c.bytes.assign(p, p + len);
    // Little-endian: the header's bytes f5 00 00 10 27 00 00 give code 0, page 0 and value 0x2710,
    // which is 10000.
    auto le32 = [](const uint8_t* q) {
        return int32_t(uint32_t(q[0]) | q[1] << 8 | q[2] << 16 | uint32_t(q[3]) << 24);
    };
    switch (p[0]) {
        case proto::kParameterRecord:
            c.kind = len == 3 ? Command::Kind::ShortRecord : Command::Kind::Record;
            c.code = p[1];
            c.page = p[2];
            if (len == 7) c.value = le32(p + 3);
            break;
        case proto::kButtonRecord:
            c.kind = Command::Kind::Button;
            c.button = uint16_t(p[1] | p[2] << 8);
            break;
        case proto::kSelectionRecord:
            c.kind = len == 3 ? Command::Kind::ShortSelection : Command::Kind::Selection;
            c.code = p[1];
            c.page = p[2];
            if (len == 4) c.extra = p[3];
            break;
        case proto::kKnobStepRecord:
            c.kind = Command::Kind::KnobStep;
            // The count is a signed byte, so 0xFE means two counts in the opposite direction (-2).
            c.value = int8_t(p[1]);
            break;
        case proto::kSettingRecord:
            c.kind = Command::Kind::Setting;
            c.code = p[1];
            // The two-byte form is little-endian: bytes 34 12 give 0x1234.
            c.value = len == 4 ? int32_t(p[2] | p[3] << 8) : p[2];
            break;
        case proto::kAckByte:
            if (len == 5) {
                c.kind = Command::Kind::Ack;
                // A 24-bit little-endian report number from bytes r0 r1 r2.
                c.value = int32_t(p[2] | p[3] << 8 | p[4] << 16);
            } else {
                // The two-byte form decodes as Unknown; its bytes are still kept in c.bytes.
                c.kind = Command::Kind::Unknown;
            }
            break;
        default:
            // Reached both for a single-byte command and for any byte that commandLength rejected.
            // feed passes len 1 for the latter, so the first byte alone decides the kind.
            c.kind = len == 1 && (p[0] == proto::kWiFiSetAndClose || p[0] == proto::kHello ||
                                  p[0] == proto::kUpdateRequest)
                         ? Command::Kind::Single
                         : Command::Kind::Unknown;
            c.code = p[0];
            break;
    }
    return c;
}

void CommandParser::feed(const uint8_t* data, size_t size, std::vector<Command>& out) {
    // New bytes are appended after those kept from the previous call, so a command split across
    // reads is decoded once it is complete.
    pending_.insert(pending_.end(), data, data + size);
    size_t pos = 0;
    while (pos < pending_.size()) {
        const uint8_t* p = pending_.data() + pos;
        size_t n = pending_.size() - pos;
        int len = commandLength(p, n);
        if (len < 0) {
            // An unknown byte is reported, not dropped silently, and the scan moves on by one byte
            // to find the next command.
            out.push_back(decode(p, 1));
            ++pos;
            continue;
        }
        // Stops when the length cannot be told yet or the command is not complete. Its bytes stay
        // in pending_ for the next call.
        if (len == 0 || size_t(len) > n) break;
        out.push_back(decode(p, size_t(len)));
        pos += size_t(len);
    }
    // Only the bytes already turned into commands are removed, leaving the start of an incomplete
    // command at the front of pending_.
    pending_.erase(pending_.begin(), pending_.begin() + long(pos));
    // A command is at most 7 bytes long, so what is kept never grows beyond that.
}

}  // namespace kv::sim
