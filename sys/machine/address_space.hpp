#pragma once
// The address space the process may map and the processors it may run on.
#include <cstdint>
#include <optional>

namespace hvn::sys::machine {

// RLIMIT_AS's soft limit (ulimit -v), in bytes; nothing when there is none. The one reader of it:
// the memory limit and the start's check take the same figure.
std::optional<std::int64_t> AddressSpaceLimit() noexcept;

// The processors the process may run on (sched_getaffinity), at least 1.
int UsableProcessors() noexcept;

} // namespace hvn::sys::machine
