// The player's frame with the options window open: the paused game's picture over the whole
// 640 x 480 scene, the options window painted over it by the toolkit, then the scene resolved and
// presented, on the software rasteriser (headless GL on the offscreen driver).
//   BM_OptionsFrame/0: the game's picture alone, the frame under the window.
//   BM_OptionsFrame/1: the options window as the player paints it.
//   BM_OptionsFrame/2: the window under the blend and sampler states the game's drawing used to
//                      leave behind (opaque, point sampling): what blending its text again costs.
//   BM_OptionsFrame/3: the window with the scissor off, under which the form's shadow is drawn
//                      whole, also under its face: what leaving that part out saves.
// Counters: CPU of every thread a frame (the rasteriser's threads do the pixel work), wall time a
// frame, and the renderer's draw calls and triangles; each frame waits until the rasteriser has
// finished it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QD/qd_project.hpp"
#include "bench/headless_graphics.hpp"
#include "framework/font/font_engine.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"
#include "ruk/desktop.hpp"
#include "ruk/language.hpp"
#include "shell/zt_options_window.hpp"
#include "sys/d3d11/gl.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace {

using namespace hvn;

// A stand-in for the game's picture: a detailed, opaque image over the whole scene.
Image GamePicture() {
    Image image(bench::kScene.x, bench::kScene.y);
    for (int32 y = 0; y < image.height(); ++y)
        for (int32 x = 0; x < image.width(); ++x)
            image[y][x] = Color(uint8(x * 3 + y), uint8(x ^ y), uint8(y * 2), 255);
    return image;
}

// The play form's place on the desktop: it paints the paused game's picture, as the player's play
// form does, behind the options window.
class GameForm : public ruk::COMPONENT {
public:
    GameForm(ruk::COMPONENT* desktop, const Texture& picture) : COMPONENT(desktop, desktop), m_picture(picture) {}
    void Paint() override { RectF(0, 0, bench::kScene.x, bench::kScene.y)(m_picture).draw(); }

private:
    const Texture& m_picture;
};

// One engine for the whole run, its font cache in a folder of its own, with the options window of
// a ten-button game on its desktop.
struct OptionsFrame {
    OptionsFrame() {
        char folder[] = "/tmp/hvn-bench-options-XXXXXX";
        if (mkdtemp(folder)) cache = folder;
        setenv("XDG_DATA_HOME", cache.c_str(), 1);
        HalvernEngine::Factories factories = bench::GraphicsFactories();
        factories.createFont = []() -> IHalvernFont* { return new CFont; };
        engine = std::make_unique<HalvernEngine>(factories);
        engine->getImageFormat()->init();
        engine->getGraphics()->init();
        engine->getFont()->init();
        game = std::make_unique<Texture>(GamePicture());
        language.SetIndex(ruk::LANGUAGE::English);
        language.Load();
        project.VERSION = "1.0.0";
        project.BTNNUM = 10;
        project.REPLAYPATH = ".";
        const char* names[] = {"Shot", "Bomb", "Slow", "Pause", "Skip", "Menu", "Start", "Select", "Left", "Right"};
        for (int32 k = 0; k < 10; ++k) {
            project.buttons[k] = {names[k], "", k + 1, 'A' + k, true};
            settings.Buttons[k].Pad = project.buttons[k].pad;
            settings.Buttons[k].Key = project.buttons[k].key;
        }
        input.pos = {-100, -100};
        desktop = std::make_unique<ruk::DESKTOP>(input);
        desktop->SetBounds({0, 0, bench::kScene.x, bench::kScene.y});
        desktop->Align(desktop->Rect);
        desktop->Realign();
        gameForm = new GameForm(desktop.get(), *game);
        gameForm->SetBounds({0, 0, bench::kScene.x, bench::kScene.y});
        gameForm->Align(gameForm->Rect);
        gameForm->Realign();
        window = ruk::ZT_CreateOptionsWindow(desktop.get(), nullptr, project, settings);
        window->SetBounds({(bench::kScene.x - window->Rect.w) / 2, (bench::kScene.y - window->Rect.h) / 2,
                           window->Rect.w, window->Rect.h});
        window->Align(window->Rect);
        window->Realign();
        desktop->AddForm(window);
    }
    ~OptionsFrame() {
        desktop.reset();
        game.reset();
        engine.reset();
        std::error_code ignored;
        if (!cache.empty()) std::filesystem::remove_all(cache, ignored);
    }

    enum Paint : int64_t { GameAlone, Window, OldStates, NoScissor };

    void frame(Paint paint) {
        IHalvernGraphics& graphics = *engine->getGraphics();
        graphics.clear();
        // Without the window the desktop holds the game's form alone, as when the options are closed.
        std::vector<ruk::COMPONENT*> children = desktop->Children;
        if (paint == GameAlone) std::erase(desktop->Children, window);
        const BlendState blend = Graphics2D::GetBlendState();
        const bool old = paint == OldStates;
        const ScopedRenderStates2D keep(old ? blend.withColour(false, BlendFactor::One, BlendFactor::Zero) : blend,
                                        RasterizerState(paint == NoScissor ? RasterizerState::SolidCullNone : RasterizerState::SolidCullNoneScissor),
                                        old ? SamplerState(SamplerState::ClampNearest) : Graphics2D::GetSamplerState(0));
        if (paint != GameAlone) desktop->Update();
        desktop->PaintPass();
        desktop->Children = std::move(children);
        graphics.flush();
        graphics.present();
        glFinish();
    }

    std::string cache;
    std::unique_ptr<HalvernEngine> engine;
    std::unique_ptr<Texture> game;
    ruk::LANGUAGE language;
    QD_PROJECT project;
    ZT_PLAYER_SETTINGS settings;
    ruk::test::FakeInput input;
    std::unique_ptr<ruk::DESKTOP> desktop;
    GameForm* gameForm = nullptr;
    ruk::UCONFIG* window = nullptr;
};

OptionsFrame& TheFrame() {
    static OptionsFrame frame;
    return frame;
}

void BM_OptionsFrame(benchmark::State& state) {
    OptionsFrame& f = TheFrame();
    const auto paint = OptionsFrame::Paint(state.range(0));
    for (int i = 0; i < 5; ++i) f.frame(paint);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double cpuStart = bench::ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        f.frame(paint);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += bench::ProcessCpuSeconds() - cpuStart;
    }
    const double frames = double(state.iterations());
    state.counters["cpu_ms_per_frame"] = cpu / frames * 1e3;
    state.counters["wall_ms_per_frame"] = wall / frames * 1e3;
    const Renderer2DStatistics& drawn = static_cast<CRenderer2D_D3D11&>(*f.engine->getRenderer2D()).lastFlushStatistics();
    state.counters["draw_calls"] = drawn.drawCalls;
    state.counters["triangles"] = drawn.triangles;
}
BENCHMARK(BM_OptionsFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
