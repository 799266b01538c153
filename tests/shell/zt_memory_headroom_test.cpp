// The headroom the player's ledger holds beside the resident figure: what may appear between two
// reads of the figure, unseen by any charge, is within it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/core/base/freed_memory.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "shell/zt_memory_limit.hpp"

namespace zt_memory_headroom_test {

constexpr hvn::int64 kMiB = hvn::int64{1} << 20;

// A block just below the allocator's threshold, touched and freed, stays resident in its heap
// with no charge and no read of the figure: the ledger, which held the process's own as the
// player's does, still holds what is resident.
TEST(MemoryHeadroom, ABlockTheAllocatorKeepsAfterAFreeIsWithinTheHeadroom) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep freed blocks apart, and their shadow is resident";
#else
    hvn::KeepFreedMemory();
    hvn::MemoryLedger ledger;
    ledger.watchResident(ZT_MEMORY_HEADROOM_BYTES, &hvn::ResidentBytes);
    ledger.charge(ledger.claimUnseen());
    ASSERT_GE(ledger.held(), hvn::ResidentBytes());
    const hvn::int64 bytes = hvn::KeptBlockBytes - 2 * kMiB;
    auto* block = static_cast<volatile unsigned char*>(std::malloc(static_cast<std::size_t>(bytes)));
    ASSERT_NE(block, nullptr);
    for (hvn::int64 at = 0; at < bytes; at += 4096) block[at] = 1;
    std::free(const_cast<unsigned char*>(block));
    EXPECT_GE(ledger.held(), hvn::ResidentBytes()) << "held " << ledger.held() / kMiB << " MiB";
#endif
}

} // namespace zt_memory_headroom_test
