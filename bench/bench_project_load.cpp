// A whole project load: the demo game's project data, the same with its characters stating lists
// at their most, and a root of many small managers (each found by name among the root's children).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstring>
#include <vector>

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"
#include "tests/support/many_records_demo.hpp"
#include "tools/demogame/demo_game.hpp"

namespace {

// A parsed tree over its own aligned image.
struct Tree {
    std::vector<std::uint32_t> image;
    QD_NODE root{QD_NODE::NoBuffer{}};

    explicit Tree(const std::vector<std::uint8_t>& bytes) : image((bytes.size() + 3) / 4) {
        std::memcpy(image.data(), bytes.data(), bytes.size());
        root.Parse(image.data(), bytes.size());
    }
};

std::vector<std::uint8_t> ImageOf(const QD_NODE& root) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(bytes.data());
    return bytes;
}

const Tree& DemoProject() {
    static const Tree tree = [] {
        for (auto& [name, bytes] : demogame::BuildDemoEntries({})) {
            if (name == demogame::kProjectEntryName) {
                return Tree(bytes);
            }
        }
        return Tree(ImageOf(QD_NODE()));
    }();
    return tree;
}

// page_faults: a load's first touches of memory, each costly in a virtual machine.
void LoadEach(benchmark::State& state, const Tree& tree) {
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        QD_PROJECT project;
        project.runtimeMode = true;
        project.Load(tree.root);
        benchmark::DoNotOptimize(project.managers.Count());
    }
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    state.counters["image_bytes"] = static_cast<double>(tree.root.GetSize());
    state.counters["page_faults"] = benchmark::Counter(static_cast<double>(after.ru_minflt - before.ru_minflt),
                                                       benchmark::Counter::kAvgIterations);
}

void BM_ProjectLoadDemo(benchmark::State& state) { LoadEach(state, DemoProject()); }

// n sound managers with their base keys. Up to 8000 the load budget pays for them all; 32000
// from a 1 MB tree is past it, and the managers beyond it are not made.
void BM_ProjectLoadManyManagers(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    QD_NODE root;
    root.WriteInt("MNGNUM_02", n);
    for (std::int32_t i = 0; i < n; ++i) {
        QD_NODE* child = root.CreateChild(QD_KeyName("MNG_02_%04d", i));
        child->WriteInt("MNGID", 2);
        child->WriteInt("GUID", i + 1);
    }
    const Tree tree(ImageOf(root));
    LoadEach(state, tree);
}

// The demo's project with 12 of its characters stating 65,536 physics shapes (or effect settings)
// each, their children absent: what a valid 87 KB project can ask, which the fuzz target's time
// limit must stay above. The shapes are made on zeroed pages that nothing touches until a body
// reads them: a few hundred page_faults a load, where writing their 66 MB took 16,000.
void LoadManyRecords(benchmark::State& state, const char* countKey) {
    QD_NODE root;
    root.Parse(DemoProject().image.data(), DemoProject().root.GetSize());
    const std::int32_t stated = hvn::test::StateManyRecords(root, countKey);
    const Tree tree(ImageOf(root));
    LoadEach(state, tree);
    state.counters["characters"] = stated;
}

void BM_ProjectLoadManyShapes(benchmark::State& state) { LoadManyRecords(state, "B2_SHAPENUM"); }
void BM_ProjectLoadManyEffects(benchmark::State& state) { LoadManyRecords(state, "EFFECTNUM"); }

} // namespace

BENCHMARK(BM_ProjectLoadManyShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectLoadManyEffects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectLoadDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProjectLoadManyManagers)->Arg(1000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
