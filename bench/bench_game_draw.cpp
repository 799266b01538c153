// The game's own drawing path: N sprites of a runtime sprite sheet (a 16x16 image in bank 0) drawn
// one by one as the runtime draws an object that is not batched (ZT_SPRITE_PARAM::Draw), through
// the shell's device (ZT_SHELL_DEVICE::DrawPrimitives) and its renderer sink into the 2D renderer,
// then the renderer's flush (headless GL on the offscreen driver).
//   BM_GameSprites: that frame, moving the sprites as bullets do.
// Counters: ns per sprite (thread CPU time, the driver's share of the calling thread included)
// and heap allocations per frame once the arrays have grown (a counting operator new).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "QD/qd_project.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_texture.hpp"
#include "QD/runtime/zt_sprite_param.hpp"
#include "bench/counting_new.hpp"
#include "bench/headless_graphics.hpp"
#include "bench/steady_frames.hpp"
#include "framework/media/image.hpp"
#include "shell/zt_gpu_sink.hpp"
#include "shell/zt_shell_device.hpp"
#include "tests/shell/fake_input.hpp"

namespace {

using namespace hvn;

constexpr float kSize = 16.0f;

struct Bullet {
    float x, y, vx, vy;
};

// One engine for the whole run (the GL context is made once), with the sprite sheet.
struct Game {
    Game() : engine(std::make_unique<HalvernEngine>(bench::GraphicsFactories())), sink(renderer()) {
        engine->getImageFormat()->init();
        engine->getGraphics()->init();
        const Image image(16, 16, Color(255, 200, 100, 160));
        const ByteArray png = detail::GetImageFormatRegistry()->encode(image, ImageFormat::PNG);
        QD_TEXTURE& bank = sprite.Bank(0);
        bank.IMAGENAME = "bullet.png";
        bank.Embed({reinterpret_cast<const std::uint8_t*>(png.data()), static_cast<std::size_t>(png.size())});
        bank.CreateImage();
        QD_SPRITE_PATTERN pattern;
        pattern.RW = pattern.RH = kSize;
        pattern.CX = pattern.CY = kSize / 2;
        pattern.uw = pattern.vh = 1.0f;
        sprite.patterns.push_back(pattern);
    }
    IHalvernRenderer2D& renderer() { return *engine->getRenderer2D(); }

    std::unique_ptr<HalvernEngine> engine;
    QD_PROJECT project;
    FakeInput input;
    ZT_GPU_SINK sink;
    ZT_SHELL_DEVICE device{project, input, sink};
    QD_SPRITE sprite;
};

Game& TheGame() {
    static Game game;
    return game;
}

void BM_GameSprites(benchmark::State& state) {
    Game& game = TheGame();
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> x(kSize, bench::kScene.x - kSize), y(kSize, bench::kScene.y - kSize), v(-2, 2);
    std::vector<Bullet> bullets(static_cast<std::size_t>(state.range(0)));
    for (Bullet& b : bullets) b = {x(random), y(random), v(random), v(random)};
    auto frame = [&] {
        for (Bullet& b : bullets) {
            b.x += b.vx;
            b.y += b.vy;
            if (b.x < kSize || b.x > bench::kScene.x - kSize) b.vx = -b.vx;
            if (b.y < kSize || b.y > bench::kScene.y - kSize) b.vy = -b.vy;
            ZT_SPRITE_PARAM request;
            request.sprite = &game.sprite;
            request.x = static_cast<std::int32_t>(b.x);
            request.y = static_cast<std::int32_t>(b.y);
            request.blend = ZT_BLEND_TRANSLUCENT;
            request.Draw(game.device);
        }
        game.renderer().flush();
    };
    bench::MeasureSteadyFrames(state, frame, bullets.size());
    state.SetItemsProcessed(state.iterations() * int64_t(bullets.size()));
}
BENCHMARK(BM_GameSprites)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
