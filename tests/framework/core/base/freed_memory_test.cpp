// What the allocator keeps after a free, as the player sets it at its start: every thread
// allocates from one arena, and the free pages go back to the kernel when asked. Each runs in a
// fresh process, whose allocator no thread has used before the settings.
#include "framework/core/base/freed_memory.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <latch>
#include <thread>
#include <vector>

#include "framework/core/base/memory_ledger.hpp"
#include "tests/support/freed_pages.hpp"
#include "tests/support/fresh_process.hpp"

namespace {

// Used only where no sanitizer's allocator runs.
[[maybe_unused]] bool InFreshProcess(const char* purpose) {
    if (!hvn::test::RerunPurpose().empty()) return true;
    const int status = hvn::test::RerunThisTest(purpose);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return false;
}

// Eight threads allocate while each holds what it took: with an arena a thread (glibc's own
// setting) each would have its own, which keeps what the thread freed out of the others' reach.
TEST(FreedMemory, EveryThreadAllocatesFromOneArena) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator has arenas of its own";
#else
    if (!InFreshProcess("allocator settings from the start")) return;
    hvn::KeepFreedMemory();
    constexpr int kThreads = 8;
    std::latch allocated(kThreads);
    std::latch counted(1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            void* block = std::malloc(64 << 10);
            allocated.count_down();
            counted.wait();
            std::free(block);
        });
    }
    allocated.wait();
    EXPECT_EQ(hvn::test::AllocatorArenas(), 1);
    counted.count_down();
    for (std::thread& thread : threads) thread.join();
#endif
}

// 48 MiB freed in blocks below the size mapped apart, the heap's top held: kept resident until
// they are given back.
TEST(FreedMemory, FreedPagesGoBackWhenAsked) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in its quarantine";
#else
    if (!InFreshProcess("allocator settings from the start")) return;
    hvn::KeepFreedMemory();
    void* held = hvn::test::KeptFreedBlocks(std::size_t{48} << 20);
    const hvn::int64 kept = hvn::ResidentBytes();
    hvn::GiveBackFreedMemory();
    EXPECT_LT(hvn::ResidentBytes(), kept - (hvn::int64{32} << 20));
    std::free(held);
#endif
}

} // namespace
