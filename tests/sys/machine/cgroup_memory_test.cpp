// The cgroup probe: which group holds the process, in any namespace, and the lowest limit of it
// and the groups above it, on small trees of the kernel's files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "sys/machine/cgroup_memory.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace hvn::sys::machine {
namespace {

using int64 = std::int64_t;

// The lowest limit of the process's group and of every group above it counts: a limit on a parent
// group (a systemd slice, a nested container) holds a child group without one of its own.
TEST(CgroupMemory, TheCgroupLimitIsTheLowestOfTheGroupAndEveryGroupAbove) {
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
        {"0::/outer/inner/leaf\n", 419430400, "memory.max"},
        {"0::/outer/inner/\n", 419430400, "memory.max"},
        {"0::/outer\n", 419430400, "memory.max"},
        {"0::/tight/own\n", 104857600, "memory.max"},
        {"0::/soft\n", 314572800, "memory.high"},
        {"0::/\n", std::nullopt, ""},
        {"0::/absent/group\n", std::nullopt, ""},
        {"0::/outer/../tight/own\n", std::nullopt, ""},
        {"0::/a..b\n", 314572800, "memory.max"},
        {"0::/a..b/x/..\n", std::nullopt, ""},
        {"0::/..\n", std::nullopt, ""},
        {"0::/../../etc\n", std::nullopt, ""},
        {"0::/./outer\n", std::nullopt, ""},
        {"4:memory:/x..y\n", 314572800, "memory.limit_in_bytes"},
        {"4:cpu,memory:/x..y\n", 314572800, "memory.limit_in_bytes"},
        {"4:nomemory:/x..y\n", std::nullopt, ""},
        {"4:memory:/v1/job\n1:cpu:/outer\n", 268435456, "memory.limit_in_bytes"},
        {"12:cpuset:/\n4:memory:/top/below\n", 536870912, "memory.limit_in_bytes"},
        {"4:memory:/boxed\n", 209715200, "hierarchical_memory_limit"},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const std::optional<CgroupLimit> found = CgroupMemoryLimit(c.selfCgroup, root.path.string()).limit;
        EXPECT_EQ(found ? std::optional<int64>(found->bytes) : std::nullopt, c.lowest) << c.selfCgroup;
        if (found) {
            EXPECT_EQ(found->file, c.name) << c.selfCgroup;
        }
    }
}

// In a cgroup namespace (unshare -C) /proc/self/cgroup names the group from the namespace's root,
// and mountinfo gives a mount made outside it a root of "/.." and more: the group is found in the
// mount by its depth, its names and its cgroup.procs. A container's own mount of its namespace's
// root is read as it stands.
// The group's use less its page cache, and of it what the kernel holds for the group, v2's and
// v1's; read again, the groups found are read anew (a limit written since, here on the parent),
// with no search.
TEST(CgroupMemory, TheUseAndTheKernelsPartAreReadAndReadAgain) {
    const test::ScratchSubfolder root("cgroup_use");
    const auto write = [&](const std::string& file, const std::string& text) {
        std::filesystem::create_directories((root.path / file).parent_path());
        std::ofstream(root.path / file) << text << "\n";
    };
    const int64 mib = int64{1} << 20;
    write("box/memory.max", std::to_string(400 * mib));
    write("box/memory.current", std::to_string(200 * mib));
    write("box/memory.stat", "anon 100\nfile " + std::to_string(50 * mib) + "\nkernel " + std::to_string(69 * mib));
    write("box/own/memory.max", "max");
    write("pieces/memory.max", std::to_string(400 * mib));
    write("pieces/memory.current", std::to_string(100 * mib));
    write("pieces/memory.stat", "file 0\nkernel_stack " + std::to_string(4 * mib) + "\nslab " + std::to_string(8 * mib) +
                                    "\npagetables " + std::to_string(2 * mib));
    write("memory/v1/memory.limit_in_bytes", std::to_string(300 * mib));
    write("memory/v1/memory.usage_in_bytes", std::to_string(120 * mib));
    write("memory/v1/memory.stat", "cache 0\ntotal_cache " + std::to_string(20 * mib));
    write("memory/v1/memory.kmem.usage_in_bytes", std::to_string(6 * mib));
    const struct {
        const char* selfCgroup;
        int64 used, kernel;
    } cases[] = {
        {"0::/box/own\n", 150 * mib, 69 * mib},
        {"0::/pieces\n", 100 * mib, 14 * mib},
        {"4:memory:/v1\n", 100 * mib, 6 * mib},
    };
    for (const auto& c : cases) {
        const CgroupMemory memory = CgroupMemoryLimit(c.selfCgroup, root.path.string());
        ASSERT_TRUE(memory.limit) << c.selfCgroup;
        EXPECT_EQ(memory.limit->used, c.used) << c.selfCgroup;
        EXPECT_EQ(memory.limit->kernel, c.kernel) << c.selfCgroup;
    }
    const CgroupMemory before = CgroupMemoryLimit("0::/box/own\n", root.path.string());
    write("box/memory.max", std::to_string(300 * mib));
    write("box/memory.current", std::to_string(250 * mib));
    const CgroupMemory again = CgroupMemoryAgain(before);
    ASSERT_TRUE(again.limit);
    EXPECT_EQ(again.limit->bytes, 300 * mib);
    EXPECT_EQ(again.limit->used, 200 * mib);
    write("box/own/memory.max", std::to_string(100 * mib));
    EXPECT_EQ(CgroupMemoryAgain(again).limit->bytes, 100 * mib) << "the process's own group";
}

TEST(CgroupMemory, TheCgroupIsFoundWhateverTheNamespace) {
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
        const std::optional<CgroupLimit> found = CgroupMemoryLimit(c.selfCgroup, CgroupMounts(c.mountInfo), c.pid).limit;
        EXPECT_EQ(found ? std::optional<int64>(found->bytes) : std::nullopt, c.lowest) << c.mountInfo << c.selfCgroup;
    }
    // What the group holds past its page cache is its use: v2's memory.current
    // less memory.stat's file, v1's usage less its total_cache.
    const std::optional<CgroupLimit> box = CgroupMemoryLimit("0::/\n", CgroupMounts(v2Mount("/..", v2 + "/slice")), pid).limit;
    ASSERT_TRUE(box);
    EXPECT_EQ(box->used, 0); // the limit is the slice's, which holds no figures here
    file("v2/slice/memory.current", "157286400\n");
    file("v2/slice/memory.stat", "anon 0\nfile 52428800\n");
    EXPECT_EQ(CgroupMemoryLimit("0::/\n", CgroupMounts(v2Mount("/..", v2 + "/slice")), pid).limit->used, 104857600);
    const std::optional<CgroupLimit> group = CgroupMemoryLimit("4:memory:/\n", CgroupMounts(v1Mount), pid).limit;
    ASSERT_TRUE(group);
    EXPECT_EQ(group->used, 31457280);
}

// A namespace's group beside thousands of others (a host's services, a CI's jobs) is found: the
// levels the namespace does not name are listed, for as long as the search may take, however many
// groups they hold; the names it gives are followed. v2's groups that hold no process are passed by.
// The group's parent is named to come last, so the search looks at every sibling first.
TEST(CgroupMemory, TheGroupIsFoundBesideThousandsOfGroups) {
    const test::ScratchSubfolder scratch("widecgroups");
    const auto file = [&](const std::string& name, const std::string& text) {
        std::filesystem::create_directories((scratch.path / name).parent_path());
        std::ofstream(scratch.path / name) << text;
    };
    constexpr int64 pid = 4242;
    for (const char* tree : {"v1", "v2"}) {
        for (int i = 0; i < 4200; ++i) {
            const std::string sibling = std::string(tree) + "/sibling" + std::to_string(i);
            std::filesystem::create_directories(scratch.path / sibling);
            if (std::string(tree) == "v2") file(sibling + "/cgroup.events", "populated 0\nfrozen 0\n");
        }
    }
    file("v1/zparent/box/memory.limit_in_bytes", "314572800\n");
    file("v1/zparent/box/cgroup.procs", "4242\n");
    file("v2/zparent/memory.max", "524288000\n");
    file("v2/zparent/cgroup.events", "populated 1\n");
    file("v2/zparent/box/memory.max", "max\n");
    file("v2/zparent/box/cgroup.events", "populated 1\n");
    file("v2/zparent/box/job/memory.max", "314572800\n");
    file("v2/zparent/box/job/cgroup.procs", "4242\n");
    const std::string v1 = "31 20 0:36 /../.. " + (scratch.path / "v1").string() + " rw - cgroup cgroup rw,memory\n";
    const std::string v2 = "30 20 0:42 /../.. " + (scratch.path / "v2").string() + " rw - cgroup2 cgroup2 rw\n";
    const struct {
        std::string mountInfo;
        const char* selfCgroup;
        int64 lowest;
        const char* file;
    } cases[] = {
        {v1, "4:memory:/\n", 314572800, "memory.limit_in_bytes"},
        {v2, "0::/job\n", 314572800, "memory.max"},
    };
    for (const auto& c : cases) {
        // Time enough for any machine: the fault this shows is a search that stops at a count.
        const CgroupMemory found =
            CgroupMemoryLimit(c.selfCgroup, CgroupMounts(c.mountInfo), pid, std::chrono::minutes(1));
        EXPECT_FALSE(found.unfound) << c.selfCgroup;
        ASSERT_TRUE(found.limit) << c.selfCgroup;
        EXPECT_EQ(found.limit->bytes, c.lowest) << c.selfCgroup;
        EXPECT_EQ(found.limit->file, c.file) << c.selfCgroup;
    }
}

// A search that runs out of time says so, and takes the lowest limit of the groups it looked at
// that may hold the process (the mount's root at least), never none: a limit past the group's
// would leave the player to the OOM killer. With none looked at setting one, it says so too.
TEST(CgroupMemory, ASearchOutOfTimeSaysSoAndTakesTheLowestLimitItSaw) {
    const test::ScratchSubfolder scratch("slowcgroups");
    const auto file = [&](const std::string& name, const std::string& text) {
        std::filesystem::create_directories((scratch.path / name).parent_path());
        std::ofstream(scratch.path / name) << text;
    };
    file("limited/memory.max", "1073741824\n");
    file("limited/box/memory.max", "314572800\n");
    file("limited/box/cgroup.procs", "4242\n");
    file("open/memory.max", "max\n");
    file("open/box/memory.max", "314572800\n");
    file("open/box/cgroup.procs", "4242\n");
    const auto mount = [&](const char* tree) {
        return "30 20 0:42 /.. " + (scratch.path / tree).string() + " rw - cgroup2 cgroup2 rw\n";
    };
    const CgroupMemory limited = CgroupMemoryLimit("0::/\n", CgroupMounts(mount("limited")), 4242, {});
    EXPECT_TRUE(limited.unfound);
    ASSERT_TRUE(limited.limit);
    EXPECT_EQ(limited.limit->bytes, 1073741824);
    const CgroupMemory open = CgroupMemoryLimit("0::/\n", CgroupMounts(mount("open")), 4242, {});
    EXPECT_TRUE(open.unfound);
    EXPECT_FALSE(open.limit);
    // Given its time, each finds its group.
    for (const char* tree : {"limited", "open"}) {
        const CgroupMemory found = CgroupMemoryLimit("0::/\n", CgroupMounts(mount(tree)), 4242, std::chrono::minutes(1));
        EXPECT_FALSE(found.unfound) << tree;
        ASSERT_TRUE(found.limit) << tree;
        EXPECT_EQ(found.limit->bytes, 314572800) << tree;
    }
    // A mount searched whole that shows no group listing the process sets no limit: it does not
    // show the process's group.
    const CgroupMemory elsewhere = CgroupMemoryLimit("0::/\n", CgroupMounts(mount("limited")), 9999, std::chrono::minutes(1));
    EXPECT_FALSE(elsewhere.unfound);
    EXPECT_FALSE(elsewhere.limit);
}

// mountinfo's cgroup mounts: cgroup2, and cgroup v1 with the memory controller only; escapes undone.
TEST(CgroupMemory, TheCgroupMountsAreReadFromMountinfo) {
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

} // namespace
} // namespace hvn::sys::machine
