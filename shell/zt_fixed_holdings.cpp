#include "shell/zt_fixed_holdings.hpp"

#include <algorithm>

#include "QD/qd_project.hpp"
#include "QD/runtime/zt_game.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "shell/zt_memory_limit.hpp"

namespace {

std::int64_t g_fixedBytes = 0;

} // namespace

std::int64_t ZT_LimitHoldingGiB(std::int64_t fixedBytes) {
    // The headroom is a fixed figure, held in fixedBytes already.
    const std::int64_t gib = std::int64_t{1} << 30;
    return std::max<std::int64_t>(1, (fixedBytes + gib - 1) / gib);
}

std::optional<std::string> ZT_FixedHoldingsPastLimit(const QD_PROJECT& project,
                                                     const std::optional<hvn::HardMemoryLimit>& hard) {
    const hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    ZT_ChargePlayerOwn();
    // What the ledger holds, its headroom with it, and the pools the game is about to charge: the
    // same kind of figure as the limit it is compared with.
    const std::int64_t fixed = ledger.held() + ZT_GAME::FixedHoldingBytes(project);
    g_fixedBytes = fixed;
    const std::int64_t limit = ledger.limit();
    if (limit == hvn::MemoryLedger::NoLimit || fixed <= limit) {
        return std::nullopt;
    }
    const std::string told = "The game's fixed holdings (its object pools, screen targets and music buffers, with the "
                             "player's own) take " + hvn::FormatMemorySize(fixed) + ", past the memory limit of " +
                             hvn::FormatMemorySize(limit) + ": it does not start. ";
    const std::int64_t enough = ZT_LimitHoldingGiB(fixed);
    if (hard && fixed > hard->left()) {
        // No HALVERN_MEMORY_LIMIT takes effect past it: the need itself, as measured, is what to
        // give the player.
        return told + "It needs " + hvn::FormatMemorySize(fixed) + ", past " + hard->shown() +
               ", which holds the player: HALVERN_MEMORY_LIMIT cannot raise it";
    }
    return told + "Start the player with HALVERN_MEMORY_LIMIT=" + std::to_string(enough) + "G (or more)";
}

std::int64_t ZT_FixedHoldingsBytes() { return g_fixedBytes; }
