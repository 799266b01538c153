// The cgroup probe on the kernel's own files: a process in a real cgroup namespace (unshare -C)
// whose group sits beside thousands of others finds its group's limit. The groups are made under
// the test's own memory cgroup, as root; where none can be made the test is skipped, and the run
// of it that CI makes (tests/sys/machine/CMakeLists.txt) fails on the skip.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sys/machine/cgroup_memory.hpp"
#include "tests/support/fresh_process.hpp"
#include "tests/support/memory_cgroup.hpp"

namespace hvn::sys::machine {
namespace {

constexpr int kSiblings = 4200;
// Room for a sanitizer build of this program too, which the group holds while it looks.
constexpr std::int64_t kGroupLimit = std::int64_t{1} << 30;
// The fresh process's status when it cannot enter the namespace: the test is skipped.
constexpr int kCannot = 77;

// In the namespace the process's group is "/" and the mount's root lies above it ("/../.." and
// more); the group is found among 4,200 others beside its parent, and its limit is taken. (The
// count a search once stopped at was 4,096 groups; the parent is named to be looked at last.)
TEST(CgroupNamespace, TheGroupIsFoundBesideThousandsOfGroups) {
    if (test::RerunPurpose() == "in the namespace") {
        const char* group = std::getenv("HVN_TEST_CGROUP");
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(test::WriteControlFile(std::string(group) + "/cgroup.procs", std::to_string(::getpid())))
            << group << ": " << std::strerror(errno);
        if (::unshare(CLONE_NEWCGROUP) != 0) std::_Exit(kCannot);
        const std::string self = test::ReadWholeFile("/proc/self/cgroup");
        ASSERT_NE(self.find(":/\n"), std::string::npos) << self;
        const CgroupMemory found = ReadCgroupMemoryLimit();
        EXPECT_FALSE(found.unfound);
        ASSERT_TRUE(found.limit) << "no limit found for the group " << group;
        EXPECT_EQ(found.limit->bytes, kGroupLimit);
        EXPECT_EQ(found.limit->file, std::getenv("HVN_TEST_CGROUP_FILE"));
        return;
    }
    test::MemoryCgroups groups("halvern-cgroupns");
    if (!groups.cannot.empty()) GTEST_SKIP() << groups.cannot;
    const std::string parent = groups.top + "/zparent";
    const std::string box = parent + "/box";
    ASSERT_TRUE(groups.make(parent)) << std::strerror(errno);
    ASSERT_TRUE(groups.make(box)) << std::strerror(errno);
    ASSERT_TRUE(groups.setLimit(box, kGroupLimit));
    const std::string file = groups.limitFile();
    for (int i = 0; i < kSiblings; ++i) {
        ASSERT_TRUE(groups.make(groups.top + "/sibling" + std::to_string(i))) << i << ": " << std::strerror(errno);
    }
    ::setenv("HVN_TEST_CGROUP", box.c_str(), 1);
    ::setenv("HVN_TEST_CGROUP_FILE", file.c_str(), 1);
    const int status = test::RerunThisTest("in the namespace");
    ::unsetenv("HVN_TEST_CGROUP");
    ::unsetenv("HVN_TEST_CGROUP_FILE");
    if (status == -1) return;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannot) GTEST_SKIP() << "unshare(CLONE_NEWCGROUP) is refused here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "in the namespace the test failed (its failures are above); wait status " << status;
}

} // namespace
} // namespace hvn::sys::machine
