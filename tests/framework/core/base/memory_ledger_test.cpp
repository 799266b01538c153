// The memory ledger: refusals at the limit whoever asks, charges given back, sizes parsed and the
// machine's limit chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/base/error.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "tests/support/scratch_subfolder.hpp"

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

TEST(MemoryLedger, TheMachineLimitIsHalfOfWhatTheProcessMayUse) {
    const int64 gib = int64{1} << 30;
    EXPECT_EQ(MachineMemoryLimit({8 * gib, {}, {}}).bytes, 4 * gib);
    const MemoryLimit group = MachineMemoryLimit({8 * gib, HardMemoryLimit{2 * gib, "the cgroup's memory.max"}, {}});
    EXPECT_EQ(group.bytes, gib);
    EXPECT_EQ(group.source, "half of the cgroup's memory.max of 2.0 GiB");
    // A hard limit above the machine leaves the machine's figure; the lowest of them counts.
    EXPECT_EQ(MachineMemoryLimit({8 * gib, HardMemoryLimit{16 * gib, "the cgroup's memory.max"}, {}}).source,
              "half of the machine's 8.0 GiB");
    const MemoryLimit space = MachineMemoryLimit(
        {8 * gib, HardMemoryLimit{4 * gib, "the cgroup's memory.max"}, HardMemoryLimit{3 * gib, "the address space"}});
    EXPECT_EQ(space.bytes, 3 * gib / 2);
    EXPECT_EQ(space.source, "half of the address space of 3.0 GiB");
    EXPECT_EQ(MachineMemoryLimit({256 << 20, {}, {}}).bytes, MinimumMemoryLimit);
    EXPECT_GE(MachineMemoryLimit(ReadMachineMemory()).bytes, MinimumMemoryLimit);
}

// The lowest limit of the process's group and of every group above it counts: a limit on a parent
// group (a systemd slice, a nested container) holds a child group without one of its own.
TEST(MemoryLedger, TheCgroupLimitIsTheLowestOfTheGroupAndEveryGroupAbove) {
    const test::ScratchSubfolder root("cgroup");
    const auto limit = [&](const std::string& file, const std::string& text) {
        std::filesystem::create_directories((root.path / file).parent_path());
        std::ofstream(root.path / file) << text << "\n";
    };
    limit("outer/memory.max", "419430400");   // 400 MiB on the parent
    limit("outer/inner/memory.max", "max");   // none on the process's own
    limit("outer/inner/leaf/memory.max", "max");
    limit("tight/memory.max", "max");
    limit("tight/own/memory.max", "104857600"); // 100 MiB on its own, 400 MiB above
    limit("soft/memory.max", "max");
    limit("soft/memory.high", "314572800"); // 300 MiB where the kernel stalls the group
    limit("memory/v1/memory.limit_in_bytes", "9223372036854771712");
    limit("memory/v1/job/memory.limit_in_bytes", "268435456");
    limit("memory/top/memory.limit_in_bytes", "536870912");
    limit("memory/top/below/memory.limit_in_bytes", "9223372036854771712");
    // A container's own view: the limit above it is only in memory.stat's sum.
    limit("memory/boxed/memory.limit_in_bytes", "9223372036854771712");
    limit("memory/boxed/memory.stat", "cache 0\nhierarchical_memory_limit 209715200\nrss 0");
    const struct {
        const char* selfCgroup;
        std::optional<int64> lowest;
        const char* name;
    } cases[] = {
        {"0::/outer/inner/leaf\n", 419430400, "the cgroup's memory.max"},
        {"0::/outer/inner/\n", 419430400, "the cgroup's memory.max"},
        {"0::/outer\n", 419430400, "the cgroup's memory.max"},
        {"0::/tight/own\n", 104857600, "the cgroup's memory.max"},
        {"0::/soft\n", 314572800, "the cgroup's memory.high"},
        {"0::/\n", std::nullopt, ""},
        {"0::/absent/group\n", std::nullopt, ""},
        {"0::/outer/../tight/own\n", std::nullopt, ""},
        {"4:memory:/v1/job\n1:cpu:/outer\n", 268435456, "the cgroup's memory.limit_in_bytes"},
        {"12:cpuset:/\n4:memory:/top/below\n", 536870912, "the cgroup's memory.limit_in_bytes"},
        {"4:memory:/boxed\n", 209715200, "the cgroup's hierarchical_memory_limit"},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const std::optional<HardMemoryLimit> found = CgroupMemoryMax(c.selfCgroup, root.path.string());
        EXPECT_EQ(found ? std::optional<int64>(found->bytes) : std::nullopt, c.lowest) << c.selfCgroup;
        if (found) EXPECT_EQ(found->name, c.name) << c.selfCgroup;
    }
}

TEST(MemoryLedger, TheVariableSetsTheLimitOrIsRefused) {
    const int64 mib = int64{1} << 20;
    const MachineMemory machine{int64{8} << 30, {}, {}};
    const MemoryLimit set = ChooseMemoryLimit("512M", machine);
    EXPECT_EQ(set.bytes, 512 * mib);
    EXPECT_EQ(set.source, "HALVERN_MEMORY_LIMIT=512M");
    EXPECT_EQ(set.lowered, "");
    for (const char* bad : {"lots", "100M", "0"}) {
        try {
            (void)ChooseMemoryLimit(bad, machine);
            ADD_FAILURE() << bad << " was taken";
        } catch (const Error& error) {
            EXPECT_NE(error.message().find(U"HALVERN_MEMORY_LIMIT="), String::npos);
        }
    }
    EXPECT_EQ(ChooseMemoryLimit(std::nullopt, machine).bytes, int64{4} << 30);
    // Past a limit the kernel holds it to, the variable is lowered to it, and says so.
    const MemoryLimit lowered =
        ChooseMemoryLimit("2G", {int64{8} << 30, HardMemoryLimit{400 * mib, "the cgroup's memory.max"}, {}});
    EXPECT_EQ(lowered.bytes, 400 * mib);
    EXPECT_EQ(lowered.lowered, "HALVERN_MEMORY_LIMIT=2G is past the cgroup's memory.max of 400 MiB: the limit is 400 MiB");
    EXPECT_EQ(ChooseMemoryLimit("1G", {int64{8} << 30, {}, HardMemoryLimit{600 * mib, "the address space"}}).bytes,
              600 * mib);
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

} // namespace
} // namespace hvn
