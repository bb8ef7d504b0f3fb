#include "platform/audio_out_null.h"

#include <QObject>
#include <QTimer>

namespace kv {

namespace {
constexpr size_t kBytesPerSecond = 40960 * 4;  // 40960 Hz, 2 channels, 16 bit
constexpr size_t kInitialCapacity = 64;
}  // namespace

NullAudioOut::NullAudioOut() : queue_(kInitialCapacity) {}

NullAudioOut::~NullAudioOut() = default;  // pending notifications die with context_

NullAudioOut::Clock::duration NullAudioOut::playTime(size_t bytes) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(
        static_cast<int64_t>(bytes) * 1'000'000'000 / static_cast<int64_t>(kBytesPerSecond)));
}

AudioOpenResult NullAudioOut::open(AudioNotify notify) {
    if (open_) return AudioOpenResult::Allocated;
    notify_ = std::move(notify);
    if (!context_) {
        context_ = std::make_unique<QObject>();
        timer_ = new QTimer(context_.get());
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, context_.get(), [this] { onTimer(); });
    }
    open_ = true;
    paused_ = false;
    QMetaObject::invokeMethod(
        context_.get(),
        [this] {
            if (notify_.opened) notify_.opened();
        },
        Qt::QueuedConnection);
    return AudioOpenResult::NoError;
}

void NullAudioOut::write(int buffer, const uint8_t* data, size_t bytes) {
    if (!open_) return;
    queue_.push(Item{buffer, data, bytes});
    if (queue_.size() == 1) {  // the card was idle: this buffer starts now
        if (paused_) {
            remaining_ = playTime(bytes);
        } else {
            due_ = Clock::now() + playTime(bytes);
            arm();
        }
    }
}

void NullAudioOut::arm() {
    if (!timer_ || paused_ || queue_.empty()) return;
    // Rounded up: a timer rounded down would fire before the buffer's end and then again at once, over and
    // over, until the end has passed (a busy event loop for the fraction of a millisecond, every buffer).
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(due_ - Clock::now());
    timer_->start(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
}

void NullAudioOut::onTimer() {
    // Return every buffer whose time is up; a late timer returns several at once, still in order.
    while (open_ && !paused_ && !queue_.empty() && Clock::now() >= due_) {
        Item item = queue_.pop();
        if (!queue_.empty()) due_ += playTime(queue_.front().bytes);
        if (sink_) sink_(item.data, item.bytes);
        if (notify_.done) notify_.done(item.buffer);  // may write, pause or close re-entrantly
    }
    arm();
}

void NullAudioOut::pause() {
    if (!open_ || paused_) return;
    paused_ = true;
    if (timer_) timer_->stop();
    remaining_ =
        !queue_.empty() ? std::max(Clock::duration::zero(), due_ - Clock::now()) : Clock::duration::zero();
}

void NullAudioOut::restart() {
    if (!open_ || !paused_) return;
    paused_ = false;
    due_ = Clock::now() + remaining_;
    arm();
}

void NullAudioOut::reset() {
    if (!context_) return;
    timer_->stop();
    while (!queue_.empty()) {  // returned in order, after the caller's handler has finished
        int buffer = queue_.pop().buffer;
        QMetaObject::invokeMethod(
            context_.get(),
            [this, buffer] {
                if (notify_.done) notify_.done(buffer);
            },
            Qt::QueuedConnection);
    }
    paused_ = false;
}

void NullAudioOut::close() {
    if (!open_) return;
    reset();
    open_ = false;
    QMetaObject::invokeMethod(
        context_.get(),
        [this] {
            if (notify_.closed) notify_.closed();
        },
        Qt::QueuedConnection);
}

}  // namespace kv
