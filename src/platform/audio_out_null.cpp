#include "platform/audio_out_null.h"

#include <QObject>
#include <QTimer>

namespace kv {

namespace {
constexpr size_t kBytesPerSecond = 40960 * 4;  // 40960 Hz, 2 channels, 16 bit
constexpr size_t kInitialCapacity = 64;
}  // namespace

NullAudioOut::NullAudioOut() { queue_.resize(kInitialCapacity); }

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

void NullAudioOut::push(const Item& item) {
    if (count_ == queue_.size()) {  // full: unroll into a larger ring
        std::vector<Item> bigger(queue_.size() * 2);
        for (size_t i = 0; i < count_; ++i) bigger[i] = queue_[(head_ + i) % queue_.size()];
        queue_.swap(bigger);
        head_ = 0;
    }
    queue_[(head_ + count_) % queue_.size()] = item;
    ++count_;
}

NullAudioOut::Item NullAudioOut::pop() {
    Item item = queue_[head_];
    head_ = (head_ + 1) % queue_.size();
    --count_;
    return item;
}

void NullAudioOut::write(int buffer, const uint8_t* data, size_t bytes) {
    if (!open_) return;
    push(Item{buffer, data, bytes});
    if (count_ == 1) {  // the card was idle: this buffer starts now
        if (paused_) {
            remaining_ = playTime(bytes);
        } else {
            due_ = Clock::now() + playTime(bytes);
            arm();
        }
    }
}

void NullAudioOut::arm() {
    if (!timer_ || paused_ || count_ == 0) return;
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due_ - Clock::now());
    timer_->start(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
}

void NullAudioOut::onTimer() {
    // Return every buffer whose time is up; a late timer returns several at once, still in order.
    while (open_ && !paused_ && count_ > 0 && Clock::now() >= due_) {
        Item item = pop();
        if (count_ > 0) due_ += playTime(queue_[head_].bytes);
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
        count_ > 0 ? std::max(Clock::duration::zero(), due_ - Clock::now()) : Clock::duration::zero();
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
    while (count_ > 0) {  // returned in order, after the caller's handler has finished
        int buffer = pop().buffer;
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
