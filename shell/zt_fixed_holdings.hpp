#pragma once
// A game's fixed holdings: what it holds whatever its pictures and sounds (the player's own, the
// object pools, the screen targets, the music buffers, the toolkit's face), all charged or
// reserved before those load. A game whose fixed holdings alone pass the memory limit does not
// start: it is told so, with the limit that would hold them.
#include <cstdint>
#include <optional>
#include <string>

#include "shell/zt_memory_limit.hpp"

class QD_PROJECT;

// The smallest limit in whole GiB (as HALVERN_MEMORY_LIMIT takes it, "2G") that holds `fixedBytes`
// of the ledger's, the headroom in them.
std::int64_t ZT_LimitHoldingGiB(std::int64_t fixedBytes);

// The error line for a game whose fixed holdings (what the process's ledger holds now, the
// player's own memory measured first (ZT_ChargePlayerOwn) and the headroom with it, and the
// object pools ZT_GAME charges as it is made) pass the ledger's limit; nothing when they fit,
// exactly at the limit too. Past `hard`, the limit the kernel holds the process to, the line
// names it rather than a HALVERN_MEMORY_LIMIT that cannot take effect.
std::optional<std::string> ZT_FixedHoldingsPastLimit(const QD_PROJECT& project,
                                                     const std::optional<hvn::HardMemoryLimit>& hard = ZT_HardMemoryLimit());

// The fixed holdings the last ZT_FixedHoldingsPastLimit counted (0 before): what the game holds
// before any picture or sound, for the memory notice's count of the whole game.
std::int64_t ZT_FixedHoldingsBytes();
