#include "shell/zt_memory_limit.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/base/error.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_save_file.hpp"

bool ZT_SetMemoryLimit() {
    const char* value = std::getenv("HALVERN_MEMORY_LIMIT");
    hvn::MemoryLimit limit;
    try {
        limit = hvn::ChooseMemoryLimit(value != nullptr ? std::optional<std::string_view>(value) : std::nullopt);
    } catch (const hvn::Error& error) {
        ZT_LogLine(hvn::LogKind::Error, hvn::Unicode::ToUTF8(error.message()));
        return false;
    }
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    ledger.setLimit(limit.bytes);
    static bool baseCharged = false;
    if (!baseCharged) {
        ledger.charge(ZT_PLAYER_BASE_BYTES + limit.bytes / ZT_MEMORY_HEADROOM_DIVISOR);
        baseCharged = true;
    }
    ZT_LogLine(hvn::LogKind::App, "Memory limit " + hvn::FormatMemorySize(limit.bytes) + " (" + limit.source +
                                       "): what the game's pictures, sounds and other data may take with the player");
    return true;
}
