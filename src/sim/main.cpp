// kvestra-sim: a simulated kVestra receiver on loopback, for the interface's demo and tests.
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "sim/simulator.h"

namespace {

// A whole decimal number in [lo, hi], or nothing.
std::optional<long> wholeNumber(const std::string& text, long lo, long hi) {
    // strtol skips leading whitespace and accepts a sign. The range check also rejects the
    // LONG_MAX or LONG_MIN that strtol returns on overflow, since every caller's bounds lie well
    // inside them.
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end || v < lo || v > hi) return std::nullopt;
    return v;
}

// To standard output for --help, to standard error after a bad argument.
void usage(std::FILE* to) {
    std::fprintf(
        to,
        "Usage: kvestra-sim --listen HOST:PORT [options]\n"
        "A simulated kVestra receiver for the interface's demo and tests. Listens on loopback\n"
        "addresses only (127.x.x.x).\n"
        "\n"
        "  --listen HOST:PORT      the receiver's link (port 0: any free port, named on stderr)\n"
        "  --kro-listen HOST:PORT  the loop antenna; without it the antenna is reported as not found\n"
        "  --rate FRAMES_PER_S     frames a second (default 80)\n"
        "  --seed N                seed of the simulated signals\n"
        "  --log FILE              log every record the interface sends\n"
        "  --help                  show this text\n"
        "  --version               show the version\n"
        "\n"
        "Starting state:\n"
        "  --waterfall-speed N     start with waterfall speed N (report 13), 0..255\n"
        "  --contrast LOW,HIGH     start with that waterfall contrast (reports 36, 35), 0..255 each\n"
        "  --bare                  stream spectrum lines and report nothing else of the state, only\n"
        "                          the settings given above\n"
        "  --at S:speed=N          S seconds into a session, change the waterfall speed to N and\n"
        "                          report it (repeatable; also S:rate=K, display rate 0 Full .. 3 1/4)\n"
        "  --flat-spectrum H       every spectrum column at height H (0..511)\n"
        "\n"
        "Update mode (after the interface's update request):\n"
        "  --update-erase MS       the erase takes MS milliseconds (default 1500)\n"
        "  --update-busy-every N   answer every N-th packet busy before ready (default 16, 0: never)\n"
        "  --update-dir DIR        write each complete image received as DIR/firmware.bin or\n"
        "                          DIR/driver.bin\n"
        "\n"
        "Faults:\n%s",
        kv::sim::faultUsage());
}

}  // namespace

int main(int argc, char** argv) {
    kv::sim::SimOptions o;
    // The loop antenna stays off unless --kro-listen is given.
    o.rotator = false;
    bool haveListen = false;
    std::string error;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Each call consumes the next argument; if none is left, the program ends at once with
        // status 2 and without the usage text.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kvestra-sim: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--listen") {
            // parseLoopbackEndpoint fills error itself, so the loop stops here with its message.
            if (!kv::sim::parseLoopbackEndpoint(value(), o.listen, error)) break;
            haveListen = true;
        } else if (a == "--kro-listen") {
            if (!kv::sim::parseLoopbackEndpoint(value(), o.rotatorAt, error)) break;
            o.rotator = true;
        } else if (a == "--rate") {
            char* end = nullptr;
            std::string v = value();
            o.framesPerSecond = std::strtod(v.c_str(), &end);
            // Any rate above 0 and up to 1000 frames per second is taken, fractions included, such
            // as 12.5.
            if (!end || *end || o.framesPerSecond <= 0 || o.framesPerSecond > 1000) error = "bad --rate " + v;
        } else if (a == "--seed") {
            std::string v = value();
            char* end = nullptr;
            // Parsed in base 10 and cut to 32 bits; only characters left after the number are
            // rejected.
            o.seed = uint32_t(std::strtoul(v.c_str(), &end, 10));
            if (!end || *end) error = "bad --seed " + v;
        } else if (a == "--waterfall-speed") {
            const std::string v = value();
            if (auto n = wholeNumber(v, 0, 255))
                o.waterfallSpeed = int32_t(*n);
            else
                error = "bad --waterfall-speed " + v;
        } else if (a == "--contrast") {
            const std::string v = value();
            const size_t comma = v.find(',');
            // Both halves must be present and each within 0..255; for example, "40,200" gives low
            // 40 and high 200, while "40" or "40," fails.
            auto lo = comma == std::string::npos ? std::nullopt : wholeNumber(v.substr(0, comma), 0, 255);
            auto hi = comma == std::string::npos ? std::nullopt : wholeNumber(v.substr(comma + 1), 0, 255);
            if (lo && hi) {
                o.contrastLow = uint8_t(*lo);
                o.contrastHigh = uint8_t(*hi);
            } else {
                error = "bad --contrast " + v;
            }
        } else if (a == "--bare") {
            o.bare = true;
        } else if (a == "--flat-spectrum") {
            const std::string v = value();
            if (auto n = wholeNumber(v, 0, 511))
                o.flatSpectrum = uint16_t(*n);
            else
                error = "bad --flat-spectrum " + v;
        } else if (a == "--at") {
            // SECONDS:speed=N or SECONDS:rate=K
            const std::string v = value();
            // For example, with "2.5:speed=40", colon is 3 and eq is 9, so when is "2.5", what is
            // v.substr(4, 5) = "speed" and the value is "40".
            const size_t colon = v.find(':'), eq = v.find('=');
            kv::sim::SimOptions::Change c;
            char* end = nullptr;
            const std::string when = v.substr(0, colon);
            c.seconds = std::strtod(when.c_str(), &end);
            const bool timeOk = colon != std::string::npos && !when.empty() && end && !*end && c.seconds >= 0;
            // A bad time or a missing '=' leaves what empty, which matches neither kind and so
            // ends in the error below.
            const std::string what =
                eq == std::string::npos || !timeOk ? "" : v.substr(colon + 1, eq - colon - 1);
            std::optional<long> n;
            if (what == "speed") {
                c.what = kv::sim::SimOptions::Change::What::WaterfallSpeed;
                n = wholeNumber(v.substr(eq + 1), 0, 255);
            } else if (what == "rate") {
                c.what = kv::sim::SimOptions::Change::What::DisplayRate;
                n = wholeNumber(v.substr(eq + 1), 0, 3);
            }
            // n stays empty both for an unknown kind and for a value out of range.
            if (n) {
                c.value = int32_t(*n);
                o.changes.push_back(c);
            } else {
                error = "bad --at " + v;
            }
        } else if (a == "--update-erase") {
            const std::string v = value();
            if (auto n = wholeNumber(v, 0, 600000))
                o.update.eraseMs = int(*n);
            else
                error = "bad --update-erase " + v;
        } else if (a == "--update-busy-every") {
            const std::string v = value();
            if (auto n = wholeNumber(v, 0, 1000000))
                o.update.busyEvery = int(*n);
            else
                error = "bad --update-busy-every " + v;
        } else if (a == "--update-dir") {
            o.updateImageDir = value();
        } else if (a == "--log") {
            o.logFile = value();
        } else if (a == "--fault") {
            // parseFault writes its own message into error, and that message stops the loop below.
            kv::sim::parseFault(value(), o.faults, error);
        } else if (a == "--help" || a == "-h") {
            // Prints to standard output and exits 0 even if other arguments follow; arguments
            // already parsed are dropped.
            usage(stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("kvestra-sim %s\n", KVESTRA_VERSION);
            return 0;
        } else {
            error = "unknown argument " + a;
        }
        // Parsing stops at the first bad argument, so only that argument's message is shown.
        if (!error.empty()) break;
    }
    // Checked only after all arguments, so --help and --version work without --listen.
    if (error.empty() && !haveListen) error = "--listen HOST:PORT is required";
    if (!error.empty()) {
        std::fprintf(stderr, "kvestra-sim: %s\n", error.c_str());
        usage(stderr);
        return 2;
    }

    // The mask is set before the simulator starts, so the two signals neither end the process nor
    // land on another thread, and sigwait below receives them here.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the simulator's threads inherit the mask

    kv::sim::Simulator sim;
    if (!sim.start(o, &error)) {
        std::fprintf(stderr, "kvestra-sim: %s\n", error.c_str());
        return 1;
    }
    // tcpPort gives the port actually bound, which is how a request for port 0 learns the port it
    // got.
    std::fprintf(stderr, "kvestra-sim: receiver on %s:%u", o.listen.host.c_str(), unsigned(sim.tcpPort()));
    if (o.rotator)
        std::fprintf(stderr, ", loop antenna on %s:%u", o.rotatorAt.host.c_str(),
                     unsigned(sim.rotatorPort()));
    std::fprintf(stderr, ", %.1f frames/s\n", o.framesPerSecond);
    auto started = std::chrono::steady_clock::now();
    int sig = 0;
    // Blocks until SIGINT or SIGTERM arrives; this is the only path to stopping the simulator
    // here.
    sigwait(&signals, &sig);
    sim.stop();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Counts user plus system time of the whole process, all threads included; for example, 1.2 s
    // of CPU over 60 s of wall time prints 2.00 %.
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    double cpu =
        double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    auto st = sim.stats();
    // The percentage falls back to zero when no wall time has passed, so there is no division by
    // zero.
    std::fprintf(stderr,
                 "kvestra-sim: stopped after %llu frames, %llu sessions, %llu blocks (%llu resent); "
                 "CPU %.2f s in %.1f s (%.2f %% of a core)\n",
                 (unsigned long long)st.frames, (unsigned long long)st.sessions,
                 (unsigned long long)st.blocks, (unsigned long long)st.resends, cpu, wall,
                 wall > 0 ? 100.0 * cpu / wall : 0.0);
    return 0;
}
