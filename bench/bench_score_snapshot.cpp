// The score store's snapshot of score.bin, refreshed every frame: the frame's comparison when
// nothing that is saved changed, a frame after a change (the tree serialised again), and the
// average frame of a game that changes a saved value every frame. Then the save when the options
// window closes: the comparison alone when nothing changed, and the write after a change.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "QD/qd_project.hpp"
#include "shell/zt_score.hpp"

namespace {

struct Store {
    QD_PROJECT project;
    ZT_PLAYER_SETTINGS settings;
    ZT_GLOBAL_FLAGS flags{};
    ZT_SCORE score{project, settings, flags};
    Store() { score.RefreshSnapshot(); }
};

void BM_SnapshotUnchanged(benchmark::State& state) {
    Store store;
    for (auto _ : state) {
        store.score.RefreshSnapshot();
    }
}
BENCHMARK(BM_SnapshotUnchanged);

// A frame after a change, once the last snapshot is old enough to be replaced at once.
void BM_SnapshotAfterAChange(benchmark::State& state) {
    Store store;
    std::int32_t value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::int32_t frame = 0; frame < ZT_SCORE::kSnapshotFrames; ++frame) store.score.RefreshSnapshot();
        store.settings.Custom[0] = ++value;
        state.ResumeTiming();
        store.score.RefreshSnapshot();
    }
}
BENCHMARK(BM_SnapshotAfterAChange);

// A game that changes a saved value every frame: the average frame.
void BM_SnapshotChangedEveryFrame(benchmark::State& state) {
    Store store;
    std::int32_t value = 0;
    for (auto _ : state) {
        store.settings.Custom[0] = ++value;
        store.score.RefreshSnapshot();
    }
}
BENCHMARK(BM_SnapshotChangedEveryFrame);

// A store over a save folder of its own in the temporary folder, its file read.
struct SavedStore : Store {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_score_save_" + std::to_string(::getpid()));
    SavedStore() {
        project.trustedSaveFolder = folder.string();
        score.DebugLoad();
    }
    ~SavedStore() { std::filesystem::remove_all(folder); }
};

void BM_CloseSaveUnchanged(benchmark::State& state) {
    SavedStore store;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.score.SaveChanges());
    }
}
BENCHMARK(BM_CloseSaveUnchanged);

// The file written and flushed to disk: the disk's time as much as the player's.
void BM_CloseSaveAfterAChange(benchmark::State& state) {
    SavedStore store;
    std::int32_t value = 0;
    for (auto _ : state) {
        store.settings.VolSe = ++value % 101;
        if (!store.score.SaveChanges()) {
            state.SkipWithError("score.bin was not saved");
            break;
        }
    }
}
BENCHMARK(BM_CloseSaveAfterAChange)->Unit(benchmark::kMillisecond);

} // namespace
