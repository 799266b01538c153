// The room kept for holdings that must not be refused: what it lends a holding and takes back
// leaves the ledger's total, and so its peak, where they were; past the room a holding is charged
// whatever the limit.
#include <gtest/gtest.h>

#include "framework/core/base/memory_ledger.hpp"
#include "shell/zt_reserved_room.hpp"

namespace {

TEST(ReservedRoom, LendingAndTakingBackNeverMovesTheTotal) {
    const std::int64_t mib = std::int64_t{1} << 20;
    hvn::MemoryLedger ledger(100 * mib);
    hvn::LedgerCharge other(ledger);
    {
        ZT_RESERVED_ROOM room(ledger);
        room.Reserve(80 * mib);
        ASSERT_TRUE(other.resize(20 * mib)); // the ledger is full
        hvn::LedgerCharge target(ledger);
        for (const std::int64_t bytes : {36 * mib, 72 * mib, 36 * mib, 80 * mib, 0 * mib}) {
            room.Hold(target, bytes);
            EXPECT_EQ(target.bytes(), bytes);
            EXPECT_EQ(ledger.held(), 100 * mib) << bytes;
        }
        EXPECT_EQ(ledger.peak(), 100 * mib);
        room.Hold(target, 90 * mib); // past the room
        EXPECT_EQ(ledger.held(), 110 * mib);
        room.Hold(target, 0);
        EXPECT_EQ(ledger.held(), 100 * mib);
    }
    EXPECT_EQ(ledger.held(), 20 * mib);
}

} // namespace
