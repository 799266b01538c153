/*
 * Plays the mix through an SDL2 audio device. Once open has started the device, SDL calls callback
 * for each buffer it needs; that runs the engine's mix function and limits the result to full
 * scale. The destructor closes the device before leaving the audio subsystem, so no callback
 * outlives the object.
 */
#include <SDL.h>

#include "sys/xaudio2/output.hpp"

namespace hvn::sys::xaudio2 {
namespace {

constexpr uint32_t kDeviceDefaultRate = 48000;

class SDLOutput final : public Output {
public:
    SDLOutput(MixFunction mix, void* engine) : m_mix(mix), m_engine(engine) {}

    ~SDLOutput() override {
        if (m_device != 0) SDL_CloseAudioDevice(m_device); // waits for a running callback
        // SDL counts subsystem starts, so only a start that succeeded is given back.
        if (m_initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open(uint32_t sampleRate) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        m_initialised = true;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(sampleRate ? sampleRate : kDeviceDefaultRate);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SDLOutput::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // SDL converts channels and sample format; the mixer runs at the device's own rate.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (m_device == 0) return false;
        // The device may have chosen another rate than the one asked for.
        m_rate = static_cast<uint32_t>(have.freq);
        // SDL opens devices paused, so callbacks begin here, with the rate already stored.
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    uint32_t sampleRate() const override { return m_rate; }
    bool isOffline() const override { return false; }

private:
    static void callback(void* userdata, Uint8* stream, int bytes) {
        auto* self = static_cast<SDLOutput*>(userdata);
        auto* out = reinterpret_cast<float*>(stream);
        // A stereo float frame is 8 bytes: 8192 bytes are 1024 frames.
        const uint32_t frames = static_cast<uint32_t>(bytes) / (2 * sizeof(float));
        self->m_mix(self->m_engine, out, frames);
        ClampToFullScale(out, std::size_t{frames} * 2);
    }

    MixFunction m_mix;
    void* m_engine;
    SDL_AudioDeviceID m_device = 0;
    bool m_initialised = false;
    uint32_t m_rate = 0;
};

} // namespace

void ClampToFullScale(float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const float s = samples[i];
        // NaN fails both comparisons, so it needs a test of its own.
        samples[i] = s > 1.0f ? 1.0f : s < -1.0f ? -1.0f : s == s ? s : 0.0f;
    }
}

std::unique_ptr<Output> OpenSDLOutput(uint32_t sampleRate, MixFunction mix, void* engine) {
    auto output = std::make_unique<SDLOutput>(mix, engine);
    // On failure the destructor undoes whatever open had completed.
    if (!output->open(sampleRate)) return nullptr;
    return output;
}

} // namespace hvn::sys::xaudio2
