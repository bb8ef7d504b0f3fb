// What the frame and report handling calls outside the state layer. Every hook is required by the program
// (its start-up check names an empty one); the handlers still skip an empty hook, so that a test fills
// only what it looks at.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hooks.h"

namespace kv {

struct ReportHooks {
    Required<void()> rebuildGrid;                  // grid and scales after a frequency, mode or span change
    Required<void()> updateThresholdLine;          // threshold line after a level or threshold change
    Required<void()> rebuildNotchPath;             // notch outline after new passband/notch columns
    Required<bool()> audioOpen;                    // the audio output is open
    Required<void(uint32_t leftRight)> setVolume;  // playback volume, left in the low half
    Required<void(uint8_t percent)> setBacklight;  // screen brightness
    // Shows the message box modally. Called after the frame's report block has been walked and
    // acknowledged; further frames may be handled while it is open.
    Required<void(const QString& text)> showMessage;
    Required<void(const QByteArray& picture)> dabPicture;  // a complete slideshow picture
    Required<void()> showAntennaPosition;                  // loop-antenna pointer to redraw
    Required<void(const QString& host)> kroHost;           // loop-antenna address reported
    // Sends the relay datagram 0x0D 0xB2 x to the loop antenna; false when the send failed.
    Required<bool(uint8_t x)> kroRelay;

    std::vector<std::string> missing() const {
        return missingHooks(
            "ReportHooks",
            {KV_HOOK(rebuildGrid), KV_HOOK(updateThresholdLine), KV_HOOK(rebuildNotchPath),
             KV_HOOK(audioOpen), KV_HOOK(setVolume), KV_HOOK(setBacklight), KV_HOOK(showMessage),
             KV_HOOK(dabPicture), KV_HOOK(showAntennaPosition), KV_HOOK(kroHost), KV_HOOK(kroRelay)});
    }
};

struct FrameHooks {
    Required<bool()> recorderPlaying;  // the recorder dialog plays a file
    // Audio block of a frame for the recording; `refreshDisplay` on every 32nd counted frame.
    Required<void(const uint8_t* audio, size_t bytes, bool refreshDisplay)> record;
    Required<void(const uint8_t* audio, size_t bytes)> play;      // into the playback ring
    Required<void(const uint8_t* body, size_t length)> spectrum;  // full frame body
    // The 5-byte acknowledgement, written straight to the link. May throw; the error is ignored.
    Required<void(const uint8_t* bytes, size_t size)> writeAck;
    Required<void()> displayEvent;  // wake the display refresher

    std::vector<std::string> missing() const {
        return missingHooks("FrameHooks", {KV_HOOK(recorderPlaying), KV_HOOK(record), KV_HOOK(play),
                                           KV_HOOK(spectrum), KV_HOOK(writeAck), KV_HOOK(displayEvent)});
    }
};

}  // namespace kv
