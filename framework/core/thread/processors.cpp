#include "framework/core/thread/processors.hpp"

#include <sched.h>

#include <algorithm>
#include <memory>

namespace hvn {

int UsableProcessors() noexcept {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(CPU_COUNT(&set), 1);
    // More processors than a cpu_set_t holds: the mask is read at its size.
    for (int count = 2 * CPU_SETSIZE; count <= (1 << 20); count *= 2) {
        const std::size_t bytes = CPU_ALLOC_SIZE(count);
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> wide(CPU_ALLOC(count), [](cpu_set_t* s) { CPU_FREE(s); });
        if (!wide) return 1;
        CPU_ZERO_S(bytes, wide.get());
        if (sched_getaffinity(0, bytes, wide.get()) == 0) return std::max(CPU_COUNT_S(bytes, wide.get()), 1);
    }
    return 1;
}

} // namespace hvn
