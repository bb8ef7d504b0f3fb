/*
 * Builds the sound output named by a choice string, or nullptr for an unknown choice.
 */
#include "platform/audio_out.h"

#include "platform/audio_out_alsa.h"
#include "platform/audio_out_null.h"

namespace kv {

std::unique_ptr<AudioOut> makeAudioOut(const std::string& choice) {
    if (choice == "null") return std::make_unique<NullAudioOut>();
    if (choice == "alsa") return std::make_unique<AlsaAudioOut>("default");
    const std::string prefix = "alsa:";
    // "alsa:hw:0" opens PCM "hw:0"; a bare "alsa:" with no name is refused.
    if (choice.rfind(prefix, 0) == 0 && choice.size() > prefix.size())
        return std::make_unique<AlsaAudioOut>(choice.substr(prefix.size()));
    return nullptr;
}

}  // namespace kv
