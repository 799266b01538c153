#include "shell/zt_se_voice.hpp"

#include "framework/audio/wave.hpp"
#include "framework/audio/iaudio_format.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/audio_format.hpp"
#include "framework/core/io/byte_array.hpp"

namespace {

// About 12 ms of silence at any rate.
constexpr std::uint32_t kTailDivisor = 85;

} // namespace

std::unique_ptr<ZT_SE_VOICE> ZT_MakeSeVoice(const std::uint8_t* bytes, std::size_t size, std::size_t maxBytes,
                                            bool* tooLarge) {
    bool tooLong = false;
    if (tooLarge != nullptr) {
        *tooLarge = false;
    }
    // An audio handle made without the engine would end the process.
    if (hvn::HalvernEngine::instance == nullptr || hvn::HalvernEngine::instance->getAudioFormat() == nullptr ||
        bytes == nullptr || size == 0) {
        return nullptr;
    }
    hvn::ByteArray reader;
    if (!reader.create(bytes, size)) {
        return nullptr;
    }
    const std::size_t maxFrames = maxBytes / sizeof(hvn::WaveSample);
    hvn::Wave wave =
        hvn::HalvernEngine::instance->getAudioFormat()->decodeAtMost(reader, hvn::AudioFormat::Unspecified, maxFrames, tooLong);
    // The tail is rate/85 frames: a file stating billions of hertz would have hundreds of megabytes
    // of silence appended before the audio refused the rate, so no rate above the highest one a
    // sound is made at gets that far.
    if (wave.empty() || wave.samplingRate() > hvn::Wave::MaxSamplingRate) {
        if (tooLarge != nullptr) {
            *tooLarge = tooLong;
        }
        return nullptr;
    }
    if (wave.size() > maxFrames || wave.samplingRate() / kTailDivisor > maxFrames - wave.size()) {
        if (tooLarge != nullptr) {
            *tooLarge = true;
        }
        return nullptr;
    }
    wave.resize(wave.size() + wave.samplingRate() / kTailDivisor, hvn::WaveSample{0.0f, 0.0f});
    hvn::Audio audio(std::move(wave));
    if (audio.isEmpty()) {
        return nullptr;
    }
    return std::make_unique<ZT_AUDIO_SE_VOICE>(std::move(audio));
}
