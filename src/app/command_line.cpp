/*
 * Turns the program's argument list into an Options record and checks each value as it goes.
 * defaultOptions supplies the starting values, and parseCommandLine then overwrites them one
 * argument at a time. The first bad argument stops parsing and returns an error line, with control
 * characters escaped by printable. Both --bridge and --kro go through parseHostPort. The
 * --simulate rules are applied only after every argument has been read, so where the switch stands
 * on the line makes no difference.
 */
#include "app/command_line.h"

#include <charconv>

#include "link/protocol.h"

namespace kv {

// Fields not set here keep the initialisers from Options, for example screenshotAfterS 3 and
// statsEveryS 0.
Options defaultOptions() {
    Options o;
    o.bridge = {proto::kDefaultBridgeHost, proto::kDefaultBridgePort};
    o.kro = {proto::kDefaultKroHost, proto::kDefaultKroPort};
    o.audio = "alsa:default";
    return o;
}

// Fills out only on success; on any failure it returns false and leaves out as it was.
bool parseHostPort(const std::string& text, uint16_t defaultPort, HostPort& out) {
    std::string host;
    std::string port;
    // A bracketed host may contain colons: "[::1]:8080" gives host "::1" and port 8080, and
    // "[::1]" alone takes the default port.
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos) return false;
        // Brackets with nothing inside, "[]", give an empty host, which the check below then
        // refuses.
        host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            // Anything after the closing bracket other than ":PORT" is refused, for example
            // "[::1]x".
            if (rest.front() != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
    } else {
        const auto colon = text.find(':');
        // Two or more colons mean a bare IPv6 literal such as "fe80::1", which takes the default
        // port; a port for IPv6 can only be given in the bracketed form.
        if (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos) {
            host = text;  // a bare IPv6 literal without a port
        } else if (colon != std::string::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            // "host:" with nothing after the colon is an error, not the default port.
            if (port.empty()) return false;
        } else {
            host = text;
        }
    }
    if (host.empty()) return false;
    // This check runs after the split, so it also refuses brackets left inside an unbracketed or
    // bracketed host.
    for (char c : host) {
        if (c == ' ' || c == '\t' || c == '/' || c == '[' || c == ']') return false;
    }
    uint16_t value = defaultPort;
    if (!port.empty()) {
        unsigned parsed = 0;
        // The whole port text must be consumed and must lie in 1..65535: "80x", "0" and "65536"
        // all fail.
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), parsed);
        if (ec != std::errc() || end != port.data() + port.size() || parsed == 0 || parsed > 65535) {
            return false;
        }
        value = uint16_t(parsed);
    }
    out = {host, value};
    return true;
}

namespace {

// The message names the argument as given; control characters in it (a line end would start a forged
// line in the journal) are written as \xNN.
std::string printable(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // "a\nb" becomes "a\x0Ab", so the error message always stays on one line.
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

bool validAudio(const std::string& choice) {
    if (choice == "null" || choice == "alsa") return true;
    // Plain "alsa:" is refused because it names no PCM, while "alsa:hw:0" is accepted.
    return choice.rfind("alsa:", 0) == 0 && choice.size() > 5;
}

}  // namespace

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    r.options = defaultOptions();
    Options& o = r.options;
    bool backlightGiven = false;
    // Every error goes through printable, and the returned copy carries ok false along with the
    // options filled so far.
    auto fail = [&r](const std::string& message) {
        r.ok = false;
        r.error = printable(message);
        return r;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // Only arguments starting with "--" are split, at their first '='. "--audio=alsa:a=b"
        // gives the value "alsa:a=b", while "-h=1" is not split and ends up as an unknown
        // argument.
        if (name.rfind("--", 0) == 0) {
            const auto eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                hasValue = true;
            }
        }
        const bool takesValue = name == "--bridge" || name == "--kro" || name == "--drives" ||
                                name == "--audio" || name == "--backlight" || name == "--screenshot" ||
                                name == "--screenshot-after" || name == "--stats";
        // The following argument is taken as the value whatever it looks like, even if it starts
        // with "--". An option that takes a value and comes last on the line fails.
        if (takesValue && !hasValue) {
            if (i + 1 >= args.size()) return fail("option " + name + " needs a value");
            value = args[++i];
        } else if (!takesValue && hasValue) {
            return fail("option " + name + " takes no value");
        }

        // An option given twice keeps its last value, since each branch simply assigns.
        if (name == "--bridge") {
            if (!parseHostPort(value, proto::kDefaultBridgePort, o.bridge)) {
                return fail("bad address for --bridge: '" + value + "' (expected HOST[:PORT])");
            }
        } else if (name == "--kro") {
            if (!parseHostPort(value, proto::kDefaultKroPort, o.kro)) {
                return fail("bad address for --kro: '" + value + "' (expected HOST[:PORT])");
            }
            o.kroGiven = true;
        } else if (name == "--drives") {
            if (value.empty()) return fail("--drives needs a folder");
            o.drivesDir = value;
        } else if (name == "--audio") {
            if (!validAudio(value))
                return fail("bad value for --audio: '" + value + "' (alsa[:PCM] or null)");
            o.audio = value;
        } else if (name == "--backlight") {
            if (value.empty()) return fail("--backlight needs a path or 'none'");
            o.backlight = value;
            backlightGiven = true;
        } else if (name == "--screenshot") {
            if (value.empty()) return fail("--screenshot needs a file name");
            o.screenshot = value;
        } else if (name == "--screenshot-after") {
            // Allowing at most three digits keeps std::stoi from throwing. "0" and "601" fail the
            // range check, and "600" passes.
            const bool digits = !value.empty() && value.size() <= 3 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            const int s = digits ? std::stoi(value) : 0;
            if (s < 1 || s > 600)
                return fail("bad value for --screenshot-after: '" + value + "' (1 to 600 seconds)");
            o.screenshotAfterS = s;
        } else if (name == "--stats") {
            // Five digits stay well inside int. "99999" is still refused by the 86400 limit.
            const bool digits = !value.empty() && value.size() <= 5 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            const int s = digits ? std::stoi(value) : 0;
            if (s < 1 || s > 86400)
                return fail("bad value for --stats: '" + value + "' (1 to 86400 seconds)");
            o.statsEveryS = s;
        } else if (name == "--no-poweroff") {
            o.noPowerOff = true;
        } else if (name == "--windowed") {
            o.windowed = true;
        } else if (name == "--simulate") {
            o.simulate = true;
        } else if (name == "--help" || name == "-h") {
            o.help = true;
        } else if (name == "--version") {
            o.version = true;
        } else {
            // The message quotes the argument as it was given, including any "=value" part.
            return fail("unknown argument '" + args[i] + "' (see --help)");
        }
    }
    if (o.simulate) {
        // The simulated receiver runs on this machine: never shut it down or touch its screen.
        o.noPowerOff = true;
        // An explicit "--backlight none" goes along with --simulate; any other backlight path
        // given with it is an error.
        if (backlightGiven && o.backlight != "none") {
            return fail("--simulate cannot be combined with --backlight " + o.backlight);
        }
        o.backlight = "none";
    }
    r.ok = true;
    return r;
}

// Lists every option parseCommandLine accepts, with the defaults from defaultOptions and the
// --screenshot-after value of 3.
std::string usageText() {
    return "Usage: kvestra [options]\n"
           "The touch interface of the kVestra receiver unit.\n"
           "\n"
           "  --bridge HOST[:PORT]   Wi-Fi bridge of the receiver (default 192.168.4.1:55555)\n"
           "  --kro HOST[:PORT]      loop antenna rotator (default 192.168.4.2:55556)\n"
           "  --drives DIR           folders for the drives: C: = DIR/C (created when needed),\n"
           "                         D: = DIR/D and E: = DIR/E when they exist\n"
           "                         (default: C: = $XDG_DATA_HOME/kvestra, D:/E: = removable drives)\n"
           "  --audio alsa[:PCM]|null  sound output (default alsa:default)\n"
           "  --backlight PATH|none  backlight device folder (default: first one in /sys/class/backlight)\n"
           "  --no-poweroff          the OFF key ends the program instead of shutting the computer down\n"
           "  --windowed             run in a resizable window instead of full screen\n"
           "  --simulate             run against a built-in simulated receiver on loopback\n"
           "                         (implies --no-poweroff and --backlight none)\n"
           "  --screenshot FILE      save the main screen as PNG once it is shown, then quit\n"
           "  --screenshot-after S   run S seconds before that picture (default 3)\n"
           "  --stats S              every S seconds, write the link's figures (frames per second,\n"
           "                         lost frames, reconnects, ...) as one line to standard error\n"
           "  --help                 show this text\n"
           "  --version              show the version\n";
}

}  // namespace kv
