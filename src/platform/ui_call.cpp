#include "platform/ui_call.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/dropped_errors.h"

namespace kv {

namespace {

// How often a waiting worker looks at the closing flag.
constexpr auto kClosingCheck = std::chrono::milliseconds(10);

enum class CallState { Pending, Running, Done, Abandoned };

struct CallShared {
    std::mutex mutex;
    std::condition_variable cv;
    CallState state = CallState::Pending;

    // Notifies before it unlocks, so all of finish() is ordered before the worker sees the new state and
    // returns, plainly enough for the thread checker to follow.
    void finish(CallState s) {
        std::lock_guard lock(mutex);
        state = s;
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

// Carries a queued call's data from the posting thread to the thread that runs or drops it. Qt's own
// hand-over (its event queue lock) is real but invisible to the thread checker, which would then report
// every posted capture as a race. The data goes through a release store and an acquire load instead,
// which the checker sees; a real run pays one atomic exchange per move.
template <typename T>
class Handover {
  public:
    explicit Handover(std::unique_ptr<T> payload) { p_.store(payload.release(), std::memory_order_release); }
    Handover(Handover&& o) noexcept {
        p_.store(o.p_.exchange(nullptr, std::memory_order_acq_rel), std::memory_order_release);
    }
    Handover(const Handover&) = delete;
    Handover& operator=(const Handover&) = delete;
    Handover& operator=(Handover&&) = delete;
    ~Handover() { delete p_.load(std::memory_order_acquire); }
    T* get() const { return p_.load(std::memory_order_acquire); }

  private:
    std::atomic<T*> p_{nullptr};
};

struct CallData {
    std::function<void()> fn;
    CallGuard guard;  // released last, when the call is run or dropped
};

// The call as queued.
struct QueuedCall {
    Handover<CallData> data;

    void operator()() {
        CallData& d = *data.get();
        CallShared& s = *d.guard.shared;
        {
            std::lock_guard lock(s.mutex);
            if (s.state != CallState::Pending) return;  // the worker gave up
            s.state = CallState::Running;
        }
        try {
            d.fn();
        } catch (...) {
            // The worker that asked for the call is not told; the call's error is counted and logged.
            static DroppedErrors dropped("ui: call from a worker thread");
            dropped.drop();
        }
        s.finish(CallState::Done);
    }
};

}  // namespace

bool postToUi(QObject* context, std::function<void()> fn) {
    if (context == nullptr) return false;
    struct PostedCall {
        Handover<std::function<void()>> fn;
        void operator()() { (*fn.get())(); }
    };
    return QMetaObject::invokeMethod(
        context, PostedCall{Handover(std::make_unique<std::function<void()>>(std::move(fn)))},
        Qt::QueuedConnection);
}

bool blockingUiCall(QObject* context, const std::atomic<bool>& closing, std::function<void()> fn) {
    if (context == nullptr || closing.load()) return false;
    if (context->thread() == QThread::currentThread()) {
        fn();
        return true;
    }
    auto shared = std::make_shared<CallShared>();
    QueuedCall call{Handover(std::make_unique<CallData>(CallData{std::move(fn), CallGuard(shared)}))};
    if (!QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection)) return false;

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
