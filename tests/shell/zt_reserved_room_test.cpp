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

// A holding that may be refused takes the room first; what passes it is asked of the ledger, and
// a refusal leaves the holding, the room and the total as they were.
TEST(ReservedRoom, PastTheRoomARefusableHoldingIsAskedOfTheLedger) {
    const std::int64_t mib = std::int64_t{1} << 20;
    hvn::MemoryLedger ledger(100 * mib);
    hvn::LedgerCharge other(ledger);
    ZT_RESERVED_ROOM room(ledger);
    room.Reserve(80 * mib);
    ASSERT_TRUE(other.resize(10 * mib)); // 10 MiB left beside the room
    hvn::LedgerCharge target(ledger);
    ASSERT_TRUE(room.TryHold(target, 72 * mib));
    EXPECT_EQ(ledger.held(), 90 * mib) << "within the room";
    ASSERT_TRUE(room.TryHold(target, 90 * mib));
    EXPECT_EQ(ledger.held(), 100 * mib) << "10 MiB past the room, what the ledger had";
    ASSERT_TRUE(room.TryHold(target, 36 * mib));
    EXPECT_EQ(ledger.held(), 90 * mib);
    EXPECT_FALSE(room.TryHold(target, 91 * mib));
    EXPECT_EQ(target.bytes(), 36 * mib);
    EXPECT_EQ(room.Lent(), 36 * mib);
    EXPECT_EQ(ledger.held(), 90 * mib) << "nothing moved";
    EXPECT_EQ(ledger.refusals(), 1);
    EXPECT_EQ(ledger.peak(), 100 * mib);
    ASSERT_TRUE(room.TryHold(target, 90 * mib));
    EXPECT_EQ(ledger.held(), 100 * mib);
    room.Hold(target, 0);
    EXPECT_EQ(ledger.held(), 90 * mib);
}

} // namespace
