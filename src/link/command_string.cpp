/*
 * Packs payload bytes into 16-bit character items and unpacks them: fromPayload widens each byte
 * and appends the count, a 0 and a filler, and payload() reads the count back and takes the low
 * bytes.
 */
#include "link/command_string.h"

namespace kv {

TCommandString TCommandString::fromPayload(const std::vector<uint8_t>& payload) {
    return fromPayload(payload.data(), payload.size());
}

TCommandString TCommandString::fromPayload(const uint8_t* data, size_t size) {
    TCommandString s;
    s.chars_.reserve(size + kOverhead);
    for (size_t i = 0; i < size; ++i) s.chars_.push_back(char16_t(data[i]));
    s.chars_.push_back(char16_t(size));
    s.chars_.push_back(u'\0');
    s.chars_.push_back(u'\0');  // filler
    return s;
}

TCommandString TCommandString::fromChars(std::vector<char16_t> chars) {
    TCommandString s;
    s.chars_ = std::move(chars);
    return s;
}

size_t TCommandString::byteCount() const {
    if (chars_.size() < kOverhead + 1) return 0;
    // The count sits three characters from the end: 2 bytes make 5 characters with 2 at index 2,
    // and a larger count is cut down to the characters before it.
    const size_t announced = chars_[chars_.size() - kOverhead];
    const size_t room = chars_.size() - kOverhead;
    return announced < room ? announced : room;
}

std::vector<uint8_t> TCommandString::payload() const {
    const size_t n = byteCount();
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(chars_[i] & 0xFF);
    return out;
}

}  // namespace kv
