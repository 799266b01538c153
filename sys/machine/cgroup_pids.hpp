#pragma once
// The room the process's pids cgroups leave for new tasks (threads count as tasks): pids.max less
// pids.current of its group and of every group above it, cgroup v2 and v1's pids hierarchy alike.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hvn::sys::machine {

// The least room of the groups /proc/self/cgroup's text names, their files under `cgroupRoot`
// (the cgroup file system's mount, /sys/fs/cgroup); nothing when no group sets a pids.max.
std::optional<std::int64_t> CgroupPidsRoom(std::string_view procSelfCgroup, const std::string& cgroupRoot);

// The same for this process, and RLIMIT_NPROC's room beside it (its limit less this process's
// tasks: the user's other processes, which it also counts, are not known): the least of them,
// nothing when neither sets a bound.
std::optional<std::int64_t> TaskRoom();

} // namespace hvn::sys::machine
