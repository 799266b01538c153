#pragma once
// The player's memory limit: HALVERN_MEMORY_LIMIT when set, else what the machine lets the process
// use (hvn::ChooseMemoryLimit: half of the machine, or all a hard limit leaves), set on the
// process's ledger with the player's own memory, as measured, charged first.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/base/memory_ledger.hpp"
#include "sys/machine/cgroup_memory.hpp"

// The limit rules: what the machine and the kernel's limits leave the process, and the limit
// chosen from them and HALVERN_MEMORY_LIMIT. Kept in hvn beside the ledger they set.
namespace hvn {

// A limit the kernel holds the process to, and which: "the cgroup's memory.max", ...
struct HardMemoryLimit {
    int64 bytes = 0;
    std::string name;
    // What of bytes is not the player's to take: what its group's other processes hold, or the
    // address space the process maps without holding it.
    int64 taken = 0;
    std::string takenBy{}; // "its other processes hold", ...: after the figure in a message
    // What the kernel holds for the group (its stacks, page tables, slab): the group's own, not
    // its other processes', and not the player's to take either.
    int64 kernel = 0;
    int64 left() const noexcept { return bytes > taken + kernel ? bytes - taken - kernel : 0; }
    // "the cgroup's memory.max of 400 MiB, less 12 MiB its other processes hold and 69 MiB the
    // kernel holds for the group"
    std::string shown() const;
    // The name the ledger gives it in a refusal (MemoryLedger::setLimit): a text of its kind.
    const char* kind() const noexcept;
};

// The limit in force and where it came from, for the log's first lines.
struct MemoryLimit {
    int64 bytes = 0;
    std::string source;  // "HALVERN_MEMORY_LIMIT=2G", "half of the machine's 23.4 GiB", ...
    std::string lowered; // why a HALVERN_MEMORY_LIMIT was lowered; empty when it was not
    // The kernel's limit the player's is what it leaves, when one is (a cgroup's, RLIMIT_AS).
    std::optional<HardMemoryLimit> hard{};
};

// What the machine lets the process use: its physical memory, and the limits past which the
// kernel ends it or fails its allocations.
struct MachineMemory {
    int64 physical = 0;
    std::optional<HardMemoryLimit> cgroup;       // its cgroups' lowest limit, taken: the group's use
    std::optional<HardMemoryLimit> addressSpace; // RLIMIT_AS, taken: what is mapped and not held
    // Why the cgroup's limit is a guess, when the search for the process's group ran out of time:
    // the lowest of the groups that may hold it, or the floor when none of them sets one. Empty
    // when the group was found (or no mount shows one).
    std::string cgroupUnfound{};
};

// The machine's figures as sys/machine probes them, with their texts: the cgroup's limit less
// what its other processes hold (the group's use less the process's own), RLIMIT_AS less what the
// process maps without holding.
MachineMemory ReadMachineMemory();
// The same with the cgroup's figures as read (sys::machine::ReadCgroupMemoryLimit, or
// CgroupMemoryAgain while the game plays).
MachineMemory ReadMachineMemory(const sys::machine::CgroupMemory& cgroup);
// The cgroup's part of it from what the probe found: its limit less what its other processes hold
// (the group's use less `own`, the player's own resident memory in it); for a group the search did
// not find in time, the lowest limit of the groups that may hold it, or the floor when none sets
// one, never a share of the machine past the group's, with cgroupUnfound saying so.
void TakeCgroupLimit(MachineMemory& machine, const sys::machine::CgroupMemory& cgroup, int64 own);

// The lowest of the limits the kernel holds the process to, by what each leaves; nothing without one.
std::optional<HardMemoryLimit> LowestHardLimit(const MachineMemory& machine);

// The process's default limit: the least of MachineLimitShare of the machine's physical memory
// and all that its lowest hard limit leaves it. Half of the machine leaves the other half to the
// rest of it (a desktop, a browser, the page cache the archive is read through); a hard limit is
// the group's or the process's own, and the kernel holds it to no share of it. The share is raised
// to MinimumMemoryLimit, the floor, but never past what a hard limit leaves.
inline constexpr int64 MachineLimitShareDivisor = 2;
inline constexpr int64 MinimumMemoryLimit = int64{256} << 20;
MemoryLimit MachineMemoryLimit(const MachineMemory& machine);

// The limit from HALVERN_MEMORY_LIMIT's value when set (value: its text, nothing when unset), else
// the machine's; a value past what a hard limit leaves is lowered to it. Throws hvn::Error naming
// the variable when the value is not a size, or is below MinimumMemoryLimit.
MemoryLimit ChooseMemoryLimit(std::optional<std::string_view> value, const MachineMemory& machine);

} // namespace hvn

// What the ledger cannot see between two reads of the resident figure: memory the allocator
// keeps in its heap after a free (blocks below its 32 MiB threshold), the graphics driver's
// staging, threads' stacks. Held from the start, more when the resident figure shows more. A
// fixed figure: none of these grows with the limit.
inline constexpr std::int64_t ZT_MEMORY_HEADROOM_BYTES = std::int64_t{32} << 20;

// What the player's engine, window and graphics driver hold beyond a process without them, as
// measured on the software driver the tests run on (the player's resident figure less the headless
// runner's at the same point of the demo's start: 144 and 22 MiB). A process that makes no engine
// (the runner) charges it beside its own, in place of them, so that it refuses what the player
// refuses.
inline constexpr std::int64_t ZT_ENGINE_STAND_IN_BYTES = std::int64_t{120} << 20;

// How often the limits are read again while the game plays (and at each stage's start).
inline constexpr std::chrono::milliseconds ZT_MEMORY_LIMIT_READ_PERIOD{1000};

// Sets the limit and logs it with where it came from, and charges what the process holds now
// (code, libraries, the graphics driver, the engine's fonts: the resident figure, with
// ZT_ENGINE_STAND_IN_BYTES where no engine runs); false, with the
// reason logged as an error (and put in `reason` when given), when HALVERN_MEMORY_LIMIT is not a
// size the player takes.
bool ZT_SetMemoryLimit(std::string* reason = nullptr);

// What the ledger's checkLimit calls once ZT_SetMemoryLimit set the limit: the cgroup's limit
// and its use, and RLIMIT_AS, read again (the group found at the start, not searched for again);
// the limit they leave is the ledger's from then on, what the allocator keeps given back when it
// fell, and a change logged ("Memory limit now ...").
void ZT_ReadMemoryLimitAgain();

// Whether a limit read again has moved from `from` enough to be told (logged, a notice made
// again): 8 MiB or a 32nd of it. The other processes' use moves it a little at every read.
bool ZT_MemoryLimitMoved(std::int64_t from, std::int64_t to) noexcept;

// Charges what the player's own memory has grown by since: what the resident figure shows past
// every charge (the device, the toolkit's face and what the start made of them), once the
// game's fixed holdings are made and before its pictures and sounds. Returns what the player's
// own now holds in the ledger.
std::int64_t ZT_ChargePlayerOwn();

// Why an allocation for the game failed where no holder could refuse it (the start's project and
// pools, a stage's own data: RLIMIT_AS or the machine met first): the limits read again, then
// "the game's data would take the game's memory past its limit of ..." naming the kernel's limit
// that sets it, or, under none, that the system had no more.
std::string ZT_DataPastMemoryLimit();

// The lowest limit the kernel holds the process to (its cgroups', what RLIMIT_AS leaves), as the
// last ZT_SetMemoryLimit read it; nothing without one. No HALVERN_MEMORY_LIMIT raises the limit
// past it.
std::optional<hvn::HardMemoryLimit> ZT_HardMemoryLimit();
