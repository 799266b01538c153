// The score store's snapshot of score.bin, refreshed every frame: the frame's comparison when
// nothing that is saved changed, a frame after a change (the tree serialised again), and the
// average frame of a game that changes a saved value every frame.
#include <benchmark/benchmark.h>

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

} // namespace
