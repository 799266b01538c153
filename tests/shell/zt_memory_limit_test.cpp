// The player's memory limit rules: half of the machine or all that a kernel's limit leaves (a
// cgroup's, RLIMIT_AS), the group's other processes told from the player, and HALVERN_MEMORY_LIMIT
// taken, lowered or refused.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/base/error.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "shell/zt_memory_limit.hpp"
#include "tests/support/fresh_process.hpp"
#include "tests/support/memory_cgroup.hpp"

namespace hvn {
namespace {

// Half of the machine, which the player shares; all that a hard limit leaves, which is the group's
// or the process's own; the floor raises the share but never passes what a hard limit leaves.
TEST(MemoryLimitRules, TheMachineLimitIsHalfTheMachineOrAllAHardLimitLeaves) {
    const int64 gib = int64{1} << 30;
    const int64 mib = int64{1} << 20;
    const struct {
        MachineMemory machine;
        int64 bytes;
        const char* source;
        const char* hard; // the hard limit's name, or nothing
    } cases[] = {
        {{8 * gib, {}, {}}, 4 * gib, "half of the machine's 8.0 GiB", nullptr},
        {{8 * gib, HardMemoryLimit{2 * gib, "the cgroup's memory.max"}, {}}, 2 * gib,
         "the cgroup's memory.max of 2.0 GiB", "the cgroup's memory.max"},
        {{24 * gib, HardMemoryLimit{400 * mib, "the cgroup's memory.max", 12 * mib, "its other processes hold"}, {}},
         388 * mib, "the cgroup's memory.max of 400 MiB, less 12 MiB its other processes hold",
         "the cgroup's memory.max"},
        // A hard limit that leaves more than half of the machine leaves the machine's share.
        {{8 * gib, HardMemoryLimit{6 * gib, "the cgroup's memory.max"}, {}}, 4 * gib, "half of the machine's 8.0 GiB",
         nullptr},
        {{8 * gib, HardMemoryLimit{16 * gib, "the cgroup's memory.max"}, {}}, 4 * gib,
         "half of the machine's 8.0 GiB", nullptr},
        // The lowest of them by what each leaves.
        {{8 * gib, HardMemoryLimit{3 * gib, "the cgroup's memory.max", 2 * gib, "its other processes hold"},
          HardMemoryLimit{2 * gib, "the address space RLIMIT_AS allows", 512 * mib, "the player maps without holding"}},
         gib, "the cgroup's memory.max of 3.0 GiB, less 2.0 GiB its other processes hold", "the cgroup's memory.max"},
        {{8 * gib, HardMemoryLimit{4 * gib, "the cgroup's memory.max"},
          HardMemoryLimit{2 * gib, "the address space RLIMIT_AS allows", 512 * mib, "the player maps without holding"}},
         1536 * mib, "the address space RLIMIT_AS allows of 2.0 GiB, less 512 MiB the player maps without holding",
         "the address space RLIMIT_AS allows"},
        // The floor raises the machine's share, and is named.
        {{256 * mib, {}, {}}, MinimumMemoryLimit, "the floor; half of the machine's 256 MiB is less", nullptr},
        {{400 * mib, HardMemoryLimit{300 * mib, "the cgroup's memory.max"}, {}}, MinimumMemoryLimit,
         "the floor; half of the machine's 400 MiB is less", nullptr},
        // Never past what a hard limit leaves, floor or not.
        {{400 * mib, HardMemoryLimit{240 * mib, "the cgroup's memory.max"}, {}}, 240 * mib,
         "the cgroup's memory.max of 240 MiB, below the floor of 256 MiB", "the cgroup's memory.max"},
        {{8 * gib, {}, HardMemoryLimit{700 * mib, "the address space RLIMIT_AS allows", 600 * mib,
                                       "the player maps without holding"}},
         100 * mib, "the address space RLIMIT_AS allows of 700 MiB, less 600 MiB the player maps without holding, "
                    "below the floor of 256 MiB",
         "the address space RLIMIT_AS allows"},
        {{8 * gib, HardMemoryLimit{300 * mib, "the cgroup's memory.max", 400 * mib, "its other processes hold"}, {}}, 0,
         "the cgroup's memory.max of 300 MiB, less 400 MiB its other processes hold, below the floor of 256 MiB",
         "the cgroup's memory.max"},
    };
    for (const auto& c : cases) {
        const MemoryLimit limit = MachineMemoryLimit(c.machine);
        EXPECT_EQ(limit.bytes, c.bytes) << c.source;
        EXPECT_EQ(limit.source, c.source);
        EXPECT_EQ(limit.hard ? std::optional<std::string>(limit.hard->name) : std::nullopt,
                  c.hard ? std::optional<std::string>(c.hard) : std::nullopt)
            << c.source;
    }
    EXPECT_GT(MachineMemoryLimit(ReadMachineMemory()).bytes, 0);
}

// The cgroup's figures as the probe found them: what the group's other processes hold is its use
// less the player's own, which the ledger charges as the player's (never counted twice). A group
// the search did not find in time takes the lowest limit of those that may hold it, or the floor
// when none sets one, never half of the machine, and says so.
TEST(MemoryLimitRules, ACgroupLimitIsTheGroupsOrNoneFoundIsSaid) {
    const int64 gib = int64{1} << 30;
    const int64 mib = int64{1} << 20;
    using sys::machine::CgroupLimit;
    const struct {
        sys::machine::CgroupMemory cgroup;
        int64 own;
        int64 bytes;
        const char* source;
        bool unfound;
    } cases[] = {
        {{CgroupLimit{400 * mib, "memory.max", 150 * mib}, false}, 100 * mib, 350 * mib,
         "the cgroup's memory.max of 400 MiB, less 50 MiB its other processes hold", false},
        {{CgroupLimit{400 * mib, "memory.max", 90 * mib}, false}, 100 * mib, 400 * mib,
         "the cgroup's memory.max of 400 MiB", false},
        // The player alone in its group: what the kernel holds for the group is the group's own,
        // named as such, never as its other processes'.
        {{CgroupLimit{400 * mib, "memory.max", 169 * mib, 69 * mib}, false}, 100 * mib, 331 * mib,
         "the cgroup's memory.max of 400 MiB, less 69 MiB the kernel holds for the group", false},
        {{CgroupLimit{400 * mib, "memory.max", 181 * mib, 69 * mib}, false}, 100 * mib, 319 * mib,
         "the cgroup's memory.max of 400 MiB, less 12 MiB its other processes hold and 69 MiB the kernel holds "
         "for the group",
         false},
        {{CgroupLimit{300 * mib, "memory.limit_in_bytes", 0}, true}, 0, 300 * mib,
         "the lowest memory.limit_in_bytes of the cgroups that may hold it of 300 MiB", true},
        {{std::nullopt, true}, 0, MinimumMemoryLimit, "the floor, for a cgroup not found, of 256 MiB", true},
        {{std::nullopt, false}, 0, 8 * gib, "half of the machine's 16.0 GiB", false},
    };
    for (const auto& c : cases) {
        MachineMemory machine{16 * gib, {}, {}};
        TakeCgroupLimit(machine, c.cgroup, c.own);
        const MemoryLimit limit = MachineMemoryLimit(machine);
        EXPECT_EQ(limit.bytes, c.bytes) << c.source;
        EXPECT_EQ(limit.source, c.source);
        EXPECT_EQ(machine.cgroupUnfound.find("The player's cgroup was not found within 5 s") == 0, c.unfound)
            << machine.cgroupUnfound;
        // What the variable asks is lowered to the group's, whatever was found.
        if (c.cgroup.limit || c.cgroup.unfound) {
            EXPECT_EQ(ChooseMemoryLimit("4G", machine).bytes, c.bytes) << c.source;
        }
    }
}

// On the kernel's own figures: a process alone in a memory cgroup, holding 96 MiB of its own, is
// told that the group's other processes hold next to nothing. Its own memory is the player's,
// charged as such; counted again as the others' it would be counted twice.
TEST(MemoryLimitRules, InACgroupThePlayersOwnIsNotCountedAsItsOtherProcesses) {
    constexpr int64 mib = int64{1} << 20;
    constexpr int64 groupLimit = 400 * mib;
    if (test::RerunPurpose() == "in the group") {
        const char* group = std::getenv("HVN_TEST_CGROUP");
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(test::WriteControlFile(std::string(group) + "/cgroup.procs", std::to_string(::getpid())));
        // Charged to the group from its first touch, as the player's data is.
        std::vector<unsigned char> own(static_cast<std::size_t>(96 * mib), 1);
        const MachineMemory machine = ReadMachineMemory();
        ASSERT_TRUE(machine.cgroup) << "the group's limit is not found";
        EXPECT_EQ(machine.cgroup->bytes, groupLimit);
        // What the kernel holds for the process itself (its page tables, the test program's
        // libraries' pages) is a few MiB at most.
        EXPECT_LT(machine.cgroup->taken, 16 * mib) << "of " << own.size() / mib << " MiB held";
        return;
    }
    test::MemoryCgroups groups("halvern-own");
    if (!groups.cannot.empty()) GTEST_SKIP() << groups.cannot;
    ASSERT_TRUE(groups.setLimit(groups.top, groupLimit));
    ::setenv("HVN_TEST_CGROUP", groups.top.c_str(), 1);
    const int status = test::RerunThisTest("in the group");
    ::unsetenv("HVN_TEST_CGROUP");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "in the group the test failed (its failures are above); wait status " << status;
}

// RLIMIT_AS counts what the process maps without holding it: the address space it leaves is the
// limit less that, read from the process as it is (a soft limit far past what it maps, so the
// rest of the program is not held by it).
TEST(MemoryLimitRules, TheAddressSpaceLeftIsTheRlimitLessWhatIsMappedAndNotHeld) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    const rlim_t allowed = rlim_t{1} << 46;
    if (before.rlim_max != RLIM_INFINITY && before.rlim_max < allowed) GTEST_SKIP() << "the hard RLIMIT_AS is lower";
    rlimit set = before;
    set.rlim_cur = allowed;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &set), 0);
    const MachineMemory machine = ReadMachineMemory();
    std::ifstream statm("/proc/self/statm");
    int64 size = 0, resident = 0;
    statm >> size >> resident;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
    ASSERT_TRUE(machine.addressSpace.has_value());
    EXPECT_EQ(machine.addressSpace->bytes, static_cast<int64>(allowed));
    const int64 unheld = (size - resident) * static_cast<int64>(sysconf(_SC_PAGESIZE));
    ASSERT_GT(unheld, 0);
    // Read a moment apart: within 64 MiB of each other.
    EXPECT_NEAR(static_cast<double>(machine.addressSpace->taken), static_cast<double>(unheld), 64.0 * (1 << 20));
    EXPECT_GT(machine.addressSpace->taken, 0);
    EXPECT_LT(machine.addressSpace->left(), static_cast<int64>(allowed));
}

TEST(MemoryLimitRules, TheVariableSetsTheLimitOrIsRefused) {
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
    EXPECT_EQ(lowered.hard->name, "the cgroup's memory.max");
    EXPECT_EQ(ChooseMemoryLimit("1G", {int64{8} << 30, {}, HardMemoryLimit{600 * mib, "the address space"}}).bytes,
              600 * mib);
    // Lowered to what the hard limit leaves, even below the floor: past it the kernel decides.
    const MemoryLimit left = ChooseMemoryLimit(
        "1G", {int64{8} << 30, {}, HardMemoryLimit{700 * mib, "the address space RLIMIT_AS allows", 500 * mib,
                                                   "the player maps without holding"}});
    EXPECT_EQ(left.bytes, 200 * mib);
    EXPECT_EQ(left.lowered, "HALVERN_MEMORY_LIMIT=1G is past the address space RLIMIT_AS allows of 700 MiB, less 500 "
                            "MiB the player maps without holding: the limit is 200 MiB");
    EXPECT_FALSE(ChooseMemoryLimit("512M", machine).hard);
}

} // namespace
} // namespace hvn
