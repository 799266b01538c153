#pragma once
// Test helper: memory cgroups of the test's own, made below the test process's own group in the
// memory hierarchy (v1's memory mount, or cgroup2 where its group hands the memory controller to
// the groups below), as root, and removed deepest first when the object goes. Where none can be
// made (not root, no such hierarchy mounted at its root, a refused mkdir) `cannot` says why, for
// the test to skip with.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sys/machine/cgroup_memory.hpp"

namespace hvn::test {

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes text to a kernel file at once (a cgroup's control file takes one write).
inline bool WriteControlFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && written;
}

class MemoryCgroups {
public:
    // The test's own top group, `stem` and the process id, below the process's group.
    explicit MemoryCgroups(const std::string& stem) {
        if (::geteuid() != 0) {
            cannot = "only root makes cgroups here";
            return;
        }
        if (!FindOwnGroup()) {
            cannot = "no memory cgroup hierarchy of this process's own is mounted to make groups in";
            return;
        }
        top = m_own + "/" + stem + "-" + std::to_string(::getpid());
        if (!make(top)) cannot = "no group can be made in " + m_own + ": " + std::strerror(errno);
    }
    ~MemoryCgroups() {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) ::rmdir(it->c_str());
    }
    MemoryCgroups(const MemoryCgroups&) = delete;
    MemoryCgroups& operator=(const MemoryCgroups&) = delete;

    // Makes the group `folder` (below top), handing v2's memory controller on from its parent.
    bool make(const std::string& folder) {
        if (v2 && !m_made.empty()) {
            const std::string parent = folder.substr(0, folder.rfind('/'));
            if (ReadWholeFile(parent + "/cgroup.subtree_control").find("memory") == std::string::npos &&
                !WriteControlFile(parent + "/cgroup.subtree_control", "+memory")) {
                return false;
            }
        }
        if (::mkdir(folder.c_str(), 0755) != 0) return false;
        m_made.push_back(folder);
        return true;
    }
    // The file a group's hard limit is written in.
    const char* limitFile() const { return v2 ? "memory.max" : "memory.limit_in_bytes"; }
    bool setLimit(const std::string& group, std::int64_t bytes) const {
        return WriteControlFile(group + "/" + limitFile(), std::to_string(bytes));
    }

    std::string cannot; // why no group can be made; empty when top was made
    bool v2 = false;
    std::string top;

private:
    bool FindOwnGroup() {
        const std::vector<sys::machine::CgroupMount> mounts =
            sys::machine::CgroupMounts(ReadWholeFile("/proc/self/mountinfo"));
        const std::string self = ReadWholeFile("/proc/self/cgroup");
        for (std::size_t at = 0; at < self.size();) {
            const std::size_t end = std::min(self.find('\n', at), self.size());
            const std::string line = self.substr(at, end - at);
            at = end + 1;
            const std::size_t first = line.find(':');
            const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
            if (second == std::string::npos) continue;
            const std::string controllers = line.substr(first + 1, second - first - 1);
            const std::string path = line.substr(second + 1);
            const bool isV2 = controllers.empty();
            if (!isV2 && ("," + controllers + ",").find(",memory,") == std::string::npos) continue;
            for (const sys::machine::CgroupMount& mount : mounts) {
                if (mount.v2 != isV2 || mount.root != "/") continue;
                const std::string own = mount.mountPoint + (path == "/" ? "" : path);
                if (isV2 && ReadWholeFile(own + "/cgroup.subtree_control").find("memory") == std::string::npos) continue;
                v2 = isV2;
                m_own = own;
                return true;
            }
        }
        return false;
    }

    std::string m_own;
    std::vector<std::string> m_made;
};

} // namespace hvn::test
