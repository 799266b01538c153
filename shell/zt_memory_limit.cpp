#include "shell/zt_memory_limit.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/base/error.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_save_file.hpp"

bool ZT_SetMemoryLimit(std::string* reason) {
    const char* value = std::getenv("HALVERN_MEMORY_LIMIT");
    hvn::MemoryLimit limit;
    try {
        limit = hvn::ChooseMemoryLimit(value != nullptr ? std::optional<std::string_view>(value) : std::nullopt,
                                       hvn::ReadMachineMemory());
    } catch (const hvn::Error& error) {
        ZT_LogLine(hvn::LogKind::Error, hvn::Unicode::ToUTF8(error.message()));
        if (reason != nullptr) {
            *reason = hvn::Unicode::ToUTF8(error.message());
        }
        return false;
    }
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    ledger.setLimit(limit.bytes);
    static bool baseCharged = false;
    if (!baseCharged) {
        ledger.charge(ZT_PLAYER_BASE_BYTES);
        baseCharged = true;
    }
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's shadow memory is not the player's: the headroom alone stands for what the
    // ledger does not see.
    ledger.watchResident(ZT_MemoryHeadroom(limit.bytes), nullptr);
#else
    ledger.watchResident(ZT_MemoryHeadroom(limit.bytes), &hvn::ResidentBytes);
#endif
    if (!limit.lowered.empty()) {
        ZT_LogLine(hvn::LogKind::Warning, limit.lowered);
    }
    ZT_LogLine(hvn::LogKind::App, "Memory limit " + hvn::FormatMemorySize(limit.bytes) + " (" + limit.source +
                                       "): what the game's pictures, sounds and other data may take with the player");
    return true;
}
