#pragma once
// Starting a pool of workers: as many as asked where the system gives them and the address space
// holds them, fewer where not.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/thread/worker_thread.hpp"

namespace hvn {

// Starts up to `count` workers (at least one), each running `work` on a stack of
// WorkerThread::DecodeStackBytes once the whole pool has started, so that what the starts map
// (stacks, the allocator's arenas) is in `ledger` before any worker charges it. A worker the
// system will not give makes the pool one fewer; when not even the first starts, its
// ThreadStartError is thrown ("<what> could not start: ..."). Where the ledger counts the address
// space (MemoryLedger::watchAddressSpace), a worker past the first starts only while the room
// left holds what the one before it mapped, as measured.
std::vector<WorkerThread> StartWorkers(std::size_t count, std::string_view what, const char* name,
                                       const std::function<void()>& work,
                                       MemoryLedger& ledger = MemoryLedger::Process());

} // namespace hvn
