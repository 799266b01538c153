/*
 * Works out the address space a program needs to start and words the refusal when the limit is
 * lower. NeedOf holds the figures and the name for each starter; both the sum and the message draw
 * on it, so they agree. The last overload supplies this process's own limit and processor count.
 */
#include "shell/zt_address_space.hpp"

#include <algorithm>

#include "framework/core/base/memory_ledger.hpp"
#include "sys/machine/address_space.hpp"

namespace {

struct NEED {
    std::int64_t bytes, perProcessor;
    const char* who;
};

NEED NeedOf(ZT_STARTER starter) {
    switch (starter) {
    // Leaves the switch for the return after it, which also serves a value outside the
    // enumerators.
    case ZT_STARTER::Player: break;
    case ZT_STARTER::PlayerInAWindow:
        return {ZT_START_ADDRESS_SPACE_BYTES + ZT_START_ADDRESS_SPACE_WINDOW_BYTES, ZT_START_ADDRESS_SPACE_PER_PROCESSOR,
                "the player"};
    case ZT_STARTER::Runner: return {ZT_RUNNER_ADDRESS_SPACE_BYTES, 0, "the runner (game_runner)"};
    case ZT_STARTER::DemoBuilder: return {0, 0, "the demo builder"};
    }
    return {ZT_START_ADDRESS_SPACE_BYTES, ZT_START_ADDRESS_SPACE_PER_PROCESSOR, "the player"};
}

} // namespace

std::int64_t ZT_StartAddressSpace(int processors, ZT_STARTER starter) {
    const NEED need = NeedOf(starter);
    // A count of zero or less is taken as one. The headless player on 4 processors needs 448 + 4 *
    // 18 = 520 MiB, and 568 MiB in a window.
    return need.bytes + need.perProcessor * std::max(processors, 1);
}

std::string ZT_AddressSpaceRefusal(std::optional<std::int64_t> allowed, int processors, ZT_STARTER starter) {
    const NEED need = NeedOf(starter);
    const std::int64_t needed = ZT_StartAddressSpace(processors, starter);
    // A limit equal to the need is enough.
    if (!allowed || *allowed >= needed) return {};
    std::string line = "RLIMIT_AS (ulimit -v) allows " + hvn::FormatMemorySize(*allowed) + " of address space; " + need.who +
                       " needs " + hvn::FormatMemorySize(needed) + " to start";
    if (starter == ZT_STARTER::PlayerInAWindow) line += " in a window";
    // The runner's need does not grow with processors, so its line leaves the count out.
    if (need.perProcessor != 0) {
        line += " on " + std::to_string(std::max(processors, 1)) + (processors > 1 ? " processors" : " processor");
    }
    return line + ": it does not start";
}

std::string ZT_AddressSpaceRefusal(ZT_STARTER starter) {
    return ZT_AddressSpaceRefusal(hvn::sys::machine::AddressSpaceLimit(), hvn::sys::machine::UsableProcessors(), starter);
}
