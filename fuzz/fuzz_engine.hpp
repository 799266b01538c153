#pragma once
// The engine the shell's fuzz targets run under: the image-format registry (pictures decode),
// textures that only keep their sizes (no GPU), the audio formats and the audio back-end on the
// offline output (sound effects are made and mixed, and the mix is pulled by the target); no
// window, renderer or logger.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "framework/audio/audio_format.hpp"
#include "framework/audio/audio_xaudio2.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_profiler.hpp"
#include "framework/core/interfaces/texture.hpp"
#include "framework/media/image_format.hpp"
#include "framework/media/texture_format.hpp"
#include "sys/xaudio2/xaudio2.hpp"

// Texture IDs with the sizes they were made with; nothing is uploaded, drawn or read back.
class FuzzTextures final : public hvn::IHalvernTexture {
public:
    void init() override {}
    hvn::uint32 create(const hvn::Image& image, hvn::TextureDesc) override { return Make(image.size()); }
    hvn::uint32 createMipped(const hvn::Image& image, const hvn::Array<hvn::Image>&, hvn::TextureDesc) override {
        return Make(image.size());
    }
    hvn::uint32 createDynamicFilled(const hvn::Point& size, const hvn::ColorF&, const hvn::TextureFormat&,
                                    hvn::TextureDesc) override {
        return Make(size);
    }
    hvn::uint32 createDynamic(const hvn::Point& size, const void*, hvn::uint32, const hvn::TextureFormat&,
                              hvn::TextureDesc) override {
        return Make(size);
    }
    hvn::uint32 createRT(const hvn::Grid<hvn::Float4>& grid) override { return Make(GridSize(grid)); }
    hvn::uint32 createRT(const hvn::Grid<hvn::Float2>& grid) override { return Make(GridSize(grid)); }
    hvn::uint32 createRT(const hvn::Grid<float>& grid) override { return Make(GridSize(grid)); }
    hvn::uint32 createRT(const hvn::Image& image) override { return Make(image.size()); }
    hvn::uint32 createRT(const hvn::Point& size, const hvn::TextureFormat&) override { return Make(size); }
    hvn::uint32 createMSRT(const hvn::Point& size, const hvn::TextureFormat&) override { return Make(size); }
    void release(hvn::uint32 id) override { m_sizes.erase(id); }
    hvn::Point getSize(hvn::uint32 id) override {
        const auto found = m_sizes.find(id);
        return found != m_sizes.end() ? found->second : hvn::Point(16, 16);
    }
    hvn::TextureDesc getDesc(hvn::uint32) override { return hvn::TextureDesc::Unmipped; }
    hvn::TextureFormat getFormat(hvn::uint32) override { return hvn::TextureFormatValue::R8G8B8A8_Unorm; }
    void clearRT(hvn::uint32, const hvn::ColorF&) override {}
    void readRT(hvn::uint32, hvn::Grid<hvn::Float4>&) override {}
    void readRT(hvn::uint32, hvn::Grid<hvn::Float2>&) override {}
    void readRT(hvn::uint32, hvn::Grid<float>&) override {}
    void readRT(hvn::uint32, hvn::Image&) override {}
    void resolveMSRT(hvn::uint32) override {}
    bool fill(hvn::uint32, const void*, hvn::uint32, bool) override { return true; }
    bool fill(hvn::uint32, const hvn::ColorF&, bool) override { return true; }
    bool fillRegion(hvn::uint32, const void*, hvn::uint32, const hvn::Rect&, bool) override { return true; }
    bool fillRegion(hvn::uint32, const hvn::ColorF&, const hvn::Rect&) override { return true; }

private:
    template <class T>
    static hvn::Point GridSize(const hvn::Grid<T>& grid) {
        return {static_cast<hvn::int32>(grid.width()), static_cast<hvn::int32>(grid.height())};
    }
    hvn::uint32 Make(const hvn::Point& size) {
        m_sizes[++m_last] = size;
        return m_last;
    }

    hvn::uint32 m_last = 0;
    std::unordered_map<hvn::uint32, hvn::Point> m_sizes;
};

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
        f.createTexture = []() -> hvn::IHalvernTexture* { return new FuzzTextures; };
        f.createAudioFormat = []() -> hvn::IHalvernAudioFormat* { return new hvn::CAudioFormat; };
        f.createAudio = []() -> hvn::IHalvernAudio* { return new hvn::CAudio_X28; };
        return f;
    }

    hvn::HalvernEngine m_engine;
    std::vector<float> m_mix;
};
