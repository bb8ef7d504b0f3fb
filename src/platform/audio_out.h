// The sound card as the playback ring sees it: fixed 2048-byte buffers handed over one at a time, each
// reported back ("done") in the UI thread once played. Backends: ALSA and a null device that returns each
// buffer 12.5 ms of real time later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kv {

// Result of opening the output, numbered like the classic waveform-audio error codes so that the
// start-up can show the matching message.
enum class AudioOpenResult : int {
    NoError = 0,
    Other = 1,
    BadDeviceId = 2,
    Allocated = 4,
    NoDriver = 6,
    NoMem = 7,
    BadFormat = 32,
    Sync = 35,
};

// Notifications of the device, always delivered in the UI thread.
struct AudioNotify {
    std::function<void()> opened;          // the device is open (buffers may be allocated now)
    std::function<void(int buffer)> done;  // buffer `buffer` (index given to write) has been played
    std::function<void()> closed;          // the device has closed
};

class AudioOut {
  public:
    virtual ~AudioOut() = default;
    // Opens the device for PCM 40960 Hz, 2 channels, 16 bit. `opened` follows asynchronously on success.
    virtual AudioOpenResult open(AudioNotify notify) = 0;
    virtual bool isOpen() const = 0;
    // Hands one buffer to the device. The bytes stay owned by the caller and must stay untouched until
    // `done(buffer)` has been reported.
    virtual void write(int buffer, const uint8_t* data, size_t bytes) = 0;
    // Volume per channel, 0..65535 (left in the low half, right in the high half, like waveOutSetVolume).
    virtual void setVolume(uint32_t leftRight) = 0;
    virtual void pause() = 0;
    virtual void restart() = 0;
    // Returns every queued buffer as done and stops.
    virtual void reset() = 0;
    virtual void close() = 0;
    // What the output is, for the program's log ("ALSA PCM default at 40960 Hz", "the null device").
    virtual std::string describe() const { return "sound output"; }
};

// "alsa", "alsa:PCM" or "null". Returns nullptr for an unknown choice.
std::unique_ptr<AudioOut> makeAudioOut(const std::string& choice);

}  // namespace kv
