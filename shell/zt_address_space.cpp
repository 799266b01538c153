#include "shell/zt_address_space.hpp"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>

#include "framework/core/base/memory_ledger.hpp"

std::int64_t ZT_StartAddressSpace(int processors) {
    return ZT_START_ADDRESS_SPACE_BYTES + ZT_START_ADDRESS_SPACE_PER_PROCESSOR * std::max(processors, 1);
}

std::string ZT_AddressSpaceRefusal(std::optional<std::int64_t> allowed, int processors) {
    const std::int64_t needed = ZT_StartAddressSpace(processors);
    if (!allowed || *allowed >= needed) return {};
    return "RLIMIT_AS (ulimit -v) allows " + hvn::FormatMemorySize(*allowed) + " of address space; the player needs " +
           hvn::FormatMemorySize(needed) + " to start on " + std::to_string(std::max(processors, 1)) +
           (processors > 1 ? " processors" : " processor") + ": it does not start";
}

std::string ZT_AddressSpaceRefusal() {
    rlimit space{};
    std::optional<std::int64_t> allowed;
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        allowed = static_cast<std::int64_t>(std::min<rlim_t>(space.rlim_cur, rlim_t{1} << 62));
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    const int processors = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
    return ZT_AddressSpaceRefusal(allowed, processors);
}
