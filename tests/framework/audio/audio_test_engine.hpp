#pragma once
// An engine holding the audio-format registry and the XAudio2 back-end on the offline output,
// initialised, so that tests pull and check what the engine plays.
#include <vector>

#include "framework/audio/audio_format.hpp"
#include "framework/audio/audio_xaudio2.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_profiler.hpp"
#include "sys/xaudio2/xaudio2.hpp"

namespace hvn::test {

class AudioTestEngine {
public:
    AudioTestEngine() : m_engine(factories()) {
        m_engine.getAudioFormat()->init();
        m_engine.getAudio()->init();
        // Tests step the fades themselves; the background pass would race their checks.
        audio().stopFadeThread();
    }

    CAudio_X28& audio() { return *static_cast<CAudio_X28*>(m_engine.getAudio()); }
    IHalvernAudioFormat& formats() { return *m_engine.getAudioFormat(); }

    // Stereo frames, interleaved, as the output hears them (44100 Hz).
    std::vector<float> render(uint32 frames) {
        std::vector<float> out(size_t{frames} * 2);
        audio().xaudio2()->RenderOffline(out.data(), frames);
        return out;
    }

private:
    static HalvernEngine::Factories factories() {
        sys::xaudio2::SetOutputDriver("offline");
        HalvernEngine::Factories f;
        f.createProfiler = []() -> IHalvernProfiler* { return new CProfiler; };
        f.createAudioFormat = []() -> IHalvernAudioFormat* { return new CAudioFormat; };
        f.createAudio = []() -> IHalvernAudio* { return new CAudio_X28; };
        return f;
    }

    HalvernEngine m_engine;
};

// A Wave whose frame i holds (i + 1) / 65536 in the left channel and its negative in the right,
// so that every frame heard tells where it came from.
inline Wave Numbered(size_t frames) {
    Wave wave(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float v = float(i + 1) / 65536.0f;
        wave[i] = {v, -v};
    }
    return wave;
}

// The frame number that a rendered left sample of Numbered carries (0 for silence).
inline long FrameOf(float left) { return std::lround(left * 65536.0f) - 1; }

} // namespace hvn::test
