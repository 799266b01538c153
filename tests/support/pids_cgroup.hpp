#pragma once
// Test helper: a pids cgroup of the test's own (v1's pids hierarchy, or cgroup2 where its root
// hands the pids controller on), as root, removed when the object goes; `cannot` says why there is
// none, for the test to skip with. A process in it that closes it (Close) can start no thread more
// until it opens it again (Open).
#include <unistd.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <string>

#include "tests/support/fresh_process.hpp"
#include "tests/support/memory_cgroup.hpp"

namespace hvn::test {

class PidsCgroup {
public:
    explicit PidsCgroup(const std::string& stem) {
        if (::geteuid() != 0) {
            cannot = "only root makes cgroups here";
            return;
        }
        for (const std::string root : {"/sys/fs/cgroup/pids", "/sys/fs/cgroup"}) {
            if (::access((root + "/cgroup.procs").c_str(), F_OK) != 0) continue;
            if (root == "/sys/fs/cgroup" &&
                ReadWholeFile(root + "/cgroup.subtree_control").find("pids") == std::string::npos) {
                continue;
            }
            const std::string group = root + "/" + stem + "-" + std::to_string(::getpid());
            if (::mkdir(group.c_str(), 0755) != 0) continue;
            if (::access((group + "/pids.max").c_str(), F_OK) == 0) {
                path = group;
                return;
            }
            ::rmdir(group.c_str());
        }
        cannot = "no pids cgroup hierarchy to make a group in";
    }
    ~PidsCgroup() {
        if (!path.empty()) ::rmdir(path.c_str());
    }
    PidsCgroup(const PidsCgroup&) = delete;
    PidsCgroup& operator=(const PidsCgroup&) = delete;

    // In the process that is to run short of threads: moves it into `group` and holds the group to
    // the tasks it has now, so that no thread more starts.
    static bool Close(const std::string& group) {
        if (!WriteControlFile(group + "/cgroup.procs", std::to_string(::getpid()))) return false;
        const std::string current = ReadWholeFile(group + "/pids.current");
        return !current.empty() && WriteControlFile(group + "/pids.max", std::to_string(std::stol(current)));
    }

    // Lets threads start again (LeakSanitizer starts one as the process ends).
    static bool Open(const std::string& group) { return WriteControlFile(group + "/pids.max", "max"); }

    std::string cannot;
    std::string path; // empty when none was made
};

// For a test to run again where no thread more can start: in the test's own process, reruns it
// in a pids cgroup of its own (HVN_TEST_PIDS_CGROUP names it there, for Close and Open) and
// checks that the rerun passed; returns why it cannot (to skip with) or "" once it ran. In the
// rerun, nullopt: the test's body goes on.
inline std::optional<std::string> RerunInAPidsCgroup(const std::string& stem) {
    if (RerunPurpose() == "without threads") return std::nullopt;
    PidsCgroup group(stem);
    if (!group.cannot.empty()) return group.cannot;
    ::setenv("HVN_TEST_PIDS_CGROUP", group.path.c_str(), 1);
    const int status = RerunThisTest("without threads");
    ::unsetenv("HVN_TEST_PIDS_CGROUP");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "without threads the test failed (its failures are above); wait status " << status;
    return std::string();
}

} // namespace hvn::test
