#pragma once
// The processors the process may run on: what a pool of workers is sized by.
namespace hvn {

// The count of processors in the process's affinity mask (sched_getaffinity; taskset and a
// cpuset cgroup narrow it), not the machine's: at least 1.
int UsableProcessors() noexcept;

} // namespace hvn
