// The player's frame pacing at 60 frames a second with 4 ms of work a frame (slept, so that only
// the wait's own cost shows): the pacing thread's CPU time a frame when the wait sleeps until
// 1 ms before the frame's end, against giving the time slice back instead (a yield, which returns
// at once on Linux, so the wait spins).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <thread>

#include "shell/zt_frame_pacer.hpp"

namespace {

class YieldingClock final : public ZT_PACE_CLOCK {
public:
    std::int64_t Counter() override { return m_clock.Counter(); }
    std::int64_t Frequency() const override { return m_clock.Frequency(); }
    void Sleep(double) override { std::this_thread::yield(); }

private:
    ZT_STEADY_CLOCK m_clock;
};

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <class Clock>
void PacedFrames(benchmark::State& state) {
    Clock clock;
    ZT_FRAME_PACER pacer(clock, ZT_FRAME_PACER::FrameTimeMs(60));
    pacer.Wait();
    const double cpuStart = ThreadCpuMs();
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        pacer.Wait();
    }
    state.counters["cpu_ms_per_frame"] = (ThreadCpuMs() - cpuStart) / static_cast<double>(state.iterations());
}

void BM_PacerSleeps(benchmark::State& state) { PacedFrames<ZT_STEADY_CLOCK>(state); }
BENCHMARK(BM_PacerSleeps)->Iterations(120)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PacerYields(benchmark::State& state) { PacedFrames<YieldingClock>(state); }
BENCHMARK(BM_PacerYields)->Iterations(120)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
