// Calls from worker threads into the Qt UI thread.
#pragma once

#include <atomic>
#include <functional>

class QObject;

namespace kv {

// Queues `fn` to run in the thread of `context` (normally the UI thread). Returns false when there is no
// context; if the context is destroyed before the call runs, the call is dropped.
bool postToUi(QObject* context, std::function<void()> fn);

// Runs `fn` in the thread of `context` and waits until it has run. Gives up and returns false as soon as
// `closing` is set (while the call has not started yet) or the context is gone, so a worker never
// deadlocks against a UI thread that is itself waiting for the worker. Called from the context's own
// thread, runs `fn` at once. Returns true when `fn` ran.
bool blockingUiCall(QObject* context, const std::atomic<bool>& closing, std::function<void()> fn);

}  // namespace kv
