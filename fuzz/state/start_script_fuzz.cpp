// The start script as a software update leaves it on C: (its first line also names the program version
// shown in the device line). Arbitrary file contents: the first line never runs past its line end or the
// read limit, and the version part of the device line keeps its place and length whatever the line holds.
//
// Input: [limit selector][file bytes]; the first 8 file bytes (when there are) also give the identification.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "state/page_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static constexpr size_t kLimits[] = {4096, 1, 3, 16, 64};
    const size_t limit = kLimits[data[0] % 5];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::istringstream in(bytes, std::ios::binary);

    const auto line = kv::firstLineOf(in, limit);
    if (bytes.empty() != !line.has_value()) __builtin_trap();
    if (line) {
        if (line->contains(QLatin1Char('\n'))) __builtin_trap();
        // Invalid UTF-8 turns into replacement characters, at most one per byte read.
        if (size_t(line->size()) > limit) __builtin_trap();
    }

    const QString version = kv::programVersionText(line);
    if (version.isEmpty() || version[0] != QLatin1Char(' ') || version.size() > 8) __builtin_trap();

    uint32_t value = 0;
    uint16_t serial = 0;
    uint8_t bridge = 0;
    if (bytes.size() >= 7) {
        std::memcpy(&value, bytes.data(), 4);
        std::memcpy(&serial, bytes.data() + 4, 2);
        bridge = uint8_t(bytes[6]);
    }
    const QString deviceLine = kv::deviceLineText(bridge, serial, value, version);
    // "LANVbb ZLKvvvv Vhhh" + version + " SNsss": the version stands whole before the serial number.
    if (!deviceLine.startsWith(QStringLiteral("LANV")) ||
        !deviceLine.endsWith(version + kv::serialText(serial)))
        __builtin_trap();
    return 0;
}
