#include "shell/zt_se_voice.hpp"

#include <algorithm>
#include <optional>

#include "framework/audio/iaudio_format.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/audio_format.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/text/unicode.hpp"

namespace {

// About 12 ms of silence at any rate.
constexpr std::uint32_t kTailDivisor = 85;

// The registry is filled once at the engine's start and only read after.
const hvn::IHalvernAudioFormat* SeAudioFormats() {
    return hvn::HalvernEngine::instance != nullptr ? hvn::HalvernEngine::instance->getAudioFormat() : nullptr;
}

} // namespace

std::unique_ptr<ZT_SE_VOICE> ZT_WAVE_SE_SAMPLES::MakeVoice() {
    hvn::Audio audio(m_wave);
    if (audio.isEmpty()) {
        return nullptr;
    }
    return std::make_unique<ZT_AUDIO_SE_VOICE>(std::move(audio));
}

ZT_SE_STATED ZT_StatedSe(const std::uint8_t* bytes, std::size_t size) {
    const hvn::IHalvernAudioFormat* formats = SeAudioFormats();
    if (formats == nullptr || bytes == nullptr || size == 0) {
        return {true, 0, 0}; // nothing decodes
    }
    hvn::ReaderView reader(bytes, size);
    const std::optional<hvn::AudioStatedLength> length = formats->statedLength(reader, hvn::AudioFormat::Unspecified);
    if (!length) {
        return {};
    }
    if (!length->damage.empty()) {
        return {true, 0, 0, hvn::Unicode::ToUTF8(length->damage)}; // nothing decodes: named by the runtime
    }
    if (length->samplingRate > hvn::Wave::MaxSamplingRate) {
        return {true, 0, 0}; // not played (ZT_DecodeSe)
    }
    // Past the bound, the figure only has to say so.
    const std::size_t frames = std::min<std::size_t>(length->frames, ZT_MAX_SE_BYTES) + length->samplingRate / kTailDivisor;
    return {true, frames * sizeof(hvn::WaveSample), length->workBytes};
}

ZT_SE_DECODE ZT_DecodeSe(const std::uint8_t* bytes, std::size_t size, std::size_t maxBytes, std::size_t workBytes) {
    ZT_SE_DECODE result;
    const hvn::IHalvernAudioFormat* formats = SeAudioFormats();
    if (formats == nullptr || bytes == nullptr || size == 0) {
        return result;
    }
    hvn::ReaderView reader(bytes, size);
    const std::size_t maxFrames = maxBytes / sizeof(hvn::WaveSample);
    // Room for the tail at any rate we play, within the bound: the Wave is allocated once.
    hvn::Wave wave = formats->decodeAtMost(reader, hvn::AudioFormat::Unspecified, maxFrames, result.tooLarge,
                                           hvn::Wave::MaxSamplingRate / kTailDivisor, workBytes);
    // The tail is rate/85 frames: a file stating billions of hertz would have hundreds of megabytes
    // of silence appended before the audio refused the rate, so no rate above the highest one a
    // sound is made at gets that far.
    if (wave.empty() || wave.samplingRate() > hvn::Wave::MaxSamplingRate) {
        return result;
    }
    if (wave.size() > maxFrames || wave.samplingRate() / kTailDivisor > maxFrames - wave.size()) {
        result.tooLarge = true;
        return result;
    }
    wave.resize(wave.size() + wave.samplingRate() / kTailDivisor, hvn::WaveSample{0.0f, 0.0f});
    result.samples = std::make_unique<ZT_WAVE_SE_SAMPLES>(std::move(wave));
    return result;
}

std::unique_ptr<ZT_SE_VOICE> ZT_MakeSeVoice(const std::uint8_t* bytes, std::size_t size, std::size_t maxBytes,
                                            bool* tooLarge) {
    ZT_SE_DECODE decoded = ZT_DecodeSe(bytes, size, maxBytes);
    if (tooLarge != nullptr) {
        *tooLarge = decoded.tooLarge;
    }
    return decoded.samples != nullptr ? decoded.samples->MakeVoice() : nullptr;
}
