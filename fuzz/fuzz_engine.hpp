#pragma once
// The engine the shell's fuzz targets run under: the image-format registry (pictures decode),
// textures that only keep their sizes (no GPU: hvn::test::FakeTextures), the audio formats and
// the audio back-end on the offline output (sound effects are made and mixed, and the mix is
// pulled by the target); no window, renderer or logger.
#include <cstdint>
#include <vector>

#include "framework/audio/audio_format.hpp"
#include "framework/audio/audio_xaudio2.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_profiler.hpp"
#include "framework/media/image_format.hpp"
#include "sys/xaudio2/xaudio2.hpp"
#include "tests/support/fake_textures.hpp"

class FuzzEngine {
public:
    FuzzEngine() : m_engine(Factories()) {
        m_engine.getImageFormat()->init();
        m_engine.getAudioFormat()->init();
        m_engine.getAudio()->init();
    }

    // Mixes that many stereo frames at 44,100 Hz, as an output would pull them.
    void Render(std::uint32_t frames) {
        m_mix.resize(std::size_t{frames} * 2);
        static_cast<hvn::CAudio_X28*>(m_engine.getAudio())->xaudio2()->RenderOffline(m_mix.data(), frames);
    }
    // The last Render's frames, left and right interleaved.
    const std::vector<float>& Mix() const noexcept { return m_mix; }

private:
    static hvn::HalvernEngine::Factories Factories() {
        hvn::sys::xaudio2::SetOutputDriver("offline");
        hvn::HalvernEngine::Factories f;
        f.createProfiler = []() -> hvn::IHalvernProfiler* { return new hvn::CProfiler; };
        f.createImageFormat = []() -> hvn::IHalvernImageFormat* { return new hvn::CImageFormat; };
        f.createTexture = []() -> hvn::IHalvernTexture* { return new hvn::test::FakeTextures; };
        f.createAudioFormat = []() -> hvn::IHalvernAudioFormat* { return new hvn::CAudioFormat; };
        f.createAudio = []() -> hvn::IHalvernAudio* { return new hvn::CAudio_X28; };
        return f;
    }

    hvn::HalvernEngine m_engine;
    std::vector<float> m_mix;
};
