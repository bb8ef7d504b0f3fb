// What the frame and report handling calls outside the state layer. Every hook may be left empty: an
// empty hook does nothing (and an empty query answers false).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace kv {

struct ReportHooks {
    std::function<void()> rebuildGrid;          // grid and scales after a frequency, mode or span change
    std::function<void()> updateThresholdLine;  // threshold line after a level or threshold change
    std::function<void()> rebuildNotchPath;     // notch outline after new passband/notch columns
    std::function<bool()> audioOpen;            // the audio output is open
    std::function<void(uint32_t leftRight)> setVolume;  // playback volume, left in the low half
    std::function<void(uint8_t percent)> setBacklight;  // screen brightness
    // Shows the message box modally. Called after the frame's report block has been walked and
    // acknowledged; further frames may be handled while it is open.
    std::function<void(const QString& text)> showMessage;
    std::function<void(const QByteArray& picture)> dabPicture;  // a complete slideshow picture
    std::function<void()> showAntennaPosition;                  // loop-antenna pointer to redraw
    std::function<void(const QString& host)> kroHost;           // loop-antenna address reported
    // Sends the relay datagram 0x0D 0xB2 x to the loop antenna; false when the send failed.
    std::function<bool(uint8_t x)> kroRelay;
};

struct FrameHooks {
    std::function<bool()> recorderPlaying;  // the recorder dialog plays a file
    // Audio block of a frame for the recording; `refreshDisplay` on every 32nd counted frame.
    std::function<void(const uint8_t* audio, size_t bytes, bool refreshDisplay)> record;
    std::function<void(const uint8_t* audio, size_t bytes)> play;      // into the playback ring
    std::function<void(const uint8_t* body, size_t length)> spectrum;  // full frame body
    // The 5-byte acknowledgement, written straight to the link. May throw; the error is ignored.
    std::function<void(const uint8_t* bytes, size_t size)> writeAck;
    std::function<void()> displayEvent;  // wake the display refresher
};

}  // namespace kv
