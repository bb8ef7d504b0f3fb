#include "platform/audio_out.h"

#include "platform/audio_out_alsa.h"
#include "platform/audio_out_null.h"

namespace kv {

std::unique_ptr<AudioOut> makeAudioOut(const std::string& spec) {
    if (spec == "null") return std::make_unique<NullAudioOut>();
    if (spec == "alsa") return std::make_unique<AlsaAudioOut>("default");
    const std::string prefix = "alsa:";
    if (spec.rfind(prefix, 0) == 0 && spec.size() > prefix.size())
        return std::make_unique<AlsaAudioOut>(spec.substr(prefix.size()));
    return nullptr;
}

}  // namespace kv
