#include "shell/zt_memory_limit.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/base/error.hpp"
#include "framework/core/base/freed_memory.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_save_file.hpp"
#include "sys/machine/address_space.hpp"
#include "sys/machine/process_memory.hpp"

namespace hvn {

std::string HardMemoryLimit::shown() const {
    std::string text = name + " of " + FormatMemorySize(bytes);
    if (taken > 0) text += ", less " + FormatMemorySize(taken) + " " + takenBy;
    if (kernel > 0) text += (taken > 0 ? " and " : ", less ") + FormatMemorySize(kernel) + " the kernel holds for the group";
    return text;
}

const char* HardMemoryLimit::kind() const noexcept {
    return name.starts_with("the address space") ? "the address space RLIMIT_AS allows" : "the cgroup's memory limit";
}

std::optional<HardMemoryLimit> LowestHardLimit(const MachineMemory& machine) {
    if (machine.cgroup && (!machine.addressSpace || machine.cgroup->left() <= machine.addressSpace->left())) {
        return machine.cgroup;
    }
    return machine.addressSpace;
}

MemoryLimit MachineMemoryLimit(const MachineMemory& machine) {
    const int64 share = machine.physical / MachineLimitShareDivisor;
    const std::optional<HardMemoryLimit> hard = LowestHardLimit(machine);
    if (hard && hard->left() < std::max(share, MinimumMemoryLimit)) {
        // Past it the kernel ends the player or fails its allocations: the floor does not raise it.
        std::string source = hard->shown();
        if (hard->left() < MinimumMemoryLimit) source += ", below the floor of " + FormatMemorySize(MinimumMemoryLimit);
        return {hard->left(), source, {}, hard};
    }
    if (share < MinimumMemoryLimit) {
        return {MinimumMemoryLimit,
                "the floor; half of the machine's " + FormatMemorySize(machine.physical) + " is less",
                {},
                std::nullopt};
    }
    return {share, "half of the machine's " + FormatMemorySize(machine.physical), {}, std::nullopt};
}

void TakeCgroupLimit(MachineMemory& machine, const sys::machine::CgroupMemory& cgroup, int64 own) {
    machine.cgroup.reset();
    machine.cgroupUnfound.clear();
    if (const std::optional<sys::machine::CgroupLimit>& group = cgroup.limit) {
        // The group's use less the player's own and the kernel's for the group is what the rest
        // of the group holds.
        machine.cgroup = HardMemoryLimit{group->bytes, "the cgroup's " + group->file,
                                         std::max<int64>(group->used - group->kernel - own, 0),
                                         "its other processes hold", group->kernel};
    }
    if (!cgroup.unfound) return;
    const std::string searched = "The player's cgroup was not found within " +
                                 std::to_string(sys::machine::CgroupSearchTime.count() / 1000) +
                                 " s of searching the groups its cgroup namespace shows: ";
    if (machine.cgroup) {
        machine.cgroup->name = "the lowest " + cgroup.limit->file + " of the cgroups that may hold it";
        machine.cgroupUnfound = searched + "its limit is taken as the lowest of those that may hold it";
    } else {
        // A limit past the group's ends the player at the OOM killer: the floor is no guess past it.
        machine.cgroup = HardMemoryLimit{MinimumMemoryLimit, "the floor, for a cgroup not found,", 0, ""};
        machine.cgroupUnfound = searched + "none of those that may hold it sets a limit, so the floor is taken";
    }
}

MachineMemory ReadMachineMemory() { return ReadMachineMemory(sys::machine::ReadCgroupMemoryLimit()); }

MachineMemory ReadMachineMemory(const sys::machine::CgroupMemory& cgroup) {
    MachineMemory machine;
    machine.physical = sys::machine::PhysicalMemoryBytes();
    if (machine.physical <= 0) machine.physical = int64{8} << 30;
    const sys::machine::StatmPages statm = sys::machine::ReadStatm();
    const int64 page = sys::machine::PageBytes();
    TakeCgroupLimit(machine, cgroup, std::max<int64>(statm.resident - statm.shared, 0) * page);
    if (const std::optional<int64> allowed = sys::machine::AddressSpaceLimit()) {
        // The address space counts what is mapped and not held (threads' stacks, the allocator's
        // and the driver's reservations) beside what the ledger sees resident.
        machine.addressSpace = HardMemoryLimit{*allowed, "the address space RLIMIT_AS allows",
                                               std::max<int64>(statm.size - statm.resident, 0) * page,
                                               "the player maps without holding"};
    }
    return machine;
}

MemoryLimit ChooseMemoryLimit(std::optional<std::string_view> value, const MachineMemory& machine) {
    if (!value) return MachineMemoryLimit(machine);
    const std::string shown = "HALVERN_MEMORY_LIMIT=" + std::string(*value);
    const std::optional<int64> bytes = ParseMemorySize(*value);
    if (!bytes) {
        throw ParseError(Unicode::FromUTF8(shown + " is not a memory size: write it as a number with K, M or G after "
                                                   "it, such as 512M or 2G"));
    }
    if (*bytes < MinimumMemoryLimit) {
        throw ParseError(Unicode::FromUTF8(shown + " is below the least the player needs, 256M"));
    }
    MemoryLimit limit{*bytes, shown, {}, std::nullopt};
    // Past a hard limit the kernel would end the process, or fail its allocations, before the
    // ledger refused anything: lowered to what it leaves, even below the floor.
    if (const std::optional<HardMemoryLimit> hard = LowestHardLimit(machine); hard && hard->left() < limit.bytes) {
        limit.bytes = hard->left();
        limit.source = shown + ", lowered to " + hard->shown();
        limit.lowered = shown + " is past " + hard->shown() + ": the limit is " + FormatMemorySize(limit.bytes);
        limit.hard = hard;
    }
    return limit;
}

} // namespace hvn

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's shadow memory is in the resident figure: the player's own as a normal build
// measures it at its most (the demo with the graphics driver and the face).
constexpr std::int64_t kSanitizedOwnBytes = std::int64_t{170} << 20;
#endif

// The player's own memory in the process's ledger, for the process's life.
hvn::LedgerCharge& OwnCharge() {
    static hvn::LedgerCharge own(hvn::MemoryLedger::Process());
    return own;
}

std::optional<hvn::HardMemoryLimit>& HardLimit() {
    static std::optional<hvn::HardMemoryLimit> hard;
    return hard;
}

// What the limit was chosen from, to choose it again while the game plays.
struct LIMIT_WATCH {
    hvn::sys::machine::CgroupMemory cgroup;
    std::optional<std::string> variable; // HALVERN_MEMORY_LIMIT's value at the start
    std::int64_t logged = 0;             // the limit last logged
};
LIMIT_WATCH& Watch() {
    static LIMIT_WATCH watch;
    return watch;
}

// The ledger's limit and the address space it counts, from what the machine leaves.
void ApplyLimit(const hvn::MemoryLimit& limit, const hvn::MachineMemory& machine) {
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    ledger.setLimit(limit.bytes, limit.hard.has_value(), limit.hard ? limit.hard->kind() : nullptr);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Under RLIMIT_AS what is mapped later without being held (the workers' stacks, a library's
    // reservations) takes room as a charge would.
    if (machine.addressSpace) {
        ledger.watchAddressSpace(machine.addressSpace->bytes, &hvn::MappedNotResidentBytes);
    } else if (ledger.watchesAddressSpace()) {
        ledger.watchAddressSpace(hvn::MemoryLedger::NoLimit, nullptr);
    }
#else
    (void)machine;
#endif
}

} // namespace

std::optional<hvn::HardMemoryLimit> ZT_HardMemoryLimit() { return HardLimit(); }

std::string ZT_DataPastMemoryLimit() {
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    ledger.checkLimit(true);
    if (!ledger.limitIsHard()) {
        // Not a limit the ledger was told of (or none set yet): the machine's own memory.
        return "the memory the game's data needs could not be had from the system";
    }
    return "the game's data would take the game's memory " + hvn::PastTheMemoryLimit();
}

bool ZT_SetMemoryLimit(std::string* reason) {
    const char* value = std::getenv("HALVERN_MEMORY_LIMIT");
    hvn::MemoryLimit limit;
    Watch().cgroup = hvn::sys::machine::ReadCgroupMemoryLimit();
    const hvn::MachineMemory machine = hvn::ReadMachineMemory(Watch().cgroup);
    HardLimit() = hvn::LowestHardLimit(machine);
    if (!machine.cgroupUnfound.empty()) {
        ZT_LogLine(hvn::LogKind::Warning, machine.cgroupUnfound);
    }
    try {
        limit = hvn::ChooseMemoryLimit(value != nullptr ? std::optional<std::string_view>(value) : std::nullopt,
                                       machine);
    } catch (const hvn::Error& error) {
        ZT_LogLine(hvn::LogKind::Error, hvn::Unicode::ToUTF8(error.message()));
        if (reason != nullptr) {
            *reason = hvn::Unicode::ToUTF8(error.message());
        }
        return false;
    }
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    ledger.setLimit(limit.bytes, limit.hard.has_value(), limit.hard ? limit.hard->kind() : nullptr);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    if (OwnCharge().bytes() == 0) {
        OwnCharge().force(kSanitizedOwnBytes);
    }
    // A sanitizer's shadow memory is not the player's: the headroom alone stands for what the
    // ledger does not see.
    ledger.watchResident(ZT_MEMORY_HEADROOM_BYTES, nullptr);
#else
    if (OwnCharge().bytes() == 0) {
        // Measured on this machine: the graphics driver alone differs by tens of MiB between
        // machines and drivers. A process without the engine stands in for the player.
        OwnCharge().force(hvn::ResidentBytes() + (hvn::HalvernEngine::instance == nullptr ? ZT_ENGINE_STAND_IN_BYTES : 0));
    }
    ledger.watchResident(ZT_MEMORY_HEADROOM_BYTES, &hvn::ResidentBytes);
#endif
    ApplyLimit(limit, machine);
    Watch().variable = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    Watch().logged = limit.bytes;
    ledger.watchLimit(&ZT_ReadMemoryLimitAgain, ZT_MEMORY_LIMIT_READ_PERIOD);
    if (!limit.lowered.empty()) {
        ZT_LogLine(hvn::LogKind::Warning, limit.lowered);
    }
    ZT_LogLine(hvn::LogKind::App, "Memory limit " + hvn::FormatMemorySize(limit.bytes) + " (" + limit.source +
                                       "): what the game's pictures, sounds and other data may take with the player");
    return true;
}

std::int64_t ZT_ChargePlayerOwn() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // What the resident figure shows past the charges becomes the player's own, counted once: the
    // headroom is again what it stands for, on top of it.
    if (const std::int64_t grown = hvn::MemoryLedger::Process().claimUnseen(); grown > 0) {
        OwnCharge().force(OwnCharge().bytes() + grown);
    }
#endif
    return OwnCharge().bytes();
}

void ZT_ReadMemoryLimitAgain() {
    LIMIT_WATCH& watch = Watch();
    watch.cgroup = hvn::sys::machine::CgroupMemoryAgain(watch.cgroup);
    const hvn::MachineMemory machine = hvn::ReadMachineMemory(watch.cgroup);
    hvn::MemoryLimit limit;
    try {
        limit = hvn::ChooseMemoryLimit(
            watch.variable ? std::optional<std::string_view>(*watch.variable) : std::nullopt, machine);
    } catch (const hvn::Error&) {
        return; // taken at the start: not met here
    }
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    const std::int64_t before = ledger.limit();
    HardLimit() = hvn::LowestHardLimit(machine);
    ApplyLimit(limit, machine);
    if (limit.bytes < before) {
        // What the allocator keeps goes back, so that the resident figure shows what is held.
        hvn::GiveBackFreedMemory();
        ledger.checkResident();
    }
    if (ZT_MemoryLimitMoved(watch.logged, limit.bytes)) {
        watch.logged = limit.bytes;
        ZT_LogLine(hvn::LogKind::App, "Memory limit now " + hvn::FormatMemorySize(limit.bytes) + " (" + limit.source +
                                           ")");
    }
}

bool ZT_MemoryLimitMoved(std::int64_t from, std::int64_t to) noexcept {
    const std::int64_t moved = to > from ? to - from : from - to;
    return moved >= std::max<std::int64_t>(std::int64_t{8} << 20, from / 32);
}
