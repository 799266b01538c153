// A stage's pictures made at its start: 26 noisy PNGs (20 of 1024 x 1024, 6 of 2048 x 2048; the
// noise leaves PNG a ratio of 3 to 4) in the banks of 4 sprite sheets, read from a mounted archive
// and finished with textures made (headless GL on the offscreen driver).
//   BM_StagePictures/0: each sheet finished in its turn, every picture decoded on the calling
//                       thread (how a stage finished before its pictures were decoded ahead).
//   BM_StagePictures/1: as QD_FinishAll over the list, which decodes the pixels side by side first,
//                       then makes the textures in turn.
// Wall time. Counters: cpu_s, the process's CPU time (the workers' too); ahead_s, the decode side
// by side (QD_IMAGE_STORE::AHEAD, as QD_FinishAll makes it); turn_s, the sheets' Finish after it
// (the textures made, and all of it without the decode ahead). The acquire and the archive's reads
// are outside the timing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "QD/qd_archive.hpp"
#include "QD/qd_archive_writer.hpp"
#include "QD/qd_collect.hpp"
#include "QD/qd_loader.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_texture.hpp"
#include "bench/headless_graphics.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "framework/media/image_format_png.hpp"

namespace {

using namespace hvn;

constexpr int kSmall = 20;
constexpr int kLarge = 6;

// A gradient with 2 random bits in each colour channel: about 3.4 : 1 as PNG.
std::vector<std::uint8_t> NoisyPng(int side, std::uint32_t seed) {
    Image image(static_cast<std::size_t>(side), static_cast<std::size_t>(side));
    std::uint32_t noise = seed;
    const auto next = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return noise >> 30;
    };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            image[y][x] = Color(static_cast<uint8>(x / 8 + next()), static_cast<uint8>(y / 8 + next()),
                                static_cast<uint8>((x + y) / 16 + next()), 255);
        }
    }
    MemoryWriter writer;
    ImageFormat_PNG().encode(image, writer);
    const ByteArray array = writer.takeByteArray();
    const auto* data = reinterpret_cast<const std::uint8_t*>(array.data());
    return {data, data + array.size()};
}

struct Stage {
    std::string archive = "/tmp/bench_picture_decodes_" + std::to_string(::getpid()) + ".dat";
    std::unique_ptr<HalvernEngine> engine;
    std::vector<std::unique_ptr<QD_SPRITE>> sheets;
    QD_ASSET_LIST list;
    double ratio = 0; // pixels over file bytes

    Stage() : engine(std::make_unique<HalvernEngine>(bench::GraphicsFactories())) {
        engine->getImageFormat()->init();
        engine->getGraphics()->init();
        QD_ARCHIVE_WRITER writer;
        double pixels = 0;
        double files = 0;
        for (int i = 0; i < kSmall + kLarge; ++i) {
            const int side = i < kSmall ? 1024 : 2048;
            const std::vector<std::uint8_t> png = NoisyPng(side, static_cast<std::uint32_t>(i + 1));
            writer.Add("img/p" + std::to_string(i) + ".png", png);
            pixels += 4.0 * side * side;
            files += static_cast<double>(png.size());
        }
        ratio = pixels / files;
        writer.Write(archive);
        QD_ARCHIVE::Mount(archive.c_str());
        QD_LOADER::Start();
        for (int i = 0; i < kSmall + kLarge; ++i) {
            if (i % QD_SPRITE::kBankCount == 0) {
                sheets.push_back(std::make_unique<QD_SPRITE>());
                list.push_back(sheets.back().get());
            }
            sheets.back()->Bank(i % QD_SPRITE::kBankCount).IMAGENAME = "img/p" + std::to_string(i) + ".png";
        }
    }
    ~Stage() {
        sheets.clear();
        QD_LOADER::Stop();
        QD_ARCHIVE::Unmount(archive.c_str());
        std::remove(archive.c_str());
    }

    void Acquire() {
        QD_AcquireAll(list);
        while (!QD_AllReady(list)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
};

Stage& TheStage() {
    static Stage stage;
    return stage;
}

void BM_StagePictures(benchmark::State& state) {
    Stage& stage = TheStage();
    const bool ahead = state.range(0) != 0;
    double cpu = 0;
    double aheadSeconds = 0;
    double turnSeconds = 0;
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); };
    for (auto _ : state) {
        state.PauseTiming();
        stage.Acquire();
        const double cpuStart = bench::ProcessCpuSeconds();
        state.ResumeTiming();
        {
            // What QD_FinishAll does, timed in its two parts.
            const Clock::time_point start = Clock::now();
            QD_PICTURE_LIST pictures;
            std::unique_ptr<QD_IMAGE_STORE::AHEAD> decoding;
            if (ahead) {
                for (const auto& sheet : stage.sheets) sheet->CollectPictures(pictures);
                decoding = std::make_unique<QD_IMAGE_STORE::AHEAD>(pictures);
            }
            aheadSeconds += since(start);
            const Clock::time_point turn = Clock::now();
            for (const auto& sheet : stage.sheets) sheet->Finish();
            turnSeconds += since(turn);
        }
        state.PauseTiming();
        cpu += bench::ProcessCpuSeconds() - cpuStart;
        for (const auto& sheet : stage.sheets) {
            if (!sheet->Bank(0).IsDecoded()) state.SkipWithError("a picture was not made");
        }
        QD_ReleaseAll(stage.list);
        state.ResumeTiming();
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["ahead_s"] = benchmark::Counter(aheadSeconds, benchmark::Counter::kAvgIterations);
    state.counters["turn_s"] = benchmark::Counter(turnSeconds, benchmark::Counter::kAvgIterations);
    state.counters["png_ratio"] = stage.ratio;
    state.counters["threads"] = std::thread::hardware_concurrency();
}
BENCHMARK(BM_StagePictures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
