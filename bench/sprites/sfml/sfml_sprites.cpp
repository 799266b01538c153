// N textured 16x16 sprites moving at random, alpha-blended, as one VertexArray of quads rewritten
// every frame: the same scene as bench/sprites/hvn_sprites.cpp. Built by scripts/bench-sprites.
//   sfml_sprites <sprites> <seconds> [msaa]
// msaa: the sprites go into a RenderTexture with 4x antialiasing that is then drawn into the
// window each frame, the work our scene does; their texture is filtered (smooth), as ours and
// LOVE's are, where SFML's default samples the nearest texel.
// Prints "first-frame" after the first presented frame; then, after one second of warm-up, counts
// the frames presented in <seconds> seconds and prints "fps <rate>". 0 seconds: stop after the
// first frame. BENCH_FRAMES=K in the environment: K frames after the first, no clock, then stop.
#include <SFML/Graphics.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480, kSpriteSize = 16;
constexpr long kMaxSprites = 10'000'000, kMaxSeconds = 600, kMaxFrames = 1'000'000;
constexpr double kWarmUpSeconds = 1.0;

bool ParseCount(const char* text, long max, long& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > max) return false;
    out = value;
    return true;
}

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Sprite {
    float x, y, vx, vy;
};

} // namespace

int main(int argc, char** argv) {
    long count = 0, seconds = 0;
    const bool msaa = argc == 4 && std::string_view(argv[3]) == "msaa";
    if ((argc != 3 && !msaa) || !ParseCount(argv[1], kMaxSprites, count) || !ParseCount(argv[2], kMaxSeconds, seconds)) {
        std::fprintf(stderr, "usage: %s <sprites 0-%ld> <seconds 0-%ld> [msaa]\n", argv[0], kMaxSprites, kMaxSeconds);
        return 2;
    }
    long fixedFrames = -1;
    if (const char* text = std::getenv("BENCH_FRAMES"); text && !ParseCount(text, kMaxFrames, fixedFrames)) {
        std::fprintf(stderr, "BENCH_FRAMES: 0-%ld\n", kMaxFrames);
        return 2;
    }
    sf::RenderWindow window(sf::VideoMode(kWidth, kHeight), "sprites", sf::Style::Titlebar | sf::Style::Close);
    window.setVerticalSyncEnabled(false);
    sf::RenderTexture canvas;
    if (msaa) {
        sf::ContextSettings settings;
        settings.antialiasingLevel = 4;
        if (sf::RenderTexture::getMaximumAntialiasingLevel() < 4) {
            std::fprintf(stderr, "render textures get at most %u samples\n", sf::RenderTexture::getMaximumAntialiasingLevel());
            return 1;
        }
        if (!canvas.create(kWidth, kHeight, settings)) {
            std::fprintf(stderr, "no 4x render texture\n");
            return 1;
        }
    }

    // A soft disc: the same picture the other programs make.
    sf::Image image;
    image.create(kSpriteSize, kSpriteSize);
    for (int y = 0; y < kSpriteSize; ++y) {
        for (int x = 0; x < kSpriteSize; ++x) {
            const double dx = x + 0.5 - 8.0, dy = y + 0.5 - 8.0;
            const double cover = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / 8.0);
            image.setPixel(x, y, sf::Color(255, sf::Uint8(64 + 12 * x), sf::Uint8(64 + 12 * y), sf::Uint8(255 * cover)));
        }
    }
    sf::Texture texture;
    texture.loadFromImage(image);
    texture.setSmooth(msaa);

    std::mt19937 random(12345);
    std::uniform_real_distribution<float> px(0, kWidth - kSpriteSize), py(0, kHeight - kSpriteSize), v(-2, 2);
    std::vector<Sprite> sprites(static_cast<size_t>(count));
    for (Sprite& s : sprites) s = {px(random), py(random), v(random), v(random)};
    sf::VertexArray quads(sf::Quads, sprites.size() * 4);
    constexpr float maxX = kWidth - kSpriteSize, maxY = kHeight - kSpriteSize, size = kSpriteSize;

    bool first = true;
    double countFrom = 0;
    long frames = 0;
    while (window.isOpen()) {
        sf::Event event;
        while (window.pollEvent(event)) {
            if (event.type == sf::Event::Closed) window.close();
        }
        for (size_t i = 0; i < sprites.size(); ++i) {
            Sprite& s = sprites[i];
            s.x += s.vx;
            s.y += s.vy;
            if (s.x < 0 || s.x > maxX) s.vx = -s.vx, s.x = std::clamp(s.x, 0.0f, maxX);
            if (s.y < 0 || s.y > maxY) s.vy = -s.vy, s.y = std::clamp(s.y, 0.0f, maxY);
            sf::Vertex* q = &quads[i * 4];
            q[0] = sf::Vertex({s.x, s.y}, {0, 0});
            q[1] = sf::Vertex({s.x + size, s.y}, {size, 0});
            q[2] = sf::Vertex({s.x + size, s.y + size}, {size, size});
            q[3] = sf::Vertex({s.x, s.y + size}, {0, size});
        }
        window.clear();
        if (msaa) {
            canvas.clear();
            canvas.draw(quads, &texture);
            canvas.display();
            window.draw(sf::Sprite(canvas.getTexture()));
        } else {
            window.draw(quads, &texture);
        }
        window.display();

        if (fixedFrames >= 0 && !first) {
            if (++frames > fixedFrames) return 0;
            continue;
        }
        const double now = Seconds();
        if (first) {
            std::puts("first-frame");
            std::fflush(stdout);
            if (seconds == 0 && fixedFrames < 0) return 0;
            first = false;
            countFrom = now + kWarmUpSeconds;
            continue;
        }
        if (now < countFrom) continue;
        if (frames == 0) countFrom = now;
        if (now - countFrom >= double(seconds)) {
            std::printf("fps %.2f\n", double(frames) / (now - countFrom));
            std::fflush(stdout);
            return 0;
        }
        ++frames;
    }
    return 0;
}
