/*
 * Changes the calling thread's nice value through its kernel thread id, since on Linux each thread
 * has its own.
 */
#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace kv {

bool raiseCurrentThreadPriority(int steps) {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // getpriority() can legitimately return -1, so errno is cleared first; only -1 with errno set
    // means the call failed.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, tid);
    if (current == -1 && errno != 0) return false;
    return ::setpriority(PRIO_PROCESS, tid, current - steps) == 0;
}

bool lowerCurrentThreadPriority(int steps) { return raiseCurrentThreadPriority(-steps); }

}  // namespace kv
