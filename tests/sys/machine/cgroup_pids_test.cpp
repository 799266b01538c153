// The room a process's pids cgroups leave for new tasks, read from a cgroup tree of the test's own:
// the least of its group's and every group above it, v2's and v1's pids hierarchy alike.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sys/machine/cgroup_pids.hpp"

namespace hvn::sys::machine {
namespace {

namespace fs = std::filesystem;

void Group(const fs::path& folder, const std::string& most, int current) {
    fs::create_directories(folder);
    std::ofstream(folder / "pids.max") << most << "\n";
    std::ofstream(folder / "pids.current") << current << "\n";
}

TEST(CgroupPids, TheRoomIsTheLeastOfTheGroupAndThoseAboveIt) {
    const fs::path root = fs::temp_directory_path() / ("cgroup_pids_test-" + std::to_string(getpid()));
    fs::remove_all(root);
    // v2: the group leaves 30, its parent 12.
    Group(root / "box", "20", 8);
    Group(root / "box/game", "40", 10);
    // v1's pids hierarchy: 5 left.
    Group(root / "pids/app", "9", 4);
    EXPECT_EQ(CgroupPidsRoom("0::/box/game\n", root.string()), 12);
    EXPECT_EQ(CgroupPidsRoom("3:pids:/app\n0::/\n", root.string()), 5);
    EXPECT_EQ(CgroupPidsRoom("3:pids:/app\n0::/box/game\n", root.string()), 5);
    // "max" bounds nothing; a group above the namespace's view is not read; other controllers' lines are not pids'.
    Group(root / "open", "max", 3);
    EXPECT_EQ(CgroupPidsRoom("0::/open\n", root.string()), std::nullopt);
    EXPECT_EQ(CgroupPidsRoom("0::/../outside\n4:memory:/app\n", root.string()), std::nullopt);
    // A group past its limit (a limit lowered below what runs) leaves none.
    Group(root / "full", "4", 6);
    EXPECT_EQ(CgroupPidsRoom("0::/full\n", root.string()), 0);
    fs::remove_all(root);
}

} // namespace
} // namespace hvn::sys::machine
