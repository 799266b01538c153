// The cgroup probe on the kernel's own files: a process in a real cgroup namespace (unshare -C)
// whose group sits beside thousands of others finds its group's limit. The groups are made under
// the test's own memory cgroup, as root; where none can be made the test is skipped, and the run
// of it that CI makes (tests/sys/machine/CMakeLists.txt) fails on the skip.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "sys/machine/cgroup_memory.hpp"
#include "tests/support/fresh_process.hpp"

namespace hvn::sys::machine {
namespace {

constexpr int kSiblings = 4200;
constexpr std::int64_t kGroupLimit = std::int64_t{300} << 20;
// The fresh process's status when it cannot enter the namespace: the test is skipped.
constexpr int kCannot = 77;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteText(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && written;
}

// The memory hierarchy this process is in, as a folder it may make groups in: v1's memory
// mount, or cgroup2 where its group hands the memory controller to groups below. Nothing when
// neither is mounted at its root here.
struct Hierarchy {
    bool v2 = false;
    std::string own; // the process's own group's folder
};

std::optional<Hierarchy> OwnMemoryHierarchy() {
    const std::vector<CgroupMount> mounts = CgroupMounts(ReadAll("/proc/self/mountinfo"));
    const std::string self = ReadAll("/proc/self/cgroup");
    std::size_t at = 0;
    while (at < self.size()) {
        const std::size_t end = std::min(self.find('\n', at), self.size());
        const std::string line = self.substr(at, end - at);
        at = end + 1;
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        const bool v2 = controllers.empty();
        if (!v2 && ("," + controllers + ",").find(",memory,") == std::string::npos) continue;
        for (const CgroupMount& mount : mounts) {
            if (mount.v2 != v2 || mount.root != "/") continue;
            Hierarchy found{v2, mount.mountPoint + (path == "/" ? "" : path)};
            if (v2 && ReadAll(found.own + "/cgroup.subtree_control").find("memory") == std::string::npos) continue;
            return found;
        }
    }
    return std::nullopt;
}

// The groups the test makes, removed deepest first when it ends.
class MadeGroups {
public:
    bool make(const std::string& folder) {
        if (::mkdir(folder.c_str(), 0755) != 0) return false;
        m_made.push_back(folder);
        return true;
    }
    ~MadeGroups() {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) ::rmdir(it->c_str());
    }

private:
    std::vector<std::string> m_made;
};

// In the namespace the process's group is "/" and the mount's root lies above it ("/../.." and
// more); the group is found among 4,200 others beside its parent, and its limit is taken. (The
// count a search once stopped at was 4,096 groups; the parent is named to be looked at last.)
TEST(CgroupNamespace, TheGroupIsFoundBesideThousandsOfGroups) {
    if (test::RerunPurpose() == "in the namespace") {
        const char* group = std::getenv("HVN_TEST_CGROUP");
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(WriteText(std::string(group) + "/cgroup.procs", std::to_string(::getpid())))
            << group << ": " << std::strerror(errno);
        if (::unshare(CLONE_NEWCGROUP) != 0) std::_Exit(kCannot);
        const std::string self = ReadAll("/proc/self/cgroup");
        ASSERT_NE(self.find(":/\n"), std::string::npos) << self;
        const CgroupMemory found = ReadCgroupMemoryLimit();
        EXPECT_FALSE(found.unfound);
        ASSERT_TRUE(found.limit) << "no limit found for the group " << group;
        EXPECT_EQ(found.limit->bytes, kGroupLimit);
        EXPECT_EQ(found.limit->file, std::getenv("HVN_TEST_CGROUP_FILE"));
        return;
    }
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes cgroups here";
    const std::optional<Hierarchy> hierarchy = OwnMemoryHierarchy();
    if (!hierarchy) GTEST_SKIP() << "no memory cgroup hierarchy of this process's own is mounted to make groups in";
    MadeGroups groups;
    const std::string top = hierarchy->own + "/halvern-cgroupns-" + std::to_string(::getpid());
    if (!groups.make(top)) GTEST_SKIP() << "no group can be made in " << hierarchy->own << ": " << std::strerror(errno);
    const std::string parent = top + "/zparent";
    const std::string box = parent + "/box";
    ASSERT_TRUE(groups.make(parent)) << std::strerror(errno);
    if (hierarchy->v2) {
        ASSERT_TRUE(WriteText(top + "/cgroup.subtree_control", "+memory"));
        ASSERT_TRUE(WriteText(parent + "/cgroup.subtree_control", "+memory"));
    }
    ASSERT_TRUE(groups.make(box)) << std::strerror(errno);
    const std::string file = hierarchy->v2 ? "memory.max" : "memory.limit_in_bytes";
    ASSERT_TRUE(WriteText(box + "/" + file, std::to_string(kGroupLimit)));
    for (int i = 0; i < kSiblings; ++i) {
        ASSERT_TRUE(groups.make(top + "/sibling" + std::to_string(i))) << i << ": " << std::strerror(errno);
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
