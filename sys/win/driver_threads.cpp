/*
 * Turns the machine's task room and processor count into an optional thread cap, passed to the
 * driver through the environment.
 */
#include "sys/win/driver_threads.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "sys/machine/address_space.hpp"
#include "sys/machine/cgroup_pids.hpp"

namespace hvn::sys::win {

std::optional<int> RasteriserThreads(std::optional<std::int64_t> room, int processors) {
    processors = std::max(processors, 1);
    if (!room || *room >= TasksKeptBesideTheDriver + processors) return std::nullopt;
    // With 8 processors, a room of 20 has already returned above; 15 gives 3, and 12 or less gives
    // 0.
    return static_cast<int>(std::clamp<std::int64_t>(*room - TasksKeptBesideTheDriver, 0, processors));
}

void BoundRasteriserThreads() {
    if (std::getenv("LP_NUM_THREADS")) return;
    // Tests presence, not value, so a bound of 0 is still written.
    if (const std::optional<int> threads = RasteriserThreads(machine::TaskRoom(), machine::UsableProcessors())) {
        ::setenv("LP_NUM_THREADS", std::to_string(*threads).c_str(), 1);
    }
}

} // namespace hvn::sys::win
