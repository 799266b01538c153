// N textured 16x16 sprites moving at random, alpha-blended, drawn through the public API into a
// 640x480 scene with no vertical sync; prints the frame rate. scripts/bench-sprites runs it beside
// the same scene written for two other 2D libraries (bench/sprites/love, bench/sprites/sfml).
//
//   bench_sprites_hvn <sprites> <seconds> [scene|rt]
//
// scene: straight onto the scene (multisampled); rt: into a 1-sample render texture that is then
// drawn onto the scene. After the first presented frame it prints "first-frame"; then, after one
// second of warm-up, it counts the frames presented in <seconds> seconds and prints
// "fps <rate>" (and on stderr "cpu-ms-per-frame <ms>", the process CPU time per counted frame, and
// "faults-per-frame <n>", the page faults per counted frame: memory handed back to the kernel and
// touched again).
// With 0 seconds it stops after the second frame and prints on stderr how long the first two
// frames took ("frame-ms <first> <second>", the first from entering Main).
// With BENCH_FRAMES=K in the environment it draws K frames after the first, with no warm-up and no
// clock, and stops: for counting instructions per frame (valgrind) where the clock means nothing;
// with BENCH_FRAME_TIMES also set it prints each of those frames' time on stderr.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include <sys/resource.h>

#include "framework/core/api/system.hpp"
#include "framework/core/api/window.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/entry_point.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSpriteSize = 16;
constexpr long kMaxSprites = 10'000'000;
constexpr long kMaxSeconds = 600;
constexpr long kMaxFrames = 1'000'000;
constexpr double kWarmUpSeconds = 1.0;
constexpr uint32_t kClampPoint = 6;  // sampler preset: clamp, point

struct Options {
    long sprites = 0;
    long seconds = 0;
    long frames = -1;  // BENCH_FRAMES, or -1
    bool frameTimes = false;  // BENCH_FRAME_TIMES: each fixed frame's time on stderr
    bool renderTexture = false;
};
Options g_options;

// A soft disc: the same picture the peers make.
hvn::Image SpriteImage() {
    hvn::Image image(kSpriteSize, kSpriteSize);
    for (int y = 0; y < kSpriteSize; ++y) {
        for (int x = 0; x < kSpriteSize; ++x) {
            const double dx = x + 0.5 - 8.0, dy = y + 0.5 - 8.0;
            const double cover = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / 8.0);
            image[y][x] = hvn::Color(255, uint8_t(64 + 12 * x), uint8_t(64 + 12 * y), uint8_t(255 * cover));
        }
    }
    return image;
}

struct Sprite {
    float x, y, vx, vy;
};

// Moves one step, bouncing off the scene's edges.
void Step(Sprite& s) {
    constexpr float maxX = kWidth - kSpriteSize, maxY = kHeight - kSpriteSize;
    s.x += s.vx;
    s.y += s.vy;
    if (s.x < 0 || s.x > maxX) s.vx = -s.vx, s.x = std::clamp(s.x, 0.0f, maxX);
    if (s.y < 0 || s.y > maxY) s.vy = -s.vy, s.y = std::clamp(s.y, 0.0f, maxY);
}

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU time of the whole process (the rasteriser's threads included): less moved by the machine's
// other load than the frame rate.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

bool ParseCount(const char* text, long max, long& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > max) return false;
    out = value;
    return true;
}

} // namespace

void Main() {
    using namespace hvn;
    Window::Resize(kWidth, kHeight);
    const Texture texture(SpriteImage());
    Optional<RenderTexture> target;
    if (g_options.renderTexture) target.emplace(Point(kWidth, kHeight));

    std::mt19937 random(12345);
    std::uniform_real_distribution<float> px(0, kWidth - kSpriteSize), py(0, kHeight - kSpriteSize), v(-2, 2);
    std::vector<Sprite> sprites(size_t(g_options.sprites));
    for (Sprite& s : sprites) s = {px(random), py(random), v(random), v(random)};

    const auto drawSprites = [&] {
        for (Sprite& s : sprites) {
            Step(s);
            texture.draw(s.x, s.y);
        }
    };

    const double mainEntered = Seconds();
    double firstPresented = 0;
    bool first = true;
    double countFrom = 0, cpuFrom = 0, last = 0;
    long frames = 0, faultsFrom = 0;
    for (;;) {
        if (target) {
            target->clear(ColorF(0, 0, 0, 0));
            {
                const ScopedRenderTarget2D into(*target);
                drawSprites();
            }
            // Shown 1:1, so point sampling reads the same texels as linear filtering, at less cost.
            const SamplerState sampler = Graphics2D::GetSamplerState();
            Graphics2D::SetSamplerState(SamplerState(kClampPoint));
            target->draw();
            Graphics2D::SetSamplerState(sampler);
        } else {
            drawSprites();
        }
        if (!System::Update()) return;
        const double now = Seconds();
        if (first) {
            std::puts("first-frame");
            std::fflush(stdout);
            firstPresented = last = now;
            first = false;
            countFrom = now + kWarmUpSeconds;
            continue;
        }
        if (g_options.frames >= 0) {
            if (g_options.frameTimes) std::fprintf(stderr, "frame %ld %.2f ms\n", frames + 1, (now - last) * 1000);
            last = now;
            if (++frames > g_options.frames) return;
            continue;
        }
        if (g_options.seconds == 0) {
            std::fprintf(stderr, "frame-ms %.1f %.1f\n", (firstPresented - mainEntered) * 1000, (now - firstPresented) * 1000);
            return;
        }
        if (now < countFrom) continue;
        if (frames == 0) {  // counting starts at a presented frame
            countFrom = now;
            cpuFrom = ProcessCpuSeconds();
            faultsFrom = PageFaults();
        }
        if (now - countFrom >= double(g_options.seconds)) {
            std::printf("fps %.2f\n", double(frames) / (now - countFrom));
            std::fflush(stdout);
            if (frames > 0) {
                std::fprintf(stderr, "cpu-ms-per-frame %.3f\n", (ProcessCpuSeconds() - cpuFrom) * 1000 / double(frames));
                std::fprintf(stderr, "faults-per-frame %.1f\n", double(PageFaults() - faultsFrom) / double(frames));
            }
            return;
        }
        ++frames;
    }
}

int main(int argc, char** argv) {
    const bool ok = (argc == 3 || argc == 4) && ParseCount(argv[1], kMaxSprites, g_options.sprites) &&
                    ParseCount(argv[2], kMaxSeconds, g_options.seconds) &&
                    (argc == 3 || std::strcmp(argv[3], "scene") == 0 || std::strcmp(argv[3], "rt") == 0);
    if (!ok) {
        std::fprintf(stderr, "usage: %s <sprites 0-%ld> <seconds 0-%ld> [scene|rt]\n", argv[0], kMaxSprites, kMaxSeconds);
        return 2;
    }
    if (const char* frames = std::getenv("BENCH_FRAMES"); frames && !ParseCount(frames, kMaxFrames, g_options.frames)) {
        std::fprintf(stderr, "BENCH_FRAMES: 0-%ld\n", kMaxFrames);
        return 2;
    }
    g_options.frameTimes = std::getenv("BENCH_FRAME_TIMES") != nullptr;
    g_options.renderTexture = argc == 4 && std::strcmp(argv[3], "rt") == 0;
    return hvn::detail::RunEngine(hvn::HalvernEngine::DefaultFactories(), &Main);
}
