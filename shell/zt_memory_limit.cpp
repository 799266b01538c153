#include "shell/zt_memory_limit.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/base/error.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_save_file.hpp"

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

} // namespace

std::optional<hvn::HardMemoryLimit> ZT_HardMemoryLimit() { return HardLimit(); }

bool ZT_SetMemoryLimit(std::string* reason) {
    const char* value = std::getenv("HALVERN_MEMORY_LIMIT");
    hvn::MemoryLimit limit;
    const hvn::MachineMemory machine = hvn::ReadMachineMemory();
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
    ledger.setLimit(limit.bytes, limit.hard.has_value());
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
    // Under RLIMIT_AS what is mapped later without being held (the workers' stacks, a library's
    // reservations) takes room as a charge would.
    if (machine.addressSpace) {
        ledger.watchAddressSpace(machine.addressSpace->bytes, &hvn::MappedNotResidentBytes);
    }
#endif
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
