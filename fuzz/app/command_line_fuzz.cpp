// Arbitrary command lines (arguments separated by NUL bytes). A parse either fails with one line naming
// the offending argument or gives options that hold together: ports in range, hosts without blanks or
// slashes, a screenshot delay of 1 to 600 seconds, and a bridge/antenna address that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

void checkHost(const kv::HostPort& hp) {
    if (hp.host.empty() || hp.port == 0) __builtin_trap();
    if (hp.host.find_first_of(" \t/[]") != std::string::npos) __builtin_trap();
    // The address written back as HOST:PORT ([HOST]:PORT for a literal with colons) parses the same.
    const std::string text = hp.host.find(':') != std::string::npos
                                 ? "[" + hp.host + "]:" + std::to_string(hp.port)
                                 : hp.host + ":" + std::to_string(hp.port);
    kv::HostPort again;
    if (!kv::parseHostPort(text, 1, again) || !(again == hp)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(char(data[i]));
        }
    }
    if (!current.empty() || size == 0) args.push_back(current);

    const kv::ParseResult r = kv::parseCommandLine(args);
    if (!r.ok) {
        if (r.error.empty() || r.error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    checkHost(r.options.bridge);
    checkHost(r.options.kro);
    if (r.options.screenshotAfterS < 1 || r.options.screenshotAfterS > 600) __builtin_trap();
    if (r.options.audio != "null" && r.options.audio.rfind("alsa", 0) != 0) __builtin_trap();

    // Each argument alone as a HOST[:PORT].
    for (const std::string& a : args) {
        kv::HostPort hp;
        if (kv::parseHostPort(a, 55555, hp)) checkHost(hp);
    }
    return 0;
}
