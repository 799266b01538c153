#include "QD/qd_memory_refusal.hpp"

#include <mutex>
#include <set>
#include <utility>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/text/unicode.hpp"

void QD_NameMemoryRefusal(const std::string& name, std::int64_t bytes, const char* what) {
    static std::mutex lock;
    static std::set<std::pair<std::string, std::string>> named;
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (!named.emplace(name, what).second) {
            return;
        }
    }
    const hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    const std::string text = hvn::Unicode::ToUTF8(hvn::Unicode::FromCodePage(name, "CP932")) + " is not loaded: its " +
                             hvn::FormatMemorySize(bytes) + " of " + what +
                             " would take the game's memory past its limit of " +
                             hvn::FormatMemorySize(ledger.limit()) + " (HALVERN_MEMORY_LIMIT sets it)";
    hvn::Logger.write(hvn::LogKind::Warning, hvn::Unicode::FromUTF8(text));
}
