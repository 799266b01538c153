#pragma once
// Times a benchmark's steady frames: warm-up frames first (the arrays reach their size), then the
// CPU time of the calling thread and its heap allocations over the measured frames, reported as
// ns per item and allocations per frame.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "bench/counting_new.hpp"
#include "bench/headless_graphics.hpp"

namespace bench {

template <class Frame>
void MeasureSteadyFrames(benchmark::State& state, Frame&& frame, std::size_t itemsPerFrame) {
    for (int i = 0; i < 3; ++i) frame();
    double cpu = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = Allocations();
        const double start = ThreadCpuSeconds();
        frame();
        cpu += ThreadCpuSeconds() - start;
        allocations += Allocations() - before;
    }
    const double frames = double(state.iterations());
    state.counters["ns_per_sprite"] = cpu / frames / double(itemsPerFrame) * 1e9;
    state.counters["allocs_per_frame"] = double(allocations) / frames;
}

}  // namespace bench
