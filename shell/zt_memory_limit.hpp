#pragma once
// The player's memory limit: HALVERN_MEMORY_LIMIT when set, else what the machine lets the process
// use (hvn::ChooseMemoryLimit: half of the machine, or all a hard limit leaves), set on the
// process's ledger with the player's own holding charged first.
#include <cstdint>
#include <string>

// What the player holds before any game data: code, libraries, the GL driver, the built-in fonts,
// the toolkit and screen targets at 640 x 480 (the demo's peak without its pictures and sounds).
inline constexpr std::int64_t ZT_PLAYER_BASE_BYTES = std::int64_t{170} << 20;

// What the ledger cannot see beside what it counts (the allocator's own, the graphics driver's
// copies and staging, threads' stacks): at least a tenth of the limit, more when the process's
// resident memory shows more.
inline constexpr std::int64_t ZT_MEMORY_HEADROOM_DIVISOR = 10;
constexpr std::int64_t ZT_MemoryHeadroom(std::int64_t limit) { return limit / ZT_MEMORY_HEADROOM_DIVISOR; }

// Sets the limit and logs it with where it came from; false, with the reason logged as an error
// (and put in `reason` when given), when HALVERN_MEMORY_LIMIT is not a size the player takes.
bool ZT_SetMemoryLimit(std::string* reason = nullptr);
