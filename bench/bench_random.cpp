// 64-bit draws from the framework's SFMT19937 against the standard 64-bit Mersenne Twister.
#include <benchmark/benchmark.h>

#include <random>

#include "framework/core/base/sfmt19937.hpp"

namespace {

void BM_SFMT19937(benchmark::State& state) {
    hvn::SFMT19937& engine = hvn::GetThreadRandomEngine();
    for (auto _ : state) benchmark::DoNotOptimize(engine());
}
BENCHMARK(BM_SFMT19937);

void BM_StdMt19937_64(benchmark::State& state) {
    std::mt19937_64 engine(1234);
    for (auto _ : state) benchmark::DoNotOptimize(engine());
}
BENCHMARK(BM_StdMt19937_64);

} // namespace

BENCHMARK_MAIN();
