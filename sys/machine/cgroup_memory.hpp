#pragma once
// The memory limit of the process's cgroup: which group holds it (/proc/self/cgroup, the cgroup
// mounts of /proc/self/mountinfo, a cgroup namespace's view of them) and what that group's files
// say, cgroup v2 and v1 alike.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hvn::sys::machine {

// A cgroup hierarchy the process sees mounted (/proc/self/mountinfo): cgroup2, or a v1 hierarchy
// with the memory controller.
struct CgroupMount {
    bool v2 = false;
    // The mount's root as the process's cgroup namespace sees it: "/", "/lxc/box", or "/.."
    // and more when the namespace's root lies below it.
    std::string root;
    std::string mountPoint;
};
// The cgroup mounts of mountinfo's text, in its order.
std::vector<CgroupMount> CgroupMounts(std::string_view mountInfo);

// The lowest memory limit of the process's groups, and the file that sets it.
struct CgroupLimit {
    std::int64_t bytes = 0;
    std::string file; // "memory.max", "memory.high", "memory.limit_in_bytes", "hierarchical_memory_limit"
    // What the group whose limit it is holds that the kernel would not take back: its use
    // (memory.current or memory.usage_in_bytes) less its page cache. The process's own included.
    std::int64_t used = 0;
};

// The lowest memory limit of the process's cgroup and every group above it that a mount shows,
// for the groups selfCgroup (the text of /proc/self/cgroup) names: v2's memory.max and
// memory.high, v1's memory.limit_in_bytes and the hierarchical_memory_limit of memory.stat;
// nothing when none sets one. A group outside a mount's root as the namespace names it (a cgroup
// namespace's "/" below the mount's) is looked for in the mount, a bounded search for the group
// whose cgroup.procs lists pid; a path is never followed out of its mount.
std::optional<CgroupLimit> CgroupMemoryLimit(std::string_view selfCgroup, const std::vector<CgroupMount>& mounts,
                                             std::int64_t pid);
// The same with v2 mounted at cgroupRoot and v1's memory at cgroupRoot/memory, both at "/".
std::optional<CgroupLimit> CgroupMemoryLimit(std::string_view selfCgroup, const std::string& cgroupRoot);
// This process's: /proc/self/cgroup and /proc/self/mountinfo (/sys/fs/cgroup when it shows no
// cgroup mount).
std::optional<CgroupLimit> ReadCgroupMemoryLimit();

} // namespace hvn::sys::machine
