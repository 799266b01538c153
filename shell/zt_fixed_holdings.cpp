#include "shell/zt_fixed_holdings.hpp"

#include <algorithm>

#include "QD/qd_project.hpp"
#include "QD/runtime/zt_game.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "shell/zt_memory_limit.hpp"

std::int64_t ZT_LimitHoldingGiB(std::int64_t fixedBytes) {
    // The limit L leaves L / divisor of headroom: fixed + L / divisor <= L.
    const std::int64_t gib = std::int64_t{1} << 30;
    const std::int64_t d = ZT_MEMORY_HEADROOM_DIVISOR;
    const std::int64_t least = (fixedBytes * d + d - 2) / (d - 1);
    return std::max<std::int64_t>(1, (least + gib - 1) / gib);
}

std::optional<std::string> ZT_FixedHoldingsPastLimit(const QD_PROJECT& project) {
    const hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    const std::int64_t limit = ledger.limit();
    if (limit == hvn::MemoryLedger::NoLimit) {
        return std::nullopt;
    }
    const std::int64_t fixed = ledger.held() + ZT_GAME::FixedHoldingBytes(project);
    if (fixed <= limit) {
        return std::nullopt;
    }
    const std::int64_t own = fixed - ledger.unseenFloor(); // the headroom comes with the limit
    return "The game's fixed holdings (its object pools, screen targets and music buffers, with the player's own) "
           "take " + hvn::FormatMemorySize(fixed) + ", past the memory limit of " + hvn::FormatMemorySize(limit) +
           ": it does not start. Start the player with HALVERN_MEMORY_LIMIT=" + std::to_string(ZT_LimitHoldingGiB(own)) +
           "G (or more)";
}
