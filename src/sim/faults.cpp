/*
 * Turns one --fault argument of the form NAME or NAME=VALUE into settings of a Faults value, and
 * supplies the usage text that lists the accepted forms. parseFault splits the text at the first
 * '=', picks a branch by name and parses each value with number, which takes only whole
 * non-negative decimals. On failure it writes a message followed by the usage text. Fields that
 * were set before a check failed keep what was parsed, so a false return can still leave the
 * Faults value changed.
 */
#include "sim/faults.h"

#include <charconv>

namespace kv::sim {

namespace {
// True only when the whole of s is a decimal that fits in int and is not negative, so "12x", "-3"
// and "" all give false. For "-3", out is still written before the final check rejects it.
bool number(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}
}  // namespace

const char* faultUsage() {
    return "  --fault close-after=N      close the connection after N frames\n"
           "  --fault stall=MS@N         after N frames send nothing for MS milliseconds\n"
           "  --fault garbage=B[/E]      B garbage bytes before every E-th frame (E default 1)\n"
           "  --fault split=SIZE|random  write frames in pieces of SIZE bytes or of random sizes\n"
           "  --fault repeat-number[=E]  every E frames (default 200) repeat the last report block and "
           "number\n"
           "  --fault long-report[=E]    every E frames (default 200) a block whose last report overruns "
           "it\n"
           "  --fault skip=N@E           after every E-th frame leave out N frame numbers (frames lost on "
           "the air)\n"
           "  --fault first-tag=T        number each session's frames from T (e.g. 65520: a 16-bit wrap "
           "soon)\n"
           "  --fault update-silent[=N]  in update mode answer N packets (default 0: not even the request),\n"
           "                             then nothing more\n"
           "  --fault update-error=N     in update mode answer the N-th packet with an error\n"
           "  --fault update-lose=N      in update mode lose the reply to the N-th packet\n"
           "  --fault update-busy=E      in update mode answer every E-th packet busy before ready\n"
           "  --fault update-burn=activate|partial\n"
           "                             the driver's burn ends with that failure\n";
}

bool parseFault(const std::string& text, Faults& f, std::string& error) {
    std::string_view t(text);
    // With no '=', find gives npos, so substr keeps the whole text as the name and the value stays
    // empty; for example, "repeat-number" yields that name with an empty value.
    std::string_view name = t.substr(0, t.find('='));
    std::string_view value =
        t.find('=') == std::string_view::npos ? std::string_view() : t.substr(t.find('=') + 1);
    bool ok = false;
    if (name == "close-after") {
        ok = number(value, f.closeAfterFrames) && f.closeAfterFrames > 0;
    } else if (name == "stall") {
        // stall=MS@N puts the milliseconds before '@' and the frame count after it; for example,
        // stall=500@80 gives stallMs 500 and stallAfterFrames 80.
        auto at = value.find('@');
        ok = at != std::string_view::npos && number(value.substr(0, at), f.stallMs) &&
             number(value.substr(at + 1), f.stallAfterFrames);
    } else if (name == "garbage") {
        auto slash = value.find('/');
        // The default of one is stored first, so "garbage=B" without '/' means every frame;
        // substr(0, npos) then takes the whole value as the byte count.
        f.garbageEvery = 1;
        ok = number(value.substr(0, slash), f.garbageBytes) && f.garbageBytes <= 65536 &&
             (slash == std::string_view::npos ||
              (number(value.substr(slash + 1), f.garbageEvery) && f.garbageEvery > 0));
    } else if (name == "split") {
        // The assignment yields true, so "random" is accepted on its own; any other value must be
        // a positive size.
        if (value == "random")
            ok = f.splitRandom = true;
        else
            ok = number(value, f.splitSize) && f.splitSize > 0;
    } else if (name == "repeat-number") {
        // The default is stored before parsing, so an empty value keeps 200 and a given value
        // overwrites it.
        f.repeatNumberEvery = 200;
        ok = value.empty() || (number(value, f.repeatNumberEvery) && f.repeatNumberEvery > 0);
    } else if (name == "skip") {
        auto at = value.find('@');
        // The count must be above zero and below 32768; for example, skip=3@100 leaves out three
        // numbers after every 100th frame.
        ok = at != std::string_view::npos && number(value.substr(0, at), f.skipNumbers) &&
             f.skipNumbers > 0 && f.skipNumbers < 32768 && number(value.substr(at + 1), f.skipEvery) &&
             f.skipEvery > 0;
    } else if (name == "first-tag") {
        // Parsed through an int, so the tag is limited to 0 .. INT_MAX before the cast;
        // first-tag=0 is accepted and leaves firstTag at 0.
        int first = 0;
        ok = number(value, first);
        f.firstTag = uint32_t(first);
    } else if (name == "long-report") {
        f.longReportEvery = 200;
        ok = value.empty() || (number(value, f.longReportEvery) && f.longReportEvery > 0);
    } else if (name == "update-silent") {
        // Reset to 0 first, so a bare update-silent answers no packet at all.
        f.update.silentAfter = 0;
        ok = value.empty() || number(value, f.update.silentAfter);
    } else if (name == "update-error") {
        ok = number(value, f.update.errorAt) && f.update.errorAt > 0;
    } else if (name == "update-lose") {
        ok = number(value, f.update.loseAt) && f.update.loseAt > 0;
    } else if (name == "update-busy") {
        ok = number(value, f.update.busyEvery) && f.update.busyEvery > 0;
    } else if (name == "update-burn") {
        // Any other word maps to 0, which the next line turns into a failure.
        f.update.burnFailure = value == "activate" ? 1 : value == "partial" ? 2 : 0;
        ok = f.update.burnFailure != 0;
    }
    // An unknown name also ends here, because ok starts false.
    if (!ok) error = "bad --fault '" + text + "'\n" + faultUsage();
    return ok;
}

}  // namespace kv::sim
