#include "shell/zt_address_space.hpp"

#include <algorithm>

#include "framework/core/base/memory_ledger.hpp"
#include "sys/machine/address_space.hpp"

std::int64_t ZT_StartAddressSpace(int processors, bool window) {
    return ZT_START_ADDRESS_SPACE_BYTES + ZT_START_ADDRESS_SPACE_PER_PROCESSOR * std::max(processors, 1) +
           (window ? ZT_START_ADDRESS_SPACE_WINDOW_BYTES : 0);
}

std::string ZT_AddressSpaceRefusal(std::optional<std::int64_t> allowed, int processors, bool window) {
    const std::int64_t needed = ZT_StartAddressSpace(processors, window);
    if (!allowed || *allowed >= needed) return {};
    return "RLIMIT_AS (ulimit -v) allows " + hvn::FormatMemorySize(*allowed) + " of address space; the player needs " +
           hvn::FormatMemorySize(needed) + " to start" + (window ? " in a window" : "") + " on " +
           std::to_string(std::max(processors, 1)) + (processors > 1 ? " processors" : " processor") +
           ": it does not start";
}

std::string ZT_AddressSpaceRefusal(bool window) {
    return ZT_AddressSpaceRefusal(hvn::sys::machine::AddressSpaceLimit(), hvn::sys::machine::UsableProcessors(), window);
}
