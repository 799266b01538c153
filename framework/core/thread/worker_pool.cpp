#include "framework/core/thread/worker_pool.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "sys/machine/process_memory.hpp"

namespace hvn {

namespace {

// The workers wait here until the pool has started; each says when its start has mapped what it
// maps before its work (its stack, and the allocator's arena its first allocation takes).
struct StartGate {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t ready = 0;
    bool open = false;

    void arrive() {
        // The first allocation makes this thread's arena, if it gets one of its own.
        std::free(std::malloc(1));
        std::unique_lock lock(mutex);
        ++ready;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
    }
    void waitFor(std::size_t started) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ready >= started; });
    }
    void letIn() {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
};

std::int64_t MappedBytes() noexcept { return sys::machine::ReadStatm().size * sys::machine::PageBytes(); }

} // namespace

std::vector<WorkerThread> StartWorkers(std::size_t count, std::string_view what, const char* name,
                                       const std::function<void()>& work, MemoryLedger& ledger) {
    count = std::max<std::size_t>(count, 1);
    const auto gate = std::make_shared<StartGate>();
    std::vector<WorkerThread> workers;
    // Whatever ends the start, the workers started are let in before anything joins them.
    struct LetIn {
        StartGate& gate;
        ~LetIn() { gate.letIn(); }
    } letIn{*gate};
    workers.reserve(count);
    std::int64_t lastCost = 0;
    for (std::size_t w = 0; w < count; ++w) {
        if (w > 0 && ledger.watchesAddressSpace()) {
            ledger.checkResident();
            if (ledger.room() < lastCost) break;
        }
        const std::int64_t before = MappedBytes();
        try {
            workers.emplace_back(what, name, WorkerThread::DecodeStackBytes, [gate, work] {
                gate->arrive();
                work();
            });
        } catch (const ThreadStartError&) {
            if (workers.empty()) throw;
            break; // the ones started do the work
        }
        gate->waitFor(workers.size());
        lastCost = std::max<std::int64_t>(MappedBytes() - before, 0);
    }
    ledger.checkResident();
    return workers;
}

} // namespace hvn
