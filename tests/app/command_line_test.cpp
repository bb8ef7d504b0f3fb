/*
 * Checks parseCommandLine() against fixed argument lists. With no arguments it must produce the
 * defaults. Accepted lists may use spaced or = forms, and each is checked field by field. Rejected
 * lists must produce an error that names the offending option or value. Errors must stay on one
 * line, with control characters escaped. usageText() must mention every main option.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// One accepted argument list paired with the checks on the options it produces.
struct GoodCase {
    std::vector<std::string> args;
    std::function<void(const Options&)> check;
};

TEST(CommandLine, DefaultsAreTheRealUnit) {
    const auto r = parseCommandLine({});
    ASSERT_TRUE(r.ok);
    // With no arguments parsing succeeds and each option keeps its built-in default.
    EXPECT_EQ(r.options.bridge, (HostPort{"192.168.4.1", 55555}));
    EXPECT_EQ(r.options.kro, (HostPort{"192.168.4.2", 55556}));
    EXPECT_EQ(r.options.audio, "alsa:default");
    EXPECT_EQ(r.options.backlight, "");
    EXPECT_TRUE(r.options.drivesDir.empty());
    EXPECT_FALSE(r.options.noPowerOff || r.options.windowed || r.options.simulate || r.options.help ||
                 r.options.version);
}

TEST(CommandLine, AcceptedArguments) {
    const std::vector<GoodCase> cases = {
        {{"--bridge", "127.0.0.1:1"},
         [](auto& o) {
             EXPECT_EQ(o.bridge, (HostPort{"127.0.0.1", 1}));
         }},
        {{"--bridge=localhost"},
         [](auto& o) {
             // A host given without a port keeps the default port.
             EXPECT_EQ(o.bridge, (HostPort{"localhost", 55555}));
         }},
        {{"--bridge", "[::1]:4000"},
         [](auto& o) {
             // The brackets around an IPv6 host are not kept in the stored host.
             EXPECT_EQ(o.bridge, (HostPort{"::1", 4000}));
         }},
        {{"--kro", "127.0.0.1"},
         [](auto& o) {
             EXPECT_EQ(o.kro, (HostPort{"127.0.0.1", 55556}));
             // kroGiven records that --kro was passed at all, apart from its address.
             EXPECT_TRUE(o.kroGiven);
         }},
        {{"--drives", "/tmp/x"}, [](auto& o) { EXPECT_EQ(o.drivesDir, "/tmp/x"); }},
        {{"--audio", "null"}, [](auto& o) { EXPECT_EQ(o.audio, "null"); }},
        {{"--audio=alsa:hw:1,0"}, [](auto& o) { EXPECT_EQ(o.audio, "alsa:hw:1,0"); }},
        {{"--backlight", "none"}, [](auto& o) { EXPECT_EQ(o.backlight, "none"); }},
        {{"--no-poweroff", "--windowed"},
         [](auto& o) {
             EXPECT_TRUE(o.noPowerOff);
             EXPECT_TRUE(o.windowed);
         }},
        {{"--simulate"},
         [](auto& o) {
             // --simulate also turns on noPowerOff and sets backlight to none.
             EXPECT_TRUE(o.simulate);
             EXPECT_TRUE(o.noPowerOff);
             EXPECT_EQ(o.backlight, "none");
         }},
        {{"--help"}, [](auto& o) { EXPECT_TRUE(o.help); }},
        {{"--version"}, [](auto& o) { EXPECT_TRUE(o.version); }},
        {{"--screenshot", "a.png"},
         [](auto& o) {
             EXPECT_EQ(o.screenshot, "a.png");
             // --screenshot on its own sets a delay of 3 seconds.
             EXPECT_EQ(o.screenshotAfterS, 3);
         }},
        {{"--screenshot-after=20"}, [](auto& o) { EXPECT_EQ(o.screenshotAfterS, 20); }},
        {{"--stats", "5"}, [](auto& o) { EXPECT_EQ(o.statsEveryS, 5); }},
        {{"--stats=86400"}, [](auto& o) { EXPECT_EQ(o.statsEveryS, 86400); }},
    };
    for (const auto& c : cases) {
        // Traces the first argument so a failure shows which case it came from.
        SCOPED_TRACE(c.args.front());
        const auto r = parseCommandLine(c.args);
        ASSERT_TRUE(r.ok) << r.error;
        c.check(r.options);
    }
}

TEST(CommandLine, RejectedArgumentsNameTheProblem) {
    // Each rejected list is paired with text its error must contain, usually the offending value
    // or option; --screenshot-after takes 1 to 600, and --stats rejects 0.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bridge"}, "--bridge"},
        {{"--bridge", "host:0"}, "host:0"},
        {{"--bridge", "host:65536"}, "host:65536"},
        {{"--bridge", "host:12x"}, "host:12x"},
        {{"--bridge", ":80"}, ":80"},
        {{"--bridge", "host:"}, "host:"},
        {{"--kro", "[::1"}, "[::1"},
        {{"--audio", "pulse"}, "pulse"},
        {{"--audio", "alsa:"}, "alsa:"},
        {{"--drives="}, "--drives"},
        {{"--windowed=yes"}, "--windowed"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"extra"}, "extra"},
        {{"--simulate", "--backlight", "/sys/class/backlight/x"}, "--simulate"},
        {{"--screenshot-after", "0"}, "--screenshot-after"},
        {{"--screenshot-after", "601"}, "601"},
        {{"--screenshot-after", "-5"}, "-5"},
        {{"--screenshot-after", "9999999999"}, "9999999999"},
        {{"--stats", "0"}, "--stats"},
        {{"--stats", "x"}, "'x'"},
        {{"--stats"}, "--stats"},
    };
    for (const auto& [args, named] : cases) {
        SCOPED_TRACE(args.back());
        const auto r = parseCommandLine(args);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(named), std::string::npos) << r.error;
    }
    // A bad command line exits with status 2.
    EXPECT_EQ(kExitBadCommandLine, 2);
}

TEST(CommandLine, ErrorIsOneLineWhateverTheArgumentHolds) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bridge", "host:1\nkvestra: forged"},
          {"--frobnicate\r\n\x1b[2J"},
          {"--audio=pulse\t\x7f"}}) {
        const auto r = parseCommandLine(args);
        ASSERT_FALSE(r.ok);
        // No control character from the argument may reach the error text.
        EXPECT_EQ(r.error.find_first_of("\n\r\t\x1b\x7f"), std::string::npos) << r.error;
    }
    // A newline is written as the escape \x0A, and the rest of the value is kept.
    EXPECT_NE(parseCommandLine({"--bridge", "host:1\nx"}).error.find("host:1\\x0Ax"), std::string::npos);
}

TEST(CommandLine, UsageListsEveryOption) {
    const std::string usage = usageText();
    for (const char* opt : {"--bridge", "--kro", "--drives", "--audio", "--backlight", "--no-poweroff",
                            "--windowed", "--simulate", "--help", "--version"}) {
        // Streams the option name, so the failure says which one is missing.
        EXPECT_NE(usage.find(opt), std::string::npos) << opt;
    }
}

}  // namespace
}  // namespace kv
