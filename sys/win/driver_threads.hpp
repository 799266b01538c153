#pragma once
// The software rasteriser's threads (Mesa's llvmpipe: LP_NUM_THREADS) within the room the process
// has for tasks (its pids cgroups, RLIMIT_NPROC) and the processors it may run on. llvmpipe starts
// its threads when the driver loads and, where fewer start than it asked for, waits for the rest
// at the first draw for ever.
#include <cstdint>
#include <optional>

namespace hvn::sys::win {

// The threads the player still starts once the driver has loaded (the application thread, the
// audio's, the decode pools' first workers, the music's, a box's) and keeps room for.
inline constexpr std::int64_t TasksKeptBesideTheDriver = 12;

// The rasteriser's thread count for `room` tasks left (none: no bound) and `processors`: its own
// choice (none) where the room holds one thread a processor beside what the player keeps, else what
// the room leaves, 0 (drawing on the calling thread) where it leaves nothing.
std::optional<int> RasteriserThreads(std::optional<std::int64_t> room, int processors);

// Sets LP_NUM_THREADS so, unless the user set it. Before the graphics driver loads.
void BoundRasteriserThreads();

} // namespace hvn::sys::win
