#include "platform/ui_call.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kv {

namespace {

// How often a waiting worker looks at the closing flag.
constexpr auto kClosingCheck = std::chrono::milliseconds(10);

enum class CallState { Pending, Running, Done, Abandoned };

struct CallShared {
    std::mutex mutex;
    std::condition_variable cv;
    CallState state = CallState::Pending;

    void finish(CallState s) {
        {
            std::lock_guard lock(mutex);
            state = s;
        }
        cv.notify_all();
    }
};

// Lives inside the queued call. If the call is destroyed without running (its target went away), the
// waiting worker is released.
struct CallGuard {
    std::shared_ptr<CallShared> shared;
    explicit CallGuard(std::shared_ptr<CallShared> s) : shared(std::move(s)) {}
    CallGuard(CallGuard&& o) noexcept = default;
    CallGuard(const CallGuard&) = delete;
    ~CallGuard() {
        if (!shared) return;
        std::lock_guard lock(shared->mutex);
        if (shared->state == CallState::Pending) {
            shared->state = CallState::Abandoned;
            shared->cv.notify_all();
        }
    }
};

// Qt hands a queued call from the worker to the UI thread under its own locks. When the call is dropped
// unrun (its target destroyed), the thread checker cannot see that hand-over; this fence makes it visible:
// the worker passes it after posting, and the dropped call passes it before its captures are destroyed.
std::mutex& handoverFence() {
    static std::mutex fence;
    return fence;
}
struct HandoverFence {
    HandoverFence() = default;
    HandoverFence(const HandoverFence&) {}
    HandoverFence(HandoverFence&&) noexcept {}
    ~HandoverFence() { std::lock_guard lock(handoverFence()); }
};

// The call as queued. Members are destroyed last to first, so a dropped call passes the fence before
// anything else of it is touched.
struct QueuedCall {
    std::function<void()> fn;
    std::shared_ptr<CallGuard> guard;
    HandoverFence fence;

    void operator()() {
        CallShared& s = *guard->shared;
        {
            std::lock_guard lock(s.mutex);
            if (s.state != CallState::Pending) return;  // the worker gave up
            s.state = CallState::Running;
        }
        try {
            fn();
        } catch (...) {
        }
        s.finish(CallState::Done);
    }
};

}  // namespace

bool postToUi(QObject* context, std::function<void()> fn) {
    if (context == nullptr) return false;
    struct PostedCall {
        std::function<void()> fn;
        HandoverFence fence;
        void operator()() { fn(); }
    };
    const bool posted =
        QMetaObject::invokeMethod(context, PostedCall{std::move(fn), {}}, Qt::QueuedConnection);
    { std::lock_guard fence(handoverFence()); }
    return posted;
}

bool blockingUiCall(QObject* context, const std::atomic<bool>& closing, std::function<void()> fn) {
    if (context == nullptr || closing.load()) return false;
    if (context->thread() == QThread::currentThread()) {
        fn();
        return true;
    }
    auto shared = std::make_shared<CallShared>();
    auto guard = std::make_shared<CallGuard>(shared);
    QueuedCall call{std::move(fn), std::move(guard), {}};
    if (!QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection)) return false;
    { std::lock_guard fence(handoverFence()); }

    std::unique_lock lock(shared->mutex);
    for (;;) {
        if (shared->state == CallState::Done) return true;
        if (shared->state == CallState::Abandoned) return false;
        if (shared->state == CallState::Pending && closing.load()) {
            shared->state = CallState::Abandoned;  // the UI thread will skip it
            return false;
        }
        // Running: the UI thread is inside fn and will finish it, closing or not.
        shared->cv.wait_for(lock, kClosingCheck);
    }
}

}  // namespace kv
