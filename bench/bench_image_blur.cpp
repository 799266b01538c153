// A screen capture's box blur (Image::blur) at the player's largest screen and at 1280 x 720:
// small radii on OpenCV's box filter, larger ones on the own pass of the same sums that takes
// O(width + height) memory (framework/media/box_blur.cpp), up to the capture's largest, 32,767.
// peak_rss_growth_mib: how far the process's peak resident memory rose over the blur's first run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "framework/core/base/memory_ledger.hpp"
#include "framework/media/image.hpp"

namespace {

hvn::Image Screen(int width, int height) {
    hvn::Image image(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    hvn::uint32 noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            image[y][x] = hvn::Color(x / 16 % 256, y / 16 % 256, (noise >> 24), 255);
        }
    }
    return image;
}

// VmRSS of /proc/self/status, in bytes.
hvn::int64 ResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    }
    return 0;
}

void BM_Blur(benchmark::State& state) {
    const hvn::Image screen = Screen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const auto radius = static_cast<hvn::int32>(state.range(2));
    hvn::Image image = screen;
    // Writing 5 starts the peak (VmHWM) afresh at what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const hvn::int64 before = ResidentBytes();
    image.blur(radius);
    state.counters["peak_rss_growth_mib"] = double(hvn::PeakResidentBytes() - before) / (1 << 20);
    for (auto _ : state) {
        state.PauseTiming();
        image = screen;
        state.ResumeTiming();
        image.blur(radius);
        benchmark::DoNotOptimize(image.data());
    }
}

} // namespace

BENCHMARK(BM_Blur)
    ->ArgsProduct({{4096}, {2304}, {2, 62, 63, 1000, 32767}})
    ->Args({1280, 720, 2})
    ->Args({1280, 720, 32767})
    ->Unit(benchmark::kMillisecond);
