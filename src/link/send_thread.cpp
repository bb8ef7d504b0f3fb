/*
 * Runs the send loop on its own thread: each pass waits on the queue's send event for at most
 * waitMs_, then hands what is pending to the client. stop sets stop_ and the event, so a waiting
 * pass returns at once and the join does not sit out the wait.
 */
#include "link/send_thread.h"

#include "link/command_queue.h"
#include "platform/dropped_errors.h"
#include "platform/stream_client.h"

namespace kv {

TSThread::TSThread(TCommandQueue& queue, StreamClient& client, const std::atomic<bool>& closing, int waitMs)
    : queue_(queue), client_(client), closing_(closing), waitMs_(waitMs) {}

TSThread::~TSThread() { stop(); }

void TSThread::start() {
    if (thread_.joinable()) return;
    stop_.store(false);
    thread_ = std::thread([this] { run(); });
}

void TSThread::stop() {
    stop_.store(true);
    queue_.sendEvent().set();  // wake the wait at once
    if (thread_.joinable()) thread_.join();
}

bool TSThread::pass() {
    if (stop_.load() || closing_.load()) return false;
    queue_.sendEvent().wait(waitMs_);
    // Checked again after the wait, so a stop or close that comes during it sends nothing.
    if (stop_.load() || closing_.load()) return false;
    if (queue_.count() == 0) return true;
    try {
        queue_.sendPending(client_);
    } catch (...) {
        // A failed write leaves its item at the head; the next pass retries.
        static DroppedErrors dropped("link: send thread: write");
        dropped.drop();
    }
    return true;
}

void TSThread::run() {
    while (pass()) {
    }
}

}  // namespace kv
