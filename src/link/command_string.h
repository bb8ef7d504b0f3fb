// One queue item: 16-bit characters whose low bytes are the payload, then the payload's byte count, a 0 and
// one filler character. A payload of n bytes makes an item of n + 3 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class TCommandString {
  public:
    TCommandString() = default;
    // The item carrying `payload` (at least one byte).
    static TCommandString fromPayload(const std::vector<uint8_t>& payload);
    static TCommandString fromPayload(const uint8_t* data, size_t size);
    // An item exactly as given (any characters), for callers that fill the characters themselves.
    static TCommandString fromChars(std::vector<char16_t> chars);

    const std::vector<char16_t>& chars() const { return chars_; }
    size_t length() const { return chars_.size(); }
    // The byte count the item announces (character length - 2), clamped to the payload it really has, so a
    // malformed item never sends bytes beyond its payload. 0 for an item shorter than 4 characters.
    size_t byteCount() const;
    // The bytes that go out: the low 8 bits of the first byteCount() characters.
    std::vector<uint8_t> payload() const;

    // Characters around the payload.
    static constexpr size_t kOverhead = 3;

  private:
    std::vector<char16_t> chars_;
};

}  // namespace kv
