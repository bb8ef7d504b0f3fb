// The demo's sound output: the chosen device, or a stand-in (the null device) when the chosen one cannot be
// opened. open() still returns the chosen device's own result, so the caller can show why it failed;
// isOpen() then tells that sound goes to the stand-in. Everything else goes to whichever device is open.
#pragma once

#include <memory>

#include "platform/audio_out.h"

namespace kv {

class FallbackAudioOut final : public AudioOut {
  public:
    FallbackAudioOut(std::unique_ptr<AudioOut> chosen, std::unique_ptr<AudioOut> standIn);

    // Opens the chosen device; when that fails, opens the stand-in with the same notifications and returns
    // the chosen device's failure.
    AudioOpenResult open(AudioNotify notify) override;
    bool isOpen() const override { return active_->isOpen(); }
    void write(int buffer, const uint8_t* data, size_t bytes) override {
        active_->write(buffer, data, bytes);
    }
    void setVolume(uint32_t leftRight) override { active_->setVolume(leftRight); }
    void pause() override { active_->pause(); }
    void restart() override { active_->restart(); }
    void reset() override { active_->reset(); }
    void close() override { active_->close(); }
    // The open device; the stand-in names the device it stands in for.
    std::string describe() const override;

    // The stand-in took over at the last open.
    bool usingStandIn() const { return active_ == standIn_.get(); }
    const AudioOut& chosen() const { return *chosen_; }

  private:
    std::unique_ptr<AudioOut> chosen_;
    std::unique_ptr<AudioOut> standIn_;
    AudioOut* active_;
};

}  // namespace kv
