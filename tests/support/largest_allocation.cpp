// Under a sanitizer its allocator calls the hooks installed here; otherwise malloc, calloc and
// realloc are replaced by ones that note the request and go on to glibc's (operator new calls
// malloc), or fail it where a FailingAllocations asks. free and the aligned forms stay glibc's,
// which owns every block either way.
#include "tests/support/largest_allocation.hpp"

#include "tests/support/failing_allocations.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<bool> armed{false};
std::atomic<std::size_t> largest{0};
// The most recent requests, for saw().
constexpr std::size_t RecentCount = std::size_t{1} << 16;
std::atomic<std::size_t> recent[RecentCount];
std::atomic<std::size_t> requests{0};

void Note(std::size_t size) noexcept {
    if (!armed.load(std::memory_order_relaxed)) return;
    recent[requests.fetch_add(1, std::memory_order_relaxed) % RecentCount].store(size, std::memory_order_relaxed);
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// sanitizer/allocator_interface.h, which GCC does not ship.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

void OnMalloc(const volatile void*, std::size_t size) { Note(size); }
void OnFree(const volatile void*) {}

} // namespace

namespace hvn::test {

// The sanitizers' allocator cannot be made to fail a request from a hook.
bool FailingAllocations::Possible() { return false; }

FailingAllocations::FailingAllocations(std::size_t) : m_previous(SIZE_MAX) {}

FailingAllocations::~FailingAllocations() = default;

} // namespace hvn::test

namespace {

// The hooks stay for the process once installed (the sanitizers hold a few slots, never freed).
bool InstallHooks() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}

} // namespace

#else

namespace {
// Requests of this many bytes or more fail on this thread (FailingAllocations).
thread_local std::size_t t_failFrom = SIZE_MAX;
} // namespace

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size) noexcept {
    Note(size);
    return size >= t_failFrom ? nullptr : __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    const std::size_t bytes = count != 0 && size > SIZE_MAX / count ? SIZE_MAX : count * size;
    Note(bytes);
    return bytes >= t_failFrom ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept {
    Note(size);
    return size >= t_failFrom ? nullptr : __libc_realloc(block, size);
}
}

namespace {

bool InstallHooks() { return true; }

} // namespace

namespace hvn::test {

bool FailingAllocations::Possible() { return true; }

FailingAllocations::FailingAllocations(std::size_t from) : m_previous(t_failFrom) { t_failFrom = from; }

FailingAllocations::~FailingAllocations() { t_failFrom = m_previous; }

} // namespace hvn::test

#endif

namespace hvn::test {

LargestAllocation::LargestAllocation() {
    // Without the hooks nothing is seen and every check on bytes() would pass unseen.
    if (!InstallHooks()) std::abort();
    largest.store(0);
    requests.store(0);
    armed.store(true);
}

LargestAllocation::~LargestAllocation() { armed.store(false); }

std::size_t LargestAllocation::bytes() const { return largest.load(); }

bool LargestAllocation::saw(std::size_t bytes) const {
    const std::size_t count = std::min(requests.load(), RecentCount);
    for (std::size_t i = 0; i < count; ++i) {
        if (recent[i].load(std::memory_order_relaxed) == bytes) return true;
    }
    return false;
}

} // namespace hvn::test
