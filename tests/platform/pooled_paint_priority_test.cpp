// The toolkit's pooled paint threads and the UI thread's priority: the raster engine hands parts of a
// large gradient fill to the global thread pool and the painting thread waits for them, so they must never
// run below the thread that waits.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/power.h"

namespace kv {
namespace {

// Thread id -> nice value of every thread the toolkit's pool runs now.
std::map<long, int> pooledThreads() {
    std::map<long, int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(entry.path() / "comm"), name);
        if (name != "Thread (pooled)") continue;
        const long tid = std::stol(entry.path().filename().string());
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, id_t(tid));
        if (nice == -1 && errno != 0) continue;  // ended meanwhile
        found[tid] = nice;
    }
    return found;
}

int ownNice() { return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid))); }

// A fill large enough that the raster engine splits it among the pool's threads.
void paintGradient() {
    QImage image(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(800, 600, 700);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, Qt::darkBlue);
    painter.setBrush(gradient);
    painter.drawEllipse(QRect(0, 0, 1600, 1200));
}

// The start-up's order: paints may have started pooled threads before the raise; the process is raised,
// then the UI thread takes its own step. A paint after that runs on pooled threads at the UI thread's
// level, not at the level of those started earlier.
TEST(PooledPaintPriority, PooledThreadsPaintAtTheRaisedUiThreadsLevel) {
    // Before the raise the pooled threads run a step below this thread, as threads left at the
    // launcher's level would.
    (void)::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 5);
    paintGradient();
    const std::map<long, int> before = pooledThreads();
    if (before.empty()) GTEST_SKIP() << "the raster engine hands no fill to the thread pool here";

    raiseProcessPriority();
    raiseUiThreadPriority(5);
    const int ui = ownNice();
    if (ui > kProcessNice - 5) GTEST_SKIP() << "this system refuses a nice value of -15 (nice " << ui << ")";

    paintGradient();
    const std::map<long, int> after = pooledThreads();
    ASSERT_FALSE(after.empty());
    for (const auto& [tid, nice] : after) EXPECT_LE(nice, ui) << "pooled thread " << tid;
}

}  // namespace
}  // namespace kv
