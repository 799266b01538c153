// Laying out and drawing 10,000 glyphs a frame from a warm atlas, next to the same glyph quads
// handed to the renderer as plain textured rectangles. Both run against the recording renderer,
// so they measure layout and submission, not GPU work.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/engine/engine.hpp"
#include "framework/font/font.hpp"
#include "framework/font/font_engine.hpp"
#include "framework/graphics/renderer2d_recording.hpp"
#include "framework/graphics/texture_d3d11.hpp"
#include "sys/d3d11/device.hpp"
#include "sys/d3d11/headless_window.hpp"

namespace {

using namespace hvn;
namespace fs = std::filesystem;

constexpr int kLines = 100;
constexpr int kColumns = 100;

// An engine with fonts over real textures on a headless device, its cache in a temporary folder.
class TextBench {
public:
    TextBench() {
        // The final 0 keeps a video driver already chosen in the environment. It has to be set
        // before the window is made.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // A writable array, since mkdtemp replaces the X's in place.
        char folder[] = "/tmp/hvn-bench-text-XXXXXX";
        if (mkdtemp(folder)) m_cache = folder;
        setenv("XDG_DATA_HOME", m_cache.c_str(), 1);
        m_window = std::make_unique<sys::d3d11::HeadlessWindow>(64, 48);
        // On failure m_device stays null; the texture setup below and ready() both test for that.
        sys::d3d11::Device::Create(m_window->get(), m_device);
        HalvernEngine::Factories factories;
        factories.createTexture = []() -> IHalvernTexture* { return new CTexture_D3D11; };
        factories.createRenderer2D = []() -> IHalvernRenderer2D* { return new RecordingRenderer2D; };
        factories.createFont = []() -> IHalvernFont* { return new CFont; };
        m_engine = std::make_unique<HalvernEngine>(factories);
        // The cast is valid only because the factory above makes a CTexture_D3D11. The texture
        // side is set up before the font's init.
        if (m_device) static_cast<CTexture_D3D11*>(m_engine->getTexture())->init(m_device.get(), &m_device->GetImmediateContext());
        m_engine->getFont()->init();
        m_font = std::make_unique<Font>(20);
        for (int line = 0; line < kLines; ++line) {
            for (int column = 0; column < kColumns; ++column) m_text.push_back(char32_t(U'A' + (line * 7 + column) % 58));
            if (line + 1 < kLines) m_text.push_back(U'\n');
        }
        // Warm the atlas and keep the quads it gives.
        (*m_font)(m_text).draw(Vec2(0, 0));
        // Copied before clearRecords empties the recorder, so the sprite benchmark replays what
        // this draw submitted.
        m_quads = renderer().pending();
        renderer().clearRecords();
    }
    // Members would be destroyed only after this body, so the explicit resets, in reverse order of
    // creation, let the engine go before its cache folder is deleted.
    ~TextBench() {
        m_font.reset();
        m_engine.reset();
        m_device.reset();
        m_window.reset();
        std::error_code ignored;
        if (!m_cache.empty()) fs::remove_all(m_cache, ignored);
    }
    bool ready() const { return m_device && m_font && !m_font->isEmpty(); }
    // Relies on the createRenderer2D factory; another renderer type there would make this cast
    // invalid.
    RecordingRenderer2D& renderer() { return static_cast<RecordingRenderer2D&>(*m_engine->getRenderer2D()); }

    std::string m_cache;
    std::unique_ptr<sys::d3d11::HeadlessWindow> m_window;
    std::unique_ptr<sys::d3d11::Device> m_device;
    std::unique_ptr<HalvernEngine> m_engine;
    std::unique_ptr<Font> m_font;
    String m_text;
    std::vector<DrawCall> m_quads;
};

// Built on first use and shared, so both benchmarks work on the same warmed atlas and the setup
// falls outside their timed loops.
TextBench& Bench() {
    static TextBench bench;
    return bench;
}

void BM_TextDraw(benchmark::State& state) {
    TextBench& b = Bench();
    if (!b.ready()) return state.SkipWithError("no font or device");
    // Made once, outside the timing; the loop measures only draw on it.
    const DrawableText text = (*b.m_font)(b.m_text);
    for (auto _ : state) {
        // Without this the records would pile up over the iterations. The other benchmark clears
        // inside its loop as well, so both pay for it.
        b.renderer().clearRecords();
        benchmark::DoNotOptimize(text.draw(Vec2(0, 0)));
    }
    // Counts the 10,000 glyphs, not the 99 line breaks also in the text.
    state.SetItemsProcessed(state.iterations() * kLines * kColumns);
}
BENCHMARK(BM_TextDraw)->Unit(benchmark::kMicrosecond);

void BM_SameQuadsAsSprites(benchmark::State& state) {
    TextBench& b = Bench();
    if (!b.ready()) return state.SkipWithError("no font or device");
    const Texture atlas = b.m_engine->getFont()->getTexture(b.m_font->id());
    IHalvernRenderer2D& renderer = b.renderer();
    for (auto _ : state) {
        b.renderer().clearRecords();
        for (const DrawCall& q : b.m_quads) {
            // Recorded arguments 0 to 3 are the rectangle and 4 to 7 the texture coordinates; a
            // change in the recorder's order must be followed here.
            const FloatRect rect{q.args[0], q.args[1], q.args[2], q.args[3]};
            const FloatRect uv{q.args[4], q.args[5], q.args[6], q.args[7]};
            renderer.addTextureRegion(atlas, rect, uv, Float4{1, 1, 1, 1});
        }
    }
    // Uses the number of quads actually recorded, so the rate stays right if that differs from the
    // glyph count.
    state.SetItemsProcessed(state.iterations() * int64_t(b.m_quads.size()));
}
BENCHMARK(BM_SameQuadsAsSprites)->Unit(benchmark::kMicrosecond);

} // namespace
