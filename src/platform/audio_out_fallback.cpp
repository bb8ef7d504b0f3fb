#include "platform/audio_out_fallback.h"

namespace kv {

FallbackAudioOut::FallbackAudioOut(std::unique_ptr<AudioOut> chosen, std::unique_ptr<AudioOut> standIn)
    : chosen_(std::move(chosen)), standIn_(std::move(standIn)), active_(chosen_.get()) {}

AudioOpenResult FallbackAudioOut::open(AudioNotify notify) {
    active_ = chosen_.get();
    const AudioOpenResult result = chosen_->open(notify);
    if (result != AudioOpenResult::NoError && standIn_ &&
        standIn_->open(std::move(notify)) == AudioOpenResult::NoError)
        active_ = standIn_.get();
    return result;
}

std::string FallbackAudioOut::describe() const {
    if (!usingStandIn()) return chosen_->describe();
    return standIn_->describe() + " in place of " + chosen_->describe();
}

}  // namespace kv
