// The memory ledger: refusals at the limit whoever asks, charges given back, sizes parsed and the
// machine's limit chosen.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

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

// Half of the machine, which the player shares; all that a hard limit leaves, which is the group's
// or the process's own; the floor raises the share but never passes what a hard limit leaves.
TEST(MemoryLedger, TheMachineLimitIsHalfTheMachineOrAllAHardLimitLeaves) {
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

// RLIMIT_AS counts what the process maps without holding it: the address space it leaves is the
// limit less that, read from the process as it is (a soft limit far past what it maps, so the
// rest of the program is not held by it).
TEST(MemoryLedger, TheAddressSpaceLeftIsTheRlimitLessWhatIsMappedAndNotHeld) {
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
    // The kernel lets a name hold "..": a name, not a step up.
    limit("a..b/memory.max", "314572800");
    limit("a..b/x/memory.max", "max");
    limit("memory/x..y/memory.limit_in_bytes", "314572800");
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
        {"0::/a..b\n", 314572800, "the cgroup's memory.max"},
        {"0::/a..b/x/..\n", std::nullopt, ""},
        {"0::/..\n", std::nullopt, ""},
        {"0::/../../etc\n", std::nullopt, ""},
        {"0::/./outer\n", std::nullopt, ""},
        {"4:memory:/x..y\n", 314572800, "the cgroup's memory.limit_in_bytes"},
        {"4:cpu,memory:/x..y\n", 314572800, "the cgroup's memory.limit_in_bytes"},
        {"4:nomemory:/x..y\n", std::nullopt, ""},
        {"4:memory:/v1/job\n1:cpu:/outer\n", 268435456, "the cgroup's memory.limit_in_bytes"},
        {"12:cpuset:/\n4:memory:/top/below\n", 536870912, "the cgroup's memory.limit_in_bytes"},
        {"4:memory:/boxed\n", 209715200, "the cgroup's hierarchical_memory_limit"},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const std::optional<HardMemoryLimit> found = CgroupMemoryMax(c.selfCgroup, root.path.string());
        EXPECT_EQ(found ? std::optional<int64>(found->bytes) : std::nullopt, c.lowest) << c.selfCgroup;
        if (found) {
            EXPECT_EQ(found->name, c.name) << c.selfCgroup;
        }
    }
}

// In a cgroup namespace (unshare -C) /proc/self/cgroup names the group from the namespace's root,
// and mountinfo gives a mount made outside it a root of "/.." and more: the group is found in the
// mount by its depth, its names and its cgroup.procs. A container's own mount of its namespace's
// root is read as it stands.
TEST(MemoryLedger, TheCgroupIsFoundWhateverTheNamespace) {
    const test::ScratchSubfolder scratch("cgroupns");
    const auto file = [&](const std::string& name, const std::string& text) {
        std::filesystem::create_directories((scratch.path / name).parent_path());
        std::ofstream(scratch.path / name) << text;
    };
    constexpr int64 pid = 4242;
    // A host's v2 tree: the namespace's root is host/slice/box, the process in it.
    file("v2/slice/memory.max", "419430400\n");
    file("v2/slice/box/memory.max", "max\n");
    file("v2/slice/box/cgroup.procs", "17\n4242\n");
    file("v2/slice/box/memory.current", "104857600\n");
    file("v2/slice/box/memory.stat", "anon 73400320\nfile 31457280\n");
    file("v2/slice/other/memory.max", "1048576\n"); // a sibling that does not hold the process
    file("v2/slice/other/cgroup.procs", "18\n");
    file("v2/slice/box/deeper/memory.max", "2097152\n");
    file("v2/slice/box/deeper/cgroup.procs", "4444\n");
    file("v2/slice/box/child/cgroup.procs", "4343\n");
    file("v2/slice/box/child/memory.max", "209715200\n");
    // A v1 memory hierarchy, the namespace one below its root, in a group named with "..".
    file("v1/n..s/memory.limit_in_bytes", "314572800\n");
    file("v1/n..s/cgroup.procs", "4242\n");
    file("v1/n..s/memory.usage_in_bytes", "52428800\n");
    file("v1/n..s/memory.stat", "cache 10485760\ntotal_cache 20971520\nhierarchical_memory_limit 314572800\n");
    file("v1/plain/memory.limit_in_bytes", "9223372036854771712\n");
    file("v1/plain/cgroup.procs", "1\n");
    // A container's own mount of its group, under a mount point with a space in its name.
    file("own mount/inner/memory.max", "157286400\n");
    const std::string v2 = (scratch.path / "v2").string();
    const std::string v1 = (scratch.path / "v1").string();
    const std::string own = (scratch.path / "own\\040mount").string();
    const auto v2Mount = [&](const std::string& root, const std::string& point) {
        return "30 20 0:42 " + root + " " + point + " rw,relatime shared:9 - cgroup2 cgroup2 rw,nsdelegate\n";
    };
    const std::string v1Mount = "31 20 0:36 /.. " + v1 + " rw,relatime - cgroup cgroup rw,memory\n";
    const struct {
        std::string mountInfo;
        const char* selfCgroup;
        std::optional<int64> lowest;
        int64 pid = 4242;
    } cases[] = {
        {v2Mount("/../..", v2), "0::/\n", 419430400},
        {v2Mount("/../..", v2), "0::/child\n", 209715200, 4343},
        {v2Mount("/..", v2 + "/slice"), "0::/\n", 419430400},
        // The group at the namespace's depth, with its names: not one deeper or elsewhere that
        // lists the process.
        {v2Mount("/../..", v2), "0::/x\n", std::nullopt, 4444},
        {v2Mount("/../..", v2), "0::/deeper\n", std::nullopt, 4242},
        {v2Mount("/../../..", v2), "0::/\n", std::nullopt},
        {v2Mount("/../..", v2), "0::/\n", std::nullopt, 9999},
        {v2Mount("/../../slice", v2 + "/slice"), "0::/\n", 419430400},
        {v2Mount("/../../other", v2 + "/slice/other"), "0::/\n", std::nullopt},
        {v2Mount("/", own), "0::/inner\n", 157286400},
        {v2Mount("/box", own), "0::/box/inner\n", 157286400},
        {v2Mount("/box", own), "0::/elsewhere\n", std::nullopt},
        {v2Mount("/", own), "0::/../up\n", std::nullopt},
        {v1Mount, "4:memory:/\n", 314572800},
        {v1Mount + v2Mount("/../..", v2), "4:memory:/\n0::/\n", 314572800},
        {"", "0::/\n", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<HardMemoryLimit> found = CgroupMemoryMax(c.selfCgroup, CgroupMounts(c.mountInfo), c.pid);
        EXPECT_EQ(found ? std::optional<int64>(found->bytes) : std::nullopt, c.lowest) << c.mountInfo << c.selfCgroup;
    }
    // What the group holds past its page cache is taken from what it leaves: v2's memory.current
    // less memory.stat's file, v1's usage less its total_cache.
    const std::optional<HardMemoryLimit> box = CgroupMemoryMax("0::/\n", CgroupMounts(v2Mount("/..", v2 + "/slice")), pid);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->taken, 0); // the limit is the slice's, which holds no figures here
    file("v2/slice/memory.current", "157286400\n");
    file("v2/slice/memory.stat", "anon 0\nfile 52428800\n");
    EXPECT_EQ(CgroupMemoryMax("0::/\n", CgroupMounts(v2Mount("/..", v2 + "/slice")), pid)->taken, 104857600);
    const std::optional<HardMemoryLimit> group = CgroupMemoryMax("4:memory:/\n", CgroupMounts(v1Mount), pid);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->taken, 31457280);
    EXPECT_EQ(group->takenBy, "its other processes hold");
}

// mountinfo's cgroup mounts: cgroup2, and cgroup v1 with the memory controller only; escapes undone.
TEST(MemoryLedger, TheCgroupMountsAreReadFromMountinfo) {
    const std::string text =
        "36 27 0:32 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
        "37 36 0:33 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
        "40 36 0:36 /.. /sys/fs/cgroup/memory rw,relatime shared:4 master:2 - cgroup cgroup rw,memory\n"
        "41 36 0:37 / /sys/fs/cgroup/nomemory rw,relatime - cgroup cgroup rw,nomemory\n"
        "46 36 0:42 /a\\040b /sys/fs/cgroup/uni\\134fied rw,relatime - cgroup2 cgroup2 rw\n"
        "bad line\n";
    const std::vector<CgroupMount> mounts = CgroupMounts(text);
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_FALSE(mounts[0].v2);
    EXPECT_EQ(mounts[0].root, "/..");
    EXPECT_EQ(mounts[0].mountPoint, "/sys/fs/cgroup/memory");
    EXPECT_TRUE(mounts[1].v2);
    EXPECT_EQ(mounts[1].root, "/a b");
    EXPECT_EQ(mounts[1].mountPoint, "/sys/fs/cgroup/uni\\fied");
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

} // namespace
} // namespace hvn
