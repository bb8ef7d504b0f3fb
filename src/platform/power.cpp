#include "platform/power.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QThreadPool>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kv {

SystemPowerOff::SystemPowerOff(Runner runner) : runner_(std::move(runner)) {}

bool SystemPowerOff::powerOff() { return runner_ && runner_("systemctl", {"poweroff"}); }

bool SystemPowerOff::runCommand(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void raiseProcessPriority() {
    // A lower nice value needs a privilege the program usually lacks; a refusal is fine. On Linux the nice
    // value belongs to each thread, and the toolkit has started threads of its own by now (among them the
    // display connection's reader, which a paint waits on when it syncs with the display server): every
    // thread there is is raised, none is lowered.
    constexpr int kLevel = kProcessNice;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) {
        (void)setpriority(PRIO_PROCESS, 0, kLevel);
        return;
    }
    while (const dirent* entry = ::readdir(tasks)) {
        char* end = nullptr;
        const long tid = std::strtol(entry->d_name, &end, 10);
        if (tid <= 0 || *end != '\0') continue;
        errno = 0;
        const int current = getpriority(PRIO_PROCESS, id_t(tid));
        if ((current == -1 && errno != 0) || current <= kLevel) continue;
        (void)setpriority(PRIO_PROCESS, id_t(tid), kLevel);
    }
    ::closedir(tasks);
}

void raiseThreadPriority(int niceDelta) {
    // On Linux the nice value of a thread is set through its thread id.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, tid);
    if (current == -1 && errno != 0) return;
    (void)setpriority(PRIO_PROCESS, tid, current - niceDelta);
}

void raiseUiThreadPriority(int niceDelta, int waitMs) {
    raiseThreadPriority(niceDelta);
    // waitForDone() ends every thread of an idle pool; it starts new ones as work comes.
    if (QThreadPool* pool = QThreadPool::globalInstance()) (void)pool->waitForDone(waitMs);
}

bool raiseSchedulingGroup(int level, const std::string& groupFile, const std::string& switchFile) {
    int enabled = 0;
    std::ifstream switchIn(switchFile);
    if (!(switchIn >> enabled) || enabled != 1) return false;
    std::string line;
    std::ifstream groupIn(groupFile);
    if (!std::getline(groupIn, line)) return false;
    groupIn.close();
    std::istringstream fields(line);
    std::string name, word;
    int current = 0;
    if (!(fields >> name >> word >> current) || word != "nice") return false;
    if (level >= current) return false;
    std::ofstream out(groupFile);
    out << level << '\n';
    out.flush();
    return bool(out);
}

}  // namespace kv
