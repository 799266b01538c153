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
    EXPECT_EQ(MachineMemoryLimit(8 * gib, std::nullopt).bytes, 4 * gib);
    EXPECT_EQ(MachineMemoryLimit(8 * gib, "max\n").bytes, 4 * gib);
    const MemoryLimit group = MachineMemoryLimit(8 * gib, "2147483648\n");
    EXPECT_EQ(group.bytes, gib);
    EXPECT_EQ(group.source, "half of the cgroup's memory.max of 2.0 GiB");
    // A cgroup above the machine, or cgroup v1's "no limit", leaves the machine's figure.
    EXPECT_EQ(MachineMemoryLimit(8 * gib, "17179869184").bytes, 4 * gib);
    EXPECT_EQ(MachineMemoryLimit(8 * gib, "9223372036854771712").source, "half of the machine's 8.0 GiB");
    EXPECT_EQ(MachineMemoryLimit(256 << 20, std::nullopt).bytes, MinimumMemoryLimit);
    EXPECT_GE(MachineMemoryLimit().bytes, MinimumMemoryLimit);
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
    limit("memory/v1/memory.limit_in_bytes", "9223372036854771712");
    limit("memory/v1/job/memory.limit_in_bytes", "268435456");
    limit("memory/top/memory.limit_in_bytes", "536870912");
    limit("memory/top/below/memory.limit_in_bytes", "9223372036854771712");
    const struct {
        const char* selfCgroup;
        std::optional<std::string> lowest;
    } cases[] = {
        {"0::/outer/inner/leaf\n", "419430400"},
        {"0::/outer/inner/\n", "419430400"},
        {"0::/outer\n", "419430400"},
        {"0::/tight/own\n", "104857600"},
        {"0::/\n", std::nullopt},
        {"0::/absent/group\n", std::nullopt},
        {"0::/outer/../tight/own\n", std::nullopt},
        {"4:memory:/v1/job\n1:cpu:/outer\n", "268435456"},
        {"12:cpuset:/\n4:memory:/top/below\n", "536870912"},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CgroupMemoryMax(c.selfCgroup, root.path.string()), c.lowest) << c.selfCgroup;
    }
    const std::optional<std::string> parent = CgroupMemoryMax("0::/outer/inner\n", root.path.string());
    EXPECT_EQ(MachineMemoryLimit(int64{8} << 30, parent).source, "half of the cgroup's memory.max of 400 MiB");
}

TEST(MemoryLedger, TheVariableSetsTheLimitOrIsRefused) {
    const MemoryLimit set = ChooseMemoryLimit("512M");
    EXPECT_EQ(set.bytes, int64{512} << 20);
    EXPECT_EQ(set.source, "HALVERN_MEMORY_LIMIT=512M");
    for (const char* bad : {"lots", "100M", "0"}) {
        try {
            ChooseMemoryLimit(bad);
            ADD_FAILURE() << bad << " was taken";
        } catch (const Error& error) {
            EXPECT_NE(error.message().find(U"HALVERN_MEMORY_LIMIT="), String::npos);
        }
    }
    EXPECT_EQ(ChooseMemoryLimit(std::nullopt).bytes, MachineMemoryLimit().bytes);
}

} // namespace
} // namespace hvn
