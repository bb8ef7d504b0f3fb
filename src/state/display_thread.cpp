/*
 * Runs a background loop that sleeps on the display event and, on each wake, passes the refresher
 * to the UI thread through the blocking UI call, counting the runs that completed. stop() and the
 * shared closing flag end the loop. A timeout only rechecks them.
 */
#include "state/display_thread.h"

#include "platform/dropped_errors.h"

namespace kv {

DisplayThread::DisplayThread(ManualResetEvent& displayEvent, const std::atomic<bool>& closing, UiCall runInUi,
                             std::function<void()> refresher, int waitMs)
    : event_(displayEvent),
      closing_(closing),
      runInUi_(std::move(runInUi)),
      refresher_(std::move(refresher)),
      waitMs_(waitMs) {}

DisplayThread::~DisplayThread() { stop(); }

void DisplayThread::start() {
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] { loop(); });
}

void DisplayThread::stop() {
    stop_ = true;
    // Setting the event wakes a loop that is blocked in wait, so it sees the stop flag at once
    // instead of after the timeout.
    event_.set();
    // Joining from the loop's own thread would never return, so in that case stop() only sets the
    // flag.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void DisplayThread::loop() {
    while (!stop_ && !closing_) {
        if (!event_.wait(waitMs_)) continue;  // time-out: test the loop condition again
        // The reset comes before the refresh, so a mark set during the run wakes the loop again.
        event_.reset();
        if (stop_ || closing_) break;
        try {
            const bool ran = runInUi_ && runInUi_(stop_, [this] {
                                 if (refresher_) refresher_();
                             });
            if (ran) ++runs_;
        } catch (...) {
            // The next wake tries again; what the call threw is counted and logged.
            static DroppedErrors dropped("state: display thread: refresh");
            dropped.drop();
        }
    }
}

}  // namespace kv
