// The receiver's side of the command bytes: cuts the byte stream from the interface into commands.
// Commands may arrive split over several reads or several in one read; an unknown leading byte is
// skipped alone so that the parser finds the next command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kv::sim {

struct Command {
    enum class Kind {
        Record,          // 0xF5 code page value(4)
        ShortRecord,     // 0xF5 code page (page 15: programme choice)
        Button,          // 0x01 lo hi
        Selection,       // 0xC0 tag page extra
        ShortSelection,  // 0xC0 value 0x10
        KnobStep,        // 0x02 count
        Setting,         // 0x17 code value(1 or 2)
        Single,          // 0x08, 0x12, 0x0A
        Ack,             // 0x0D 0x00 r0 r1 r2
        Unknown,         // a byte that starts no known command
    };
    Kind kind = Kind::Unknown;
    uint8_t code = 0;     // record/setting code, selection tag, single byte
    uint8_t page = 0;     // record or selection page
    uint8_t extra = 0;    // selection extra byte
    int32_t value = 0;    // record value, setting value, ack number, knob count
    uint16_t button = 0;  // button code
    std::vector<uint8_t> bytes;
};

class CommandParser {
  public:
    // Appends every complete command in `data` (together with bytes kept from earlier calls) to `out`.
    void feed(const uint8_t* data, size_t size, std::vector<Command>& out);
    void reset() { pending_.clear(); }
    size_t pendingBytes() const { return pending_.size(); }
    // The bytes kept for an incomplete command, handed over (the update mode takes the stream).
    std::vector<uint8_t> takePending() { return std::exchange(pending_, {}); }

    // Length of the command starting at p (n bytes available): 0 when more bytes are needed to tell,
    // -1 when p[0] starts no command.
    static int commandLength(const uint8_t* p, size_t n);

  private:
    static Command decode(const uint8_t* p, size_t len);
    std::vector<uint8_t> pending_;
};

}  // namespace kv::sim
