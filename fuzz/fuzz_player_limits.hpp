// The player's limits around the decoding of one fuzz input: it runs on a thread with the stack
// the player's threads have, and every allocation made while it runs, on any thread (the decoding
// libraries' too, which libFuzzer's coverage does not see), is counted, so that the one that takes
// the bytes held past the bound ends the run there, with its stack, instead of the machine's memory.
#pragma once
#include <pthread.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace fuzz_player {

// The stack of the player's threads: glibc's default under the usual 8 MB limit (none of them asks
// for a size of its own).
inline constexpr std::size_t kPlayerStackBytes = std::size_t{8} << 20;

inline std::atomic<std::int64_t> g_held{0};
inline std::atomic<std::int64_t> g_bound{-1}; // negative: not counting

inline void CountAllocation(const volatile void*, std::size_t size) {
    const std::int64_t bound = g_bound.load(std::memory_order_relaxed);
    if (bound < 0) return;
    const std::int64_t held = g_held.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    if (held > bound) {
        g_bound = -1; // what reporting allocates is not counted
        std::fprintf(stderr, "==fuzz== an allocation of %zu bytes holds %lld bytes, past the input's bound of %lld\n",
                     size, static_cast<long long>(held), static_cast<long long>(bound));
        __sanitizer_print_stack_trace();
        std::abort();
    }
}

inline void CountFree(const volatile void* p) {
    if (g_bound.load(std::memory_order_relaxed) >= 0 && p != nullptr) {
        g_held -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<void*>(p)));
    }
}

// Runs work() on a thread of the player's stack, counting what is held meanwhile against `bound`
// bytes. Threads that work() starts must end within it.
template <class Work>
void WithPlayerLimits(std::size_t bound, Work&& work) {
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &CountFree) != 0;
    if (!hooked) std::abort();
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kPlayerStackBytes);
    pthread_t thread;
    const auto run = [](void* w) -> void* {
        (*static_cast<std::remove_reference_t<Work>*>(w))();
        return nullptr;
    };
    g_held = 0;
    g_bound = static_cast<std::int64_t>(bound);
    if (pthread_create(&thread, &attributes, run, &work) != 0) std::abort();
    pthread_join(thread, nullptr);
    g_bound = -1;
    pthread_attr_destroy(&attributes);
}

} // namespace fuzz_player
