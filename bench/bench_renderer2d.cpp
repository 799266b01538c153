// The 2D renderer's own cost per sprite: N textured 16x16 alpha-blended sprites at random places
// in a 640x480 scene (headless GL on the offscreen driver).
//   BM_RecordSprites: recording and batching only (builder, sprite batch, command buffer), the
//     frame's commands committed and reset as a flush would.
//   BM_FrameOfSprites: the same plus the flush's replay on the device (upload, state binds, the
//     merged indexed draws) and the driver's share of the calling thread.
//   BM_StartUp (runs first): the graphics subsystem's initialisation (device, swap chain, scene
//     target, shaders, textures, the renderer) and then the first frame drawing a shape with each
//     engine shader and a sprite, presented: the driver prepares each shader at its first draw, so
//     the first frame carries that.
// Counters: ns per sprite (thread CPU time), draw calls of the frame, and heap allocations per
// frame once the arrays have grown (a counting operator new).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "bench/counting_new.hpp"
#include "bench/headless_graphics.hpp"
#include "bench/steady_frames.hpp"
#include "framework/media/image.hpp"

namespace {

using namespace hvn;
using bench::GraphicsFactories;
using bench::kScene;

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

void BM_StartUp(benchmark::State& state) {
    double init = 0, firstFrame = 0, secondFrame = 0, firstFlush = 0;
    for (auto _ : state) {
        auto engine = std::make_unique<HalvernEngine>(GraphicsFactories());
        engine->getImageFormat()->init();
        auto start = std::chrono::steady_clock::now();
        engine->getGraphics()->init();
        init += Milliseconds(start);
        const Texture texture(Image(16, 16, Color(255, 255, 255, 128)));
        IHalvernRenderer2D& renderer = *engine->getRenderer2D();
        const Float4 colors[2] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
        for (double* frame : {&firstFrame, &secondFrame}) {
            start = std::chrono::steady_clock::now();
            engine->getGraphics()->clear();
            renderer.addRect(FloatRect{10, 10, 50, 50}, Float4{1, 0, 0, 0.5f});
            renderer.addLine(LineStyle(LineStyle::SquareDot), {10, 60}, {200, 60}, 4, colors);
            renderer.addLine(LineStyle(LineStyle::RoundDot), {10, 80}, {200, 80}, 4, colors);
            renderer.addTextureRegion(texture, FloatRect{100, 100, 116, 116}, FloatRect{0, 0, 1, 1}, Float4{1, 1, 1, 1});
            engine->getGraphics()->flush();
            if (frame == &firstFrame) firstFlush += Milliseconds(start);
            engine->getGraphics()->present();
            *frame += Milliseconds(start);
        }
    }
    const double n = double(state.iterations());
    state.counters["graphics_init_ms"] = init / n;
    state.counters["first_frame_ms"] = firstFrame / n;
    state.counters["second_frame_ms"] = secondFrame / n;
    state.counters["first_flush_ms"] = firstFlush / n;
}
BENCHMARK(BM_StartUp)->Iterations(3)->Unit(benchmark::kMillisecond);

// One engine for the whole run (the GL context is made once).
struct Engine {
    Engine() {
        engine = std::make_unique<HalvernEngine>(GraphicsFactories());
        engine->getImageFormat()->init();
        engine->getGraphics()->init();
        Image image(16, 16, Color(255, 255, 255, 128));
        texture = std::make_unique<Texture>(image);
    }
    CRenderer2D_D3D11& renderer() { return static_cast<CRenderer2D_D3D11&>(*engine->getRenderer2D()); }
    std::unique_ptr<HalvernEngine> engine;
    std::unique_ptr<Texture> texture;
};

Engine& TheEngine() {
    static Engine engine;
    return engine;
}

std::vector<FloatRect> RandomRects(size_t n) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> x(0, float(kScene.x - 16)), y(0, float(kScene.y - 16));
    std::vector<FloatRect> rects(n);
    for (FloatRect& r : rects) {
        r.left = x(random);
        r.top = y(random);
        r.right = r.left + 16;
        r.bottom = r.top + 16;
    }
    return rects;
}

template <bool Replay>
void BM_Sprites(benchmark::State& state) {
    Engine& e = TheEngine();
    // Without a device of its own, a renderer's flush only commits and resets the frame.
    CRenderer2D_D3D11 recordingOnly;
    CRenderer2D_D3D11& renderer = Replay ? e.renderer() : recordingOnly;
    const std::vector<FloatRect> rects = RandomRects(size_t(state.range(0)));
    const FloatRect uv{0, 0, 1, 1};
    const Float4 white{1, 1, 1, 1};
    auto frame = [&] {
        renderer.setBlendState(BlendState(BlendState::Default));
        for (const FloatRect& r : rects) renderer.addTextureRegion(*e.texture, r, uv, white);
        renderer.flush();
    };
    bench::MeasureSteadyFrames(state, frame, rects.size());
    if constexpr (Replay) state.counters["draw_calls"] = renderer.lastFlushStatistics().drawCalls;
    state.SetItemsProcessed(state.iterations() * int64_t(rects.size()));
}
BENCHMARK(BM_Sprites<false>)->Name("BM_RecordSprites")->Arg(1000)->Arg(10000)->Arg(50000);
BENCHMARK(BM_Sprites<true>)->Name("BM_FrameOfSprites")->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
