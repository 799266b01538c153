/*
 * Asks the kernel for the process's address-space limit and processor affinity, afresh on each
 * call.
 */
#include "sys/machine/address_space.hpp"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>

namespace hvn::sys::machine {

std::optional<std::int64_t> AddressSpaceLimit() noexcept {
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return std::nullopt;
    // Capped at 2^62 so that the unsigned limit fits the signed result.
    return static_cast<std::int64_t>(std::min<rlim_t>(space.rlim_cur, rlim_t{1} << 62));
}

int UsableProcessors() noexcept {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? std::max(CPU_COUNT(&set), 1) : 1;
}

} // namespace hvn::sys::machine
