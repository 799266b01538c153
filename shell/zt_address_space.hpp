#pragma once
// The address space a program of the player's needs to start. Under an RLIMIT_AS (ulimit -v)
// below it the graphics driver dies of SIGSEGV in its shader set-up, or an allocation fails in the
// engine's set-up: the start is refused before either is tried, with a line that names the
// program and says why. Each program has its own need: the runner and the demo builder load no
// graphics driver.
#include <cstdint>
#include <optional>
#include <string>

// Which program starts, and how.
enum class ZT_STARTER {
    Player,          // headless (the offscreen driver)
    PlayerInAWindow,
    Runner,          // game_runner: no graphics driver, no window
    DemoBuilder,     // demogame: no need of its own; an allocation it cannot have is its error, said
};

// Measured on the demo, headless on the software renderer: it played from 453 MiB of address
// space on one processor and from 694 MiB on fifteen (signals below 367 and 607 MiB). Each
// processor adds the driver's and the workers' threads, their stacks and allocator arenas.
inline constexpr std::int64_t ZT_START_ADDRESS_SPACE_BYTES = std::int64_t{448} << 20;
inline constexpr std::int64_t ZT_START_ADDRESS_SPACE_PER_PROCESSOR = std::int64_t{18} << 20;

// In a window the graphics driver's set-up (EnumerateAdapters' display, beside the window
// system's) maps more: measured on the demo in a window under Xvfb, where below it the driver
// died of SIGSEGV in that set-up (on ten processors at 660,000 and 668,000 KiB, which the
// headless figure let through), and the demo played above it on 1, 5, 10 and 15 processors.
inline constexpr std::int64_t ZT_START_ADDRESS_SPACE_WINDOW_BYTES = std::int64_t{48} << 20;

// The runner, on the demo: its start reaches the game's own checks (the memory limit and the fixed
// holdings, whose refusals say what the game needs) from 88,000 KiB on 1 and on 15 processors
// alike; below, the code-page tables, a thread's stack or the loader's libraries fail (a wrong
// line, or none). The demo played 600 frames from 274,000 KiB.
inline constexpr std::int64_t ZT_RUNNER_ADDRESS_SPACE_BYTES = std::int64_t{96} << 20;

// What the program needs with `processors` to run its threads on.
std::int64_t ZT_StartAddressSpace(int processors, ZT_STARTER starter = ZT_STARTER::Player);

// The line refusing the start under `allowed` bytes of address space (nothing: no limit); empty
// when it is enough.
std::string ZT_AddressSpaceRefusal(std::optional<std::int64_t> allowed, int processors,
                                   ZT_STARTER starter = ZT_STARTER::Player);

// The same for this process: its RLIMIT_AS and the processors it may run on.
std::string ZT_AddressSpaceRefusal(ZT_STARTER starter);
