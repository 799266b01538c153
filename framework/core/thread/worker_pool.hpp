#pragma once
// Starting a pool of workers: as many as asked where the system gives them, fewer where it
// does not.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "framework/core/thread/worker_thread.hpp"

namespace hvn {

// Starts up to `count` workers (at least one), each running `work` on a stack of
// WorkerThread::DecodeStackBytes. A worker the system will not give makes the pool one fewer;
// when not even the first starts, its ThreadStartError is thrown ("<what> could not start: ...").
std::vector<WorkerThread> StartWorkers(std::size_t count, std::string_view what, const char* name,
                                       const std::function<void()>& work);

} // namespace hvn
