// What one read of the limits again costs while the game plays (once a second and at each stage's
// start): the cgroup's limit and use as found at the start, RLIMIT_AS, the mapped and resident
// figures, and the limit chosen from them (ZT_ReadMemoryLimitAgain); beside it the first read,
// which finds the group.
#include <benchmark/benchmark.h>

#include "framework/core/base/memory_ledger.hpp"
#include "shell/zt_memory_limit.hpp"
#include "sys/machine/cgroup_memory.hpp"

namespace {

void BM_FirstRead(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(hvn::ReadMachineMemory());
    }
}
BENCHMARK(BM_FirstRead)->Unit(benchmark::kMicrosecond);

void BM_ReadAgain(benchmark::State& state) {
    if (!ZT_SetMemoryLimit()) {
        state.SkipWithError("the limit could not be set");
        return;
    }
    for (auto _ : state) {
        ZT_ReadMemoryLimitAgain();
        benchmark::DoNotOptimize(hvn::MemoryLedger::Process().limit());
    }
}
BENCHMARK(BM_ReadAgain)->Unit(benchmark::kMicrosecond);

} // namespace
