// Entry of the kVestra operator interface.
#include <QApplication>
#include <cstdio>

#include "app/command_line.h"
#include "app/program.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const kv::ParseResult parsed = kv::parseCommandLine(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "kvestra: %s\n", parsed.error.c_str());
        return kv::kExitBadCommandLine;
    }
    if (parsed.options.help) {
        std::fputs(kv::usageText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("kvestra %s\n", KVESTRA_VERSION);
        return 0;
    }

    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName("kvestra");
    kv::Program program(parsed.options);
    if (!program.start()) return 1;
    QApplication::setQuitOnLastWindowClosed(true);
    const int rc = app.exec();
    program.stop();
    return rc;
}
