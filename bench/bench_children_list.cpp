// A parent's children list over one step: emptied, then 10,000 children inserted by priority, as
// the object pass does with the children of one parent. The usual order is one priority (or
// priorities that do not fall); the other is priorities from -5 to 5 in random order.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "QD/qd_llist.hpp"

namespace {

constexpr std::int32_t kChildren = 10000;

enum Order : std::int64_t { OnePriority, RisingPriorities, MixedPriorities };

std::vector<std::int32_t> Priorities(Order order) {
    std::vector<std::int32_t> keys(kChildren);
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> priority(-5, 5);
    for (std::int32_t i = 0; i < kChildren; ++i) {
        keys[static_cast<std::size_t>(i)] = order == OnePriority        ? 0
                                            : order == RisingPriorities ? i * 11 / kChildren - 5
                                                                        : priority(random);
    }
    return keys;
}

void BM_ChildrenListStep(benchmark::State& state) {
    const auto order = static_cast<Order>(state.range(0));
    const std::vector<std::int32_t> keys = Priorities(order);
    QD_LLIST<const void*> list;
    std::int64_t visits = 0;
    for (auto _ : state) {
        list.FreeAll();
        for (const std::int32_t key : keys) {
            visits += list.Insert(&key, key);
        }
        benchmark::DoNotOptimize(list.First());
    }
    const auto inserts = static_cast<double>(state.iterations()) * kChildren;
    state.counters["visits/insert"] = static_cast<double>(visits) / inserts;
    state.counters["ns/insert"] = benchmark::Counter(inserts, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(order == OnePriority ? "one priority" : order == RisingPriorities ? "rising priorities" : "mixed priorities");
}
BENCHMARK(BM_ChildrenListStep)->Arg(OnePriority)->Arg(RisingPriorities)->Arg(MixedPriorities)->Unit(benchmark::kMillisecond);

} // namespace
