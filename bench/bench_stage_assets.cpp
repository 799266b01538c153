// A stage's asset list at its start and end: the list collected from its placements, the assets
// acquired, polled until ready and finished, then released, as a stage start and a stage end
// take them. The stage places a formation 256 times whose group names 2,563 members (656,128
// references, as a stage of the fuzz target's had 656,046) among 16 or 4,096 characters without
// media, so that what is measured is the walks over the list, not loading.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "QD/qd_group.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_stage.hpp"

namespace {

constexpr std::int32_t kPlacements = 256;
constexpr std::int32_t kMembers = 2563;

struct AssetStage {
    explicit AssetStage(std::int32_t characters) {
        auto* group = QD_MngCast<QD_GROUP>(project.CreateMng(QD_KIND_GROUP));
        stage = QD_MngCast<QD_STAGE>(project.CreateMng(QD_KIND_STAGE));
        std::vector<std::int32_t> guids;
        for (std::int32_t n = 0; n < characters; ++n) {
            guids.push_back(project.CreateMng(QD_KIND_OBJECT)->GUID);
        }
        group->members.resize(kMembers);
        for (std::size_t m = 0; m < group->members.size(); ++m) {
            group->members[m].OBJECTGUID = guids[m % guids.size()];
        }
        for (std::int32_t p = 0; p < kPlacements; ++p) {
            auto place = std::make_unique<QD_STAGE_PLACE>();
            place->MODE = 1;
            place->GROUPGUID.GUID = group->GUID;
            stage->places.push_back(std::move(place));
        }
        project.Link();
    }

    QD_PROJECT project;
    QD_STAGE* stage = nullptr;
};

// The list collected (with what is made of it once it is complete).
void BM_StageCollect(benchmark::State& state) {
    AssetStage assets(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        assets.stage->CollectObjects();
    }
    state.counters["references"] = assets.stage->collected.Count();
}
BENCHMARK(BM_StageCollect)->Arg(16)->Arg(4096)->Unit(benchmark::kMillisecond);

// The collected list's assets taken, polled until ready and finished, then let go.
void BM_StageAssetsTaken(benchmark::State& state) {
    AssetStage assets(static_cast<std::int32_t>(state.range(0)));
    QD_STAGE& stage = *assets.stage;
    stage.CollectObjects();
    for (auto _ : state) {
        stage.Acquire();
        while (!stage.IsReady()) {
        }
        stage.Finish();
        stage.Release();
    }
    state.counters["references"] = stage.collected.Count();
}
BENCHMARK(BM_StageAssetsTaken)->Arg(16)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
