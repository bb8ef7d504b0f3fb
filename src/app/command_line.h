// Command line of the interface program: where the bridge and the loop antenna are, which folders stand
// for the drives, which sound output and backlight to use, and a few switches for development.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct HostPort {
    std::string host;
    uint16_t port = 0;
    bool operator==(const HostPort&) const = default;
};

struct Options {
    HostPort bridge;           // --bridge HOST[:PORT]
    HostPort kro;              // --kro HOST[:PORT]
    bool kroGiven = false;     // --kro was on the command line
    std::string drivesDir;     // --drives DIR; empty: the user's data folder and the removable drives
    std::string audio;         // --audio alsa[:PCM] | null
    std::string backlight;     // --backlight PATH; empty: first device found; "none": no backlight
    bool noPowerOff = false;   // --no-poweroff: the OFF key only ends the program
    bool windowed = false;     // --windowed: a resizable window instead of full screen
    bool simulate = false;     // --simulate: in-process simulated receiver on loopback
    bool help = false;         // --help
    bool version = false;      // --version
    std::string screenshot;    // --screenshot FILE: save the main screen as PNG once shown, then quit
    int screenshotAfterS = 3;  // --screenshot-after SECONDS: how long the program runs before that
    int statsEveryS = 0;       // --stats SECONDS: the link's figures as one log line this often (0: never)
};

Options defaultOptions();

struct ParseResult {
    bool ok = false;
    Options options;
    std::string error;  // when !ok: one line naming the offending argument
};

// Parses the arguments without the program name. Accepts "--opt VALUE" and "--opt=VALUE".
ParseResult parseCommandLine(const std::vector<std::string>& args);

// Splits "HOST[:PORT]" ("[v6]:PORT" for IPv6 literals); a missing port gives `defaultPort`.
bool parseHostPort(const std::string& text, uint16_t defaultPort, HostPort& out);

std::string usageText();

// Exit code for a bad command line.
inline constexpr int kExitBadCommandLine = 2;

}  // namespace kv
