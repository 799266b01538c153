#include "framework/core/thread/worker_pool.hpp"

#include <algorithm>

namespace hvn {

std::vector<WorkerThread> StartWorkers(std::size_t count, std::string_view what, const char* name,
                                       const std::function<void()>& work) {
    count = std::max<std::size_t>(count, 1);
    std::vector<WorkerThread> workers;
    workers.reserve(count);
    for (std::size_t w = 0; w < count; ++w) {
        try {
            workers.emplace_back(what, name, WorkerThread::DecodeStackBytes, work);
        } catch (const ThreadStartError&) {
            if (workers.empty()) throw;
            break; // the ones started do the work
        }
    }
    return workers;
}

} // namespace hvn
