#pragma once
// The player's memory limit: HALVERN_MEMORY_LIMIT when set, else what the machine lets the process
// use (hvn::ChooseMemoryLimit: half of the machine, or all a hard limit leaves), set on the
// process's ledger with the player's own memory, as measured, charged first.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/core/base/memory_ledger.hpp"

// What the ledger cannot see between two reads of the resident figure: memory the allocator
// keeps in its heap after a free (blocks below its 32 MiB threshold), the graphics driver's
// staging, threads' stacks. Held from the start, more when the resident figure shows more. A
// fixed figure: none of these grows with the limit.
inline constexpr std::int64_t ZT_MEMORY_HEADROOM_BYTES = std::int64_t{32} << 20;

// What the player's engine, window and graphics driver hold beyond a process without them, as
// measured on the software driver the tests run on (the player's resident figure less the headless
// runner's at the same point of the demo's start: 144 and 22 MiB). A process that makes no engine
// (the runner) charges it beside its own, in place of them, so that it refuses what the player
// refuses.
inline constexpr std::int64_t ZT_ENGINE_STAND_IN_BYTES = std::int64_t{120} << 20;

// Sets the limit and logs it with where it came from, and charges what the process holds now
// (code, libraries, the graphics driver, the engine's fonts: the resident figure, with
// ZT_ENGINE_STAND_IN_BYTES where no engine runs); false, with the
// reason logged as an error (and put in `reason` when given), when HALVERN_MEMORY_LIMIT is not a
// size the player takes.
bool ZT_SetMemoryLimit(std::string* reason = nullptr);

// Charges what the player's own memory has grown by since: what the resident figure shows past
// every charge (the device, the toolkit's face and what the start made of them), once the
// game's fixed holdings are made and before its pictures and sounds. Returns what the player's
// own now holds in the ledger.
std::int64_t ZT_ChargePlayerOwn();

// The lowest limit the kernel holds the process to (its cgroups', what RLIMIT_AS leaves), as the
// last ZT_SetMemoryLimit read it; nothing without one. No HALVERN_MEMORY_LIMIT raises the limit
// past it.
std::optional<hvn::HardMemoryLimit> ZT_HardMemoryLimit();
