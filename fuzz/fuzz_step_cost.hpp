#pragma once
// What one step of a fuzz input cost, measured rather than counted: the CPU time its thread spent
// and the memory it took, against fixed ceilings, whatever kind of work it did. The counts of
// fuzz_step_work.hpp catch the costs someone thought of; these catch the ones nobody did.
//
// CPU: a timer on the thread's own CPU clock is armed for the step; when it fires, the step has
// passed its ceiling and the run aborts there, with the stack of the loop it is in. Load on the
// machine does not advance a thread's CPU clock, so only a slower core moves it: the ceiling is
// many times what the seeds' worst step takes (fuzz/README.md gives the measure).
// The sanitizer's own cost of what earlier inputs freed is paid between inputs (BeginInput).
// Memory: every allocation and release, on any thread (decoders' and the mixer's too), is counted
// from the input's start; the allocation that takes the bytes held past the step's start by more
// than its ceiling, or past the game's ceiling, aborts with its stack. Sizes are what was asked,
// not the sanitizers' redzones, so the memory ceilings are the same on every machine.
#include <pthread.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz_cost {

struct Ceilings {
    // A game step under the run-time budget takes a few milliseconds of CPU in the player; in
    // the fuzz build (ASan + UBSan) the seeds' worst, a step that spawns a ship of 8,000 effect
    // grids and a chain of 65,536 joints, took 265 ms on a loaded machine, and steps that the
    // budget stopped at its limit 140 to 185 ms. A loop no budget charges takes seconds.
    std::int64_t stepCpuNs = 1'000'000'000;
    // Each live object adds its update, hits and draw: both pools full (20,000) took up to 1.7 s
    // a step, so 6 s then.
    std::int64_t objectCpuNs = 250'000;
    // Work that is slow by design (a row "slow, stoppable" of docs/player.md) adds this much a
    // unit: a stage's first sort of 65,536 unordered placements is 2.1e9 comparisons, 1.3 ns each
    // in this build at load 4, 2 ns at load 8 (2.9 to 4.3 s of a frame).
    std::int64_t slowUnitCpuNs = 10;
    // What a step may hold beyond what it started with: a step's new objects, pictures and sounds.
    std::int64_t stepBytes = std::int64_t{64} << 20;
    // The player's bound for the whole game.
    std::int64_t gameBytes = std::int64_t{512} << 20;
};

// What the worst step of an input cost, for the report of a measuring run.
struct Worst {
    std::int64_t cpuNs = 0;
    std::int64_t cpuSlowUnits = 0; // the units of slow-by-design work in it
    char cpuStep[96] = {};
    std::int64_t stepBytes = 0;
    char bytesStep[96] = {};
    std::int64_t heldBytes = 0;
};

namespace detail {

inline Ceilings g_ceilings;
inline std::atomic<bool> g_counting{false};
inline std::atomic<std::int64_t> g_held{0};      // bytes held, from the input's start
inline std::atomic<std::int64_t> g_stepBase{0};  // g_held at the step's start
inline std::atomic<std::int64_t> g_stepPeak{0};  // the most g_held was during the step
inline std::atomic<std::int64_t> g_gamePeak{0};
inline std::int64_t g_stepCpuCeiling = 0;
inline std::atomic<std::int64_t> g_stepBytesCeiling{0};
inline char g_step[96] = "the load"; // names the running step in a finding

// Names the step and what passed its ceiling, prints where the step is and aborts.
inline void Fail(const char* what) {
    g_counting = false; // what reporting allocates is not counted
    std::fprintf(stderr, "==step cost== %s: %s\n", g_step, what);
    __sanitizer_print_stack_trace();
    std::abort();
}

inline void FailBytes(const char* measure, std::int64_t value, std::int64_t ceiling) {
    char what[160];
    std::snprintf(what, sizeof what, "%s %lld, over the ceiling of %lld", measure, static_cast<long long>(value),
                  static_cast<long long>(ceiling));
    Fail(what);
}

inline void CountAllocation(const volatile void*, std::size_t size) {
    if (!g_counting.load(std::memory_order_relaxed)) return;
    const std::int64_t held = g_held.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    std::int64_t peak = g_stepPeak.load(std::memory_order_relaxed);
    while (held > peak && !g_stepPeak.compare_exchange_weak(peak, held)) {
    }
    const std::int64_t grown = held - g_stepBase.load(std::memory_order_relaxed);
    if (grown > g_stepBytesCeiling.load(std::memory_order_relaxed)) {
        FailBytes("bytes held beyond what the step began with", grown, g_stepBytesCeiling);
    }
    if (held > g_ceilings.gameBytes) {
        FailBytes("bytes held by the game", held, g_ceilings.gameBytes);
    }
}

inline void CountFree(const volatile void* p) {
    if (g_counting.load(std::memory_order_relaxed) && p != nullptr) {
        g_held -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<void*>(p)));
    }
}

inline std::int64_t ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

inline std::int64_t g_stepCpuStart = 0;
// The live objects now, read when the timer fires (on the step's own thread); null: none.
inline std::int32_t (*g_objects)(const void*) = nullptr;
inline const void* g_objectsContext = nullptr;
// The units of slow-by-design work done so far on the step's thread, and their count at the
// step's start; null: none.
inline std::int64_t (*g_slowWork)() = nullptr;
inline std::int64_t g_slowWorkAtStart = 0;
inline timer_t g_timer{};
inline int g_samples = 0; // stacks printed since the CPU ceiling was reached
// After the first stack, this many more at this interval show where the step spends its time.
inline constexpr int kMoreSamples = 3;
inline constexpr long kSampleNs = 100'000'000;

// The CPU timer's signal: the step ran past its ceiling. Printing here is what libFuzzer's own
// timeout does; the abort after the last sample, or at the step's end, keeps the input.
inline void OnCpuCeiling(int) {
    if (g_samples == 0) {
        // The ceiling grows with the objects the step made live meanwhile.
        const std::int32_t objects = g_objects != nullptr ? g_objects(g_objectsContext) : 0;
        const std::int64_t slow = g_slowWork != nullptr ? g_slowWork() - g_slowWorkAtStart : 0;
        const std::int64_t ceiling =
            g_stepCpuCeiling + g_ceilings.objectCpuNs * objects + g_ceilings.slowUnitCpuNs * slow;
        const std::int64_t spent = ThreadCpuNs() - g_stepCpuStart;
        if (spent < ceiling) {
            itimerspec spec{};
            spec.it_value.tv_sec = static_cast<time_t>((ceiling - spent) / 1'000'000'000);
            spec.it_value.tv_nsec = static_cast<long>((ceiling - spent) % 1'000'000'000);
            timer_settime(g_timer, 0, &spec, nullptr);
            return;
        }
        g_counting = false;
        std::fprintf(stderr,
                     "==step cost== %s: its thread's CPU time reached the ceiling of %lld ms (%lld ms, %lld us for "
                     "each of %d live objects and %lld ns for each of %lld units of slow-by-design work)\n",
                     g_step, static_cast<long long>(ceiling / 1'000'000),
                     static_cast<long long>(g_stepCpuCeiling / 1'000'000),
                     static_cast<long long>(g_ceilings.objectCpuNs / 1000), objects,
                     static_cast<long long>(g_ceilings.slowUnitCpuNs), static_cast<long long>(slow));
    } else {
        std::fprintf(stderr, "==step cost== %lld ms later:\n", static_cast<long long>(g_samples * kSampleNs / 1'000'000));
    }
    __sanitizer_print_stack_trace();
    if (g_samples++ == kMoreSamples) {
        std::abort();
    }
    itimerspec spec{};
    spec.it_value.tv_nsec = kSampleNs;
    timer_settime(g_timer, 0, &spec, nullptr);
}

} // namespace detail

// Measures the steps of one input at a time, on the thread that runs them.
class StepCost {
public:
    explicit StepCost(const Ceilings& ceilings = {}) {
        detail::g_ceilings = ceilings;
        if (__sanitizer_install_malloc_and_free_hooks(&detail::CountAllocation, &detail::CountFree) == 0) {
            std::abort();
        }
        struct sigaction action{};
        action.sa_handler = &detail::OnCpuCeiling;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGXCPU, &action, nullptr) != 0) std::abort();
    }
    StepCost(const StepCost&) = delete;
    StepCost& operator=(const StepCost&) = delete;

    // Before the input's first step: the count starts from nothing held, the CPU timer is made
    // for this thread, and what earlier inputs freed is recycled now, outside the steps. ASan
    // keeps freed memory in its quarantine (64 MB, asan_options.cpp) and recycles the oldest
    // in whichever release finds it full, so a step of the next input paid for what the last one
    // let go at its end: a frame of 22 to 28 ms alone took 1,145 ms in CI, in the recycling (of
    // 256 MB then). A step now pays only for the recycling of what its own input freed.
    void BeginInput() {
        __sanitizer_purge_allocator();
        m_worst = {};
        detail::g_held = 0;
        detail::g_gamePeak = 0;
        if (!m_timerMade) {
            sigevent event{};
            event.sigev_notify = SIGEV_THREAD_ID;
            event.sigev_signo = SIGXCPU;
            event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
            if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &detail::g_timer) != 0) std::abort();
            m_timerMade = true;
        }
        detail::g_counting = true;
    }
    // Where the CPU ceiling finds the number of live objects: objects(context), on the step's
    // thread while it runs; null for none.
    void CountObjectsWith(std::int32_t (*objects)(const void*), const void* context) noexcept {
        detail::g_objects = objects;
        detail::g_objectsContext = context;
    }
    // Where the CPU ceiling finds the units of slow-by-design work done so far on the step's
    // thread; null for none.
    void CountSlowWorkWith(std::int64_t (*work)()) noexcept { detail::g_slowWork = work; }
    // After the input's last step, or a load that threw.
    void EndInput() {
        Arm(0);
        CountObjectsWith(nullptr, nullptr);
        detail::g_counting = false;
        m_worst.heldBytes = detail::g_gamePeak;
    }

    // A step named by `format` begins; `steps` game steps (at least one) share its CPU ceiling.
    __attribute__((format(printf, 3, 4))) void Begin(std::int32_t steps, const char* format, ...) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(detail::g_step, sizeof detail::g_step, format, args);
        va_end(args);
        Start(detail::g_ceilings.stepCpuNs * std::max(1, steps), detail::g_ceilings.stepBytes);
    }
    // The game's load begins: what it holds (the pools' slots, the project's tree and pictures)
    // is held to the game's ceiling alone, its CPU to that of `steps` steps.
    void BeginLoad(std::int32_t steps) {
        std::snprintf(detail::g_step, sizeof detail::g_step, "the load");
        Start(detail::g_ceilings.stepCpuNs * steps, detail::g_ceilings.gameBytes);
    }
    // The step's CPU time in ns.
    std::int64_t End() {
        const std::int64_t cpu = detail::ThreadCpuNs() - m_cpuStart;
        Arm(0);
        if (detail::g_samples > 0) {
            // Past its ceiling and ended before the last sample.
            std::fprintf(stderr, "==step cost== the step ended after %lld ms of CPU\n",
                         static_cast<long long>(cpu / 1'000'000));
            std::abort();
        }
        const std::int64_t peak = detail::g_stepPeak;
        const std::int64_t grown = peak - detail::g_stepBase;
        detail::g_gamePeak = std::max<std::int64_t>(detail::g_gamePeak, peak);
        if (cpu > m_worst.cpuNs) {
            m_worst.cpuNs = cpu;
            m_worst.cpuSlowUnits = detail::g_slowWork != nullptr ? detail::g_slowWork() - detail::g_slowWorkAtStart : 0;
            std::strcpy(m_worst.cpuStep, detail::g_step);
        }
        if (grown > m_worst.stepBytes) {
            m_worst.stepBytes = grown;
            std::strcpy(m_worst.bytesStep, detail::g_step);
        }
        return cpu;
    }
    // The steps so far are left out of WorstStep (the game's peak stays).
    void ForgetWorstStep() noexcept { m_worst = {}; }

    const Worst& WorstStep() const noexcept { return m_worst; }

private:
    void Start(std::int64_t cpuNs, std::int64_t bytes) {
        const std::int64_t held = detail::g_held;
        detail::g_stepBase = held;
        detail::g_stepPeak = held;
        detail::g_stepBytesCeiling = bytes;
        detail::g_stepCpuCeiling = cpuNs;
        detail::g_samples = 0;
        detail::g_slowWorkAtStart = detail::g_slowWork != nullptr ? detail::g_slowWork() : 0;
        m_cpuStart = detail::ThreadCpuNs();
        detail::g_stepCpuStart = m_cpuStart;
        Arm(cpuNs);
    }
    void Arm(std::int64_t ns) {
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        spec.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        timer_settime(detail::g_timer, 0, &spec, nullptr);
    }

    bool m_timerMade = false;
    std::int64_t m_cpuStart = 0;
    Worst m_worst;
};

} // namespace fuzz_cost
