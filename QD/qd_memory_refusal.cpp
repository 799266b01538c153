#include "QD/qd_memory_refusal.hpp"

#include <mutex>
#include <set>
#include <utility>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/text/unicode.hpp"

namespace {

// Names the file once a kind of holding: `why` follows "is not loaded: ".
void NameOnce(const std::string& name, const char* what, const std::string& why) {
    static std::mutex lock;
    static std::set<std::pair<std::string, std::string>> named;
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (!named.emplace(name, what).second) {
            return;
        }
    }
    const std::string text = hvn::Unicode::ToUTF8(hvn::Unicode::FromCodePage(name, "CP932")) + " is not loaded: " + why;
    hvn::Logger.write(hvn::LogKind::Warning, hvn::Unicode::FromUTF8(text));
}

} // namespace

void QD_NameMemoryRefusal(const std::string& name, std::int64_t bytes, const char* what) {
    NameOnce(name, what,
             "its " + hvn::FormatMemorySize(bytes) + " of " + what + " would take the game's memory " +
                 hvn::PastTheMemoryLimit());
}

void QD_NameMemoryRefusalPast(const std::string& name, std::int64_t room, const char* what) {
    NameOnce(name, what,
             "its " + std::string(what) + " would take more than the " + hvn::FormatMemorySize(room) +
                 " the game's memory limit of " + hvn::FormatMemorySize(hvn::MemoryLedger::Process().limit()) +
                 " leaves (HALVERN_MEMORY_LIMIT sets it)");
}
