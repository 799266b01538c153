#pragma once
// The memory limit of the process's cgroup: which group holds it (/proc/self/cgroup, the cgroup
// mounts of /proc/self/mountinfo, a cgroup namespace's view of them) and what that group's files
// say, cgroup v2 and v1 alike.
#include <chrono>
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
    // Of used, what the kernel holds for the group (v2's memory.stat "kernel", or its stacks,
    // page tables, slab, sockets and per-CPU parts; v1's memory.kmem.usage_in_bytes).
    std::int64_t kernel = 0;
    std::string group{}; // the folder of the group whose limit it is
};

// A group whose limit was read, to read again.
struct CgroupGroup {
    std::string folder;
    bool v2 = false;
};

// How long the search for the process's group in a cgroup namespace may take (below).
inline constexpr std::chrono::milliseconds CgroupSearchTime{5000};

// What the process's cgroups hold it to.
struct CgroupMemory {
    // The lowest limit of its groups and every group above them, nothing when none sets one.
    std::optional<CgroupLimit> limit;
    // A mount showed the groups but the search for the process's ran out of time: the group was
    // not found, and limit is the lowest of the groups looked at that may hold it (nothing when
    // none of them sets one).
    bool unfound = false;
    // The groups found and read, the process's own first (none when unfound): what
    // CgroupMemoryAgain reads again.
    std::vector<CgroupGroup> groups{};
};

// The lowest memory limit of the process's cgroup and every group above it that a mount shows,
// for the groups selfCgroup (the text of /proc/self/cgroup) names: v2's memory.max and
// memory.high, v1's memory.limit_in_bytes and the hierarchical_memory_limit of memory.stat. A
// group outside a mount's root as the namespace names it (a cgroup namespace's "/" below the
// mount's) is looked for in the mount: the levels whose names the namespace does not give are
// listed (v2's groups that hold no process passed over), the names it gives followed, for the
// group whose cgroup.procs lists pid, for at most searchTime; a path is never followed out of its
// mount. A group the mount does not show is no limit of it.
CgroupMemory CgroupMemoryLimit(std::string_view selfCgroup, const std::vector<CgroupMount>& mounts, std::int64_t pid,
                               std::chrono::milliseconds searchTime = CgroupSearchTime);
// The same with v2 mounted at cgroupRoot and v1's memory at cgroupRoot/memory, both at "/".
CgroupMemory CgroupMemoryLimit(std::string_view selfCgroup, const std::string& cgroupRoot);
// The limits and use of the groups `before` found, read again (the limit written since, the use
// now), without the search; `before` itself where the group was not found.
CgroupMemory CgroupMemoryAgain(const CgroupMemory& before);
// This process's: /proc/self/cgroup and /proc/self/mountinfo (/sys/fs/cgroup when it shows no
// cgroup mount).
CgroupMemory ReadCgroupMemoryLimit();

} // namespace hvn::sys::machine
