// The memory ledger: refusals at the limit whoever asks, charges given back, sizes parsed, the
// resident figure and the address space held beside the charges.
#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/base/memory_ledger.hpp"

namespace hvn {
namespace {

TEST(MemoryLedger, RefusesOnlyWhatWouldPassTheTotal) {
    MemoryLedger ledger(100);
    ledger.charge(30); // a holding that cannot be refused
    EXPECT_TRUE(ledger.tryCharge(70));
    EXPECT_FALSE(ledger.tryCharge(1));
    EXPECT_EQ(ledger.held(), 100);
    EXPECT_EQ(ledger.refusals(), 1);
    EXPECT_EQ(ledger.refusedBytes(), 1);
    ledger.release(50);
    // Any holder may take what another gave back.
    EXPECT_TRUE(ledger.tryCharge(50));
    EXPECT_EQ(ledger.room(), 0);
    ledger.charge(10); // past the limit: the room is none, not negative
    EXPECT_EQ(ledger.room(), 0);
    EXPECT_FALSE(ledger.tryCharge(1));
    EXPECT_EQ(ledger.peak(), 110);
    // A stretch's own peak: from what is held when it starts.
    ledger.release(80);
    ledger.restartPeak();
    EXPECT_EQ(ledger.peak(), 30);
    ledger.charge(5);
    ledger.release(5);
    EXPECT_EQ(ledger.peak(), 35);
}

TEST(MemoryLedger, ChargesGoBackWhenTheirHolderGoes) {
    MemoryLedger ledger(100);
    {
        LedgerCharge a = LedgerCharge::Try(60, ledger);
        EXPECT_TRUE(a.ok());
        LedgerCharge refused = LedgerCharge::Try(60, ledger);
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.bytes(), 0);
        EXPECT_FALSE(a.resize(101));
        EXPECT_EQ(a.bytes(), 60);
        EXPECT_TRUE(a.resize(20));
        EXPECT_EQ(ledger.held(), 20);
        LedgerCharge moved = std::move(a);
        EXPECT_EQ(a.bytes(), 0);
        EXPECT_EQ(ledger.held(), 20);
        moved.force(150);
        EXPECT_EQ(ledger.held(), 150);
    }
    EXPECT_EQ(ledger.held(), 0);
}

TEST(MemoryLedger, ThreadsNeverTakeItPastTheLimit) {
    MemoryLedger ledger(1000);
    std::vector<std::thread> threads;
    std::atomic<int> granted{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                if (ledger.tryCharge(7)) {
                    granted.fetch_add(1);
                    if (i % 2 == 0) {
                        ledger.release(7);
                        granted.fetch_sub(1);
                    }
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_LE(ledger.peak(), 1000);
    EXPECT_EQ(ledger.held(), granted.load() * 7);
}

TEST(MemoryLedger, ParsesSizes) {
    const struct {
        const char* text;
        std::optional<int64> bytes;
    } cases[] = {
        {"512M", int64{512} << 20}, {"2G", int64{2} << 30},  {"2g", int64{2} << 30},   {"1536K", int64{1536} << 10},
        {"1T", int64{1} << 40},     {"4GiB", int64{4} << 30}, {"64MB", int64{64} << 20}, {"1048576", 1048576},
        {"", std::nullopt},         {"0", std::nullopt},      {"0M", std::nullopt},      {"-1G", std::nullopt},
        {"2X", std::nullopt},       {"2 G", std::nullopt},    {"G", std::nullopt},       {"2GB!", std::nullopt},
        {"9223372036854775807T", std::nullopt}, {"99999999999999999999", std::nullopt}, {"8388608T", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseMemorySize(c.text), c.bytes) << '"' << c.text << '"';
    }
}

// A refusal's message names what can raise the limit: the variable, unless a limit of the
// kernel's is what holds it.
TEST(MemoryLedger, ARefusalNamesTheVariableOnlyWhereItCanRaiseTheLimit) {
    MemoryLedger& ledger = MemoryLedger::Process();
    const int64 before = ledger.limit();
    const bool beforeHard = ledger.limitIsHard();
    ledger.setLimit(int64{512} << 20);
    EXPECT_EQ(PastTheMemoryLimit(), "past its limit of 512 MiB (HALVERN_MEMORY_LIMIT sets it)");
    ledger.setLimit(int64{397} << 20, true);
    EXPECT_EQ(PastTheMemoryLimit(),
              "past its limit of 397 MiB (what the system's own limit leaves: HALVERN_MEMORY_LIMIT cannot raise it)");
    ledger.setLimit(before, beforeHard);
}

// Watching the resident figure, the ledger holds what it shows past the charges, at least the
// floor, and follows it down as well as up; small charges do not read it.
int64 g_resident = 0;
int64 FakeResident() { return g_resident; }

TEST(MemoryLedger, TheResidentFigureBeyondTheChargesIsHeld) {
    const int64 mib = int64{1} << 20;
    MemoryLedger ledger(512 * mib);
    ledger.charge(100 * mib);
    g_resident = 120 * mib;
    ledger.watchResident(50 * mib, &FakeResident);
    EXPECT_EQ(ledger.unseen(), 50 * mib); // resident within the charges and the floor
    EXPECT_EQ(ledger.held(), 150 * mib);
    g_resident = 400 * mib; // the allocator kept 300 MiB past the charges
    EXPECT_TRUE(ledger.tryCharge(mib - 1)); // too small to look
    EXPECT_EQ(ledger.unseen(), 50 * mib);
    EXPECT_FALSE(ledger.tryCharge(200 * mib)); // 400 resident + 200 passes 512
    EXPECT_EQ(ledger.unseen(), 300 * mib - (mib - 1));
    EXPECT_TRUE(ledger.tryCharge(100 * mib));
    g_resident = 100 * mib; // given back
    ledger.checkResident();
    EXPECT_EQ(ledger.unseen(), 50 * mib);
    EXPECT_EQ(ledger.held(), 100 * mib + (mib - 1) + 100 * mib + 50 * mib);
    EXPECT_GE(ledger.peak(), 500 * mib);
    EXPECT_GT(ResidentBytes(), 0);
}

// The most a refusal asked is past the limit: a charge's total, or, for a refusal made from the
// room alone (the content larger than what was left), a byte past the limit at least.
TEST(MemoryLedger, TheMostARefusalAskedIsPastTheLimit) {
    const int64 mib = int64{1} << 20;
    MemoryLedger ledger(100 * mib);
    EXPECT_EQ(ledger.mostAsked(), 0);
    ASSERT_TRUE(ledger.tryCharge(90 * mib));
    EXPECT_FALSE(ledger.tryCharge(30 * mib));
    EXPECT_EQ(ledger.mostAsked(), 120 * mib);
    EXPECT_FALSE(ledger.tryCharge(20 * mib)); // less than before: the most stays
    EXPECT_EQ(ledger.mostAsked(), 120 * mib);
    MemoryLedger room(100 * mib);
    ASSERT_TRUE(room.tryCharge(90 * mib));
    room.noteRefusal(room.room());
    EXPECT_EQ(room.mostAsked(), 100 * mib + 1);
}

// What the resident figure shows past the charges, claimed by a holder that charges it as its own
// (the player's measured memory), is counted once, and the headroom is the floor again, on top.
TEST(MemoryLedger, UnseenMemoryClaimedAsAHoldersOwnIsCountedOnce) {
    const int64 mib = int64{1} << 20;
    MemoryLedger ledger(512 * mib);
    LedgerCharge own(ledger);
    own.force(100 * mib);
    g_resident = 180 * mib; // 80 MiB more than the charges: a device made since
    ledger.watchResident(32 * mib, &FakeResident);
    EXPECT_EQ(ledger.unseen(), 80 * mib);
    EXPECT_EQ(ledger.held(), 180 * mib);
    const int64 claimed = ledger.claimUnseen();
    EXPECT_EQ(claimed, 80 * mib);
    EXPECT_EQ(ledger.held(), 132 * mib); // never both
    own.force(own.bytes() + claimed);
    EXPECT_EQ(ledger.unseen(), 32 * mib);
    EXPECT_EQ(ledger.held(), 212 * mib);
    ledger.checkResident(); // the resident figure is the charges now: the floor stays
    EXPECT_EQ(ledger.held(), 212 * mib);
    EXPECT_EQ(ledger.claimUnseen(), 0);
    EXPECT_EQ(ledger.held(), 212 * mib);
}

// Under RLIMIT_AS what the process maps without holding takes room as a charge: past what the
// limit leaves below the address space (the mapped-and-not-held at the start, when the address
// space set the limit), each byte mapped is a byte less for a charge, read with the resident
// figure, and given back when it is unmapped. A limit below that (a lower variable's) keeps the
// rest of the address space as slack, and the resident figure's part is counted apart from it.
int64 g_mapped = 0;
int64 FakeMapped() { return g_mapped; }

TEST(MemoryLedger, WhatIsMappedPastTheAddressSpaceLeftIsHeld) {
    const int64 mib = int64{1} << 20;
    struct {
        int64 allowed;
        int64 limit;
        int64 mapped; // not resident, when the charge is asked
        int64 heldForIt;
    } cases[] = {
        {600 * mib, 400 * mib, 200 * mib, 0},        // what was mapped at the start
        {600 * mib, 400 * mib, 260 * mib, 60 * mib}, // 60 MiB of stacks since
        {600 * mib, 300 * mib, 260 * mib, 0},        // a lower limit leaves 300 MiB of slack
        {600 * mib, 300 * mib, 350 * mib, 50 * mib},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapped / mib);
        MemoryLedger ledger(c.limit);
        ledger.charge(100 * mib);
        g_resident = 100 * mib;
        ledger.watchResident(32 * mib, &FakeResident);
        g_mapped = 200 * mib;
        ledger.watchAddressSpace(c.allowed, &FakeMapped);
        EXPECT_EQ(ledger.mappedUnseen(), 0);
        g_mapped = c.mapped;
        const int64 room = c.limit - 132 * mib - c.heldForIt;
        EXPECT_FALSE(ledger.tryCharge(room + 1)); // reads the figures
        EXPECT_EQ(ledger.mappedUnseen(), c.heldForIt);
        EXPECT_EQ(ledger.unseen(), 32 * mib); // the resident part apart
        EXPECT_EQ(ledger.room(), room);
        EXPECT_TRUE(ledger.tryCharge(room));
        g_mapped = 0; // unmapped: given back
        ledger.checkResident();
        EXPECT_EQ(ledger.mappedUnseen(), 0);
        EXPECT_EQ(ledger.held(), 132 * mib + room);
    }
    EXPECT_GE(MappedNotResidentBytes(), 0);
}

int g_limitReads = 0;
void CountedRead() { ++g_limitReads; }
void FailingRead() {
    ++g_limitReads;
    throw std::bad_alloc();
}

// The limits are read again when their period has passed or when asked at once (a stage's start),
// not at every check; a read that fails leaves the limit as it was.
TEST(MemoryLedger, TheLimitIsReadAgainOncePeriodOrWhenAsked) {
    MemoryLedger ledger(100);
    ledger.checkLimit(true); // nothing watches it yet
    ledger.watchLimit(&CountedRead, std::chrono::hours(1));
    g_limitReads = 0;
    for (int i = 0; i < 10; ++i) ledger.checkLimit();
    EXPECT_EQ(g_limitReads, 0);
    ledger.checkLimit(true);
    EXPECT_EQ(g_limitReads, 1);
    ledger.watchLimit(&CountedRead, std::chrono::milliseconds(0));
    ledger.checkLimit();
    ledger.checkLimit();
    EXPECT_EQ(g_limitReads, 3);
    ledger.watchLimit(&FailingRead, std::chrono::milliseconds(0));
    EXPECT_NO_THROW(ledger.checkLimit());
    EXPECT_EQ(g_limitReads, 4);
    EXPECT_EQ(ledger.limit(), 100);
}

} // namespace
} // namespace hvn
