/*
 * Plays buffers through an ALSA PCM on a worker thread. write, pause, restart, reset and close
 * only change a queue and flags under mutex_ and wake the worker, which writes the front buffer to
 * the non-blocking PCM and then pops it. Each played or returned buffer index is collected in
 * done_ and signalled through an eventfd; the eventfd's socket notifier runs deliverDone, which
 * calls the done callbacks. open configures the PCM, falling back from the exact rate to the plug
 * layer and then to the nearest rate, and starts the worker; close joins it before closing the
 * PCM.
 */
#include "platform/audio_out_alsa.h"

#include <alsa/asoundlib.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <cerrno>

namespace kv {

namespace {
constexpr unsigned kRate = 40960;
constexpr unsigned kChannels = 2;
constexpr size_t kBytesPerFrame = 4;
// 512 frames of 2 channels at 2 bytes each make one 2048-byte buffer.
constexpr snd_pcm_uframes_t kPeriodFrames = 512;   // one 2048-byte buffer
// 4096 frames at 40960 Hz are 100 ms.
constexpr snd_pcm_uframes_t kBufferFrames = 4096;  // 100 ms in the device
constexpr int kWaitMs = 100;                       // longest wait before the worker looks at its flags again
constexpr size_t kInitialCapacity = 64;
constexpr int kMaxFailures = 3;  // write errors in a row before a buffer is given up

bool anySoundCard() {
    // snd_card_next moves from -1 to the first card's index, or leaves -1 when there is none.
    int card = -1;
    return snd_card_next(&card) == 0 && card >= 0;
}
}  // namespace

AlsaAudioOut::AlsaAudioOut(std::string pcmName) : name_(std::move(pcmName)), queue_(kInitialCapacity) {}

AlsaAudioOut::~AlsaAudioOut() {
    close();
    context_.reset();  // the notifier goes before its descriptor
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

// ALSA returns negative errno values, so the switch negates them: -EBUSY becomes Allocated, the
// device being in use.
AudioOpenResult AlsaAudioOut::mapOpenError(int alsaError, bool configuring) {
    switch (-alsaError) {
        case 0:
            return AudioOpenResult::NoError;
        case EBUSY:
        case EAGAIN:
            return AudioOpenResult::Allocated;
        case ENOMEM:
            return AudioOpenResult::NoMem;
        case ENODEV:
        case ENXIO:
            return AudioOpenResult::NoDriver;
        case ENOENT:  // unknown PCM name, or no sound card behind it
            // With some card present, ENOENT blames the name; with no card at all, it blames the
            // driver.
            return anySoundCard() ? AudioOpenResult::BadDeviceId : AudioOpenResult::NoDriver;
        case EINVAL:
            // EINVAL from the parameter calls means the format was refused; from snd_pcm_open, the
            // name.
            return configuring ? AudioOpenResult::BadFormat : AudioOpenResult::BadDeviceId;
        default:
            return AudioOpenResult::Other;
    }
}

AudioOpenResult AlsaAudioOut::configure(snd_pcm_t* pcm, bool exactRate) {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    int err = snd_pcm_hw_params_any(pcm, hw);
    if (err < 0) return mapOpenError(err, true);
    // Lets ALSA resample in software when the card lacks the rate.
    snd_pcm_hw_params_set_rate_resample(pcm, hw, 1);
    if (snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE) < 0 ||
        snd_pcm_hw_params_set_channels(pcm, hw, kChannels) < 0)
        return AudioOpenResult::BadFormat;
    unsigned rate = kRate;
    // exactRate demands 40960 Hz; otherwise the nearest rate the device offers is taken, and it
    // ends up in rate_.
    if (exactRate) {
        if (snd_pcm_hw_params_set_rate(pcm, hw, kRate, 0) < 0) return AudioOpenResult::BadFormat;
    } else if (snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) < 0) {
        return AudioOpenResult::BadFormat;
    }
    snd_pcm_uframes_t period = kPeriodFrames;
    snd_pcm_uframes_t buffer = kBufferFrames;
    // Both sizes are only requests; the period the device actually chose is read back below and
    // used for the thresholds.
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
    snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
    err = snd_pcm_hw_params(pcm, hw);
    if (err < 0) return mapOpenError(err, true);
    canPause_ = snd_pcm_hw_params_can_pause(hw) != 0;
    snd_pcm_hw_params_get_period_size(hw, &period, nullptr);

    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(pcm, sw) == 0) {
        snd_pcm_sw_params_set_start_threshold(pcm, sw, period);  // start with the first buffer
        // The worker's wait returns once a whole period fits.
        snd_pcm_sw_params_set_avail_min(pcm, sw, period);
        snd_pcm_sw_params(pcm, sw);
    }
    rate_ = rate;
    return AudioOpenResult::NoError;
}

AudioOpenResult AlsaAudioOut::open(AudioNotify notify) {
    if (open_) return AudioOpenResult::Allocated;
    // Opened non-blocking so that a busy device is refused at once instead of waiting for it; the worker
    // keeps it non-blocking and waits with a time-out, so it can always be stopped.
    snd_pcm_t* pcm = nullptr;
    int err = snd_pcm_open(&pcm, name_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) return mapOpenError(err, false);
    AudioOpenResult result = configure(pcm, true);
    // Fallback chain: the exact rate on the named PCM, then for a "hw:" name the same with "plug"
    // in front ("hw:0" becomes "plughw:0"), then the nearest rate on whichever PCM is open.
    if (result == AudioOpenResult::BadFormat && name_.rfind("hw:", 0) == 0) {
        // The card itself cannot take 40960 Hz: let ALSA's plug layer convert.
        snd_pcm_t* plug = nullptr;
        if (snd_pcm_open(&plug, ("plug" + name_).c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) == 0) {
            snd_pcm_close(pcm);
            pcm = plug;
            result = configure(pcm, true);
        }
    }
    if (result == AudioOpenResult::BadFormat) result = configure(pcm, false);  // nearest rate
    // Each failure path closes the PCM, so nothing stays open when open() returns an error.
    if (result != AudioOpenResult::NoError) {
        snd_pcm_close(pcm);
        rate_ = 0;
        return result;
    }

    // The eventfd, its notifier and their QObject are made on the first open and kept across close
    // until the destructor.
    if (!context_) {
        wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wakeFd_ < 0) {
            snd_pcm_close(pcm);
            return AudioOpenResult::NoMem;
        }
        context_ = std::make_unique<QObject>();
        auto* notifier = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, context_.get());
        // The notifier fires in the thread that created the context whenever the worker writes to
        // the eventfd.
        QObject::connect(notifier, &QSocketNotifier::activated, context_.get(), [this] { deliverDone(); });
    }
    pcm_ = pcm;
    notify_ = std::move(notify);
    done_.reserve(kInitialCapacity);
    queue_.clear();
    stop_ = false;
    paused_ = false;
    resetRequested_ = false;
    open_ = true;
    worker_ = std::thread([this] { run(); });
    // Queued, so opened is called from the event loop after open() has returned.
    QMetaObject::invokeMethod(
        context_.get(),
        [this] {
            if (notify_.opened) notify_.opened();
        },
        Qt::QueuedConnection);
    return AudioOpenResult::NoError;
}

void AlsaAudioOut::write(int buffer, const uint8_t* data, size_t bytes) {
    // Writes before open or after close are dropped without a done report.
    if (!open_) return;
    {
        std::lock_guard lock(mutex_);
        // Only the pointer is queued; the worker reads the caller's bytes when it plays the item.
        queue_.push(Item{buffer, data, bytes});
    }
    wake_.notify_one();
}

std::string AlsaAudioOut::describe() const {
    std::string text = "ALSA PCM " + name_;
    if (rate_) text += " at " + std::to_string(rate_) + " Hz";
    return text;
}

// The worker reads this once at the start of each buffer, so a change applies from the next buffer
// played.
void AlsaAudioOut::setVolume(uint32_t leftRight) { volume_ = leftRight; }

void AlsaAudioOut::pause() {
    if (!open_) return;
    {
        std::lock_guard lock(mutex_);
        paused_ = true;
    }
    wake_.notify_one();
}

void AlsaAudioOut::restart() {
    if (!open_) return;
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    wake_.notify_one();
}

void AlsaAudioOut::reset() {
    if (!open_) return;
    {
        std::lock_guard lock(mutex_);
        // The worker drops what the device holds and returns every queued buffer; paused_ is
        // cleared so playback resumes afterwards.
        resetRequested_ = true;
        paused_ = false;
    }
    wake_.notify_one();
}

void AlsaAudioOut::close() {
    if (!open_) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    worker_.join();  // the worker returns whatever was still queued
    // Closed only after the join, since the worker uses pcm_ until it returns.
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
    rate_ = 0;
    open_ = false;
    // Done reports for buffers returned at close are delivered before closed, both from the event
    // loop.
    QMetaObject::invokeMethod(
        context_.get(),
        [this] {
            deliverDone();  // buffers returned at close come first
            if (notify_.closed) notify_.closed();
        },
        Qt::QueuedConnection);
}

void AlsaAudioOut::postDone(int buffer) {
    // Both callers in run hold mutex_. Adding to the eventfd wakes the notifier, and several posts
    // before it reads collapse into one read.
    done_.push_back(buffer);
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void AlsaAudioOut::deliverDone() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    std::vector<int> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapped out under the lock and handed on after it is released, so a done callback that
        // calls write can take mutex_ again.
        batch.swap(done_);
        done_.reserve(kInitialCapacity);
    }
    for (int buffer : batch)
        if (notify_.done) notify_.done(buffer);  // may write more buffers
}

void AlsaAudioOut::run() {
    std::unique_lock lock(mutex_);
    bool devicePaused = false;
    for (;;) {
        wake_.wait(lock, [&] {
            // Wakes for a stop or reset, for a pause change not yet applied to the device, or for
            // a queued buffer while not paused.
            return stop_ || resetRequested_ || paused_ != devicePaused || (!paused_ && !queue_.empty());
        });
        if (stop_ || resetRequested_) {
            resetRequested_ = false;
            // Drop discards what the device holds and prepare readies it for new writes; the
            // queued buffers are then returned as done in queue order.
            snd_pcm_drop(pcm_);
            snd_pcm_prepare(pcm_);
            devicePaused = false;
            while (!queue_.empty()) postDone(queue_.pop().buffer);
            if (stop_) return;
            continue;
        }
        if (paused_ != devicePaused) {
            devicePaused = paused_;
            snd_pcm_state_t state = snd_pcm_state(pcm_);
            // The hardware pause is used only when the PCM supports it and is running; otherwise
            // writing simply stops while paused_ holds the wait.
            if (canPause_ && devicePaused && state == SND_PCM_STATE_RUNNING) snd_pcm_pause(pcm_, 1);
            if (!devicePaused && state == SND_PCM_STATE_PAUSED) snd_pcm_pause(pcm_, 0);
            continue;
        }
        Item item = queue_.front();  // stays queued (and so is returned in order) while it is written
        // Unlocked during the write so calls from the UI thread are not held up by the device.
        lock.unlock();
        playItem(item);
        lock.lock();
        queue_.pop();
        postDone(item.buffer);
    }
}

void AlsaAudioOut::playItem(const Item& item) {
    snd_pcm_uframes_t frames = item.bytes / kBytesPerFrame;
    const int16_t* src = reinterpret_cast<const int16_t*>(item.data);
    const uint32_t volume = volume_;
    // 0xFFFFFFFF is full volume on both channels and skips the copy.
    if (volume != 0xFFFFFFFFu) {
        // Scale left and right by their 16-bit volumes (0xFFFF plays unchanged).
        const uint32_t gain[2] = {volume & 0xFFFF, volume >> 16};
        const size_t samples = frames * kChannels;
        if (scratch_.size() < samples) scratch_.resize(samples);
        for (size_t i = 0; i < samples; ++i) {
            int16_t s;
            std::memcpy(&s, item.data + 2 * i, 2);
            const uint32_t g = gain[i & 1];
            // Even samples take the left gain and odd samples the right; with gain 0x8000, 1000
            // becomes 1000*32768 >> 16 = 500.
            scratch_[i] = g == 0xFFFF ? s : static_cast<int16_t>((int32_t(s) * int32_t(g)) >> 16);
        }
        src = scratch_.data();
    }
    int failures = 0;
    while (frames > 0) {
        // Checked between writes, so a stop or reset ends a buffer part-way after at most one 100
        // ms wait.
        if (stop_ || resetRequested_) return;
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_, src, frames);
        // The non-blocking PCM is full: wait up to 100 ms for room, then check the flags again.
        if (n == -EAGAIN) {
            snd_pcm_wait(pcm_, kWaitMs);
            continue;
        }
        if (n < 0) {
            // Underrun or suspend: recover and go on. A device that keeps failing (or is gone) loses the
            // buffer.
            if (++failures > kMaxFailures || snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return;
            continue;
        }
        // A short write moves on by the frames written, two samples each.
        src += n * kChannels;
        frames -= static_cast<snd_pcm_uframes_t>(n);
    }
}

}  // namespace kv
