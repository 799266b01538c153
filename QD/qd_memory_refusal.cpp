/*
 * Logs a refused file once for each kind of holding and adds up what the refused holdings would
 * take. Both naming functions build a reason and pass it to NameOnce, which counts under g_lock
 * and then logs; QD_CountMemoryRefusal counts without logging. The two atomics let the query
 * functions answer without the lock.
 */
#include "QD/qd_memory_refusal.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/text/unicode.hpp"

namespace {

std::mutex g_lock;
std::set<std::pair<std::string, std::string>> g_named;
std::map<std::pair<std::string, std::uint64_t>, std::int64_t> g_refused; // by file and variant: the most asked
// Read every frame by the notice: without the lock.
std::atomic<std::int64_t> g_refusedBytes{0};
std::atomic<bool> g_unread{false};

// Adds just the growth over the most asked before for this name and variant: refusals of 100, 250
// and 200 bytes add 100, 150 and 0, so the total is 250. The caller holds g_lock, which guards the
// map.
void Count(const std::string& name, std::uint64_t variant, std::int64_t holds) {
    std::int64_t& most = g_refused[{name, variant}];
    if (holds > most) {
        g_refusedBytes += holds - most;
        most = holds;
    }
}

// Names the file once a kind of holding: `why` follows "is not loaded: ".
void NameOnce(const std::string& name, const char* what, const std::string& why, std::int64_t holds,
              std::uint64_t variant = 0) {
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        // Counted before the check for a repeat, since a file already named may now ask for more.
        Count(name, variant, holds);
        if (std::string_view(what) == "file") {
            g_unread = true;
        }
        if (!g_named.emplace(name, what).second) {
            return;
        }
    }
    // The lock is released by now, so converting and writing the line hold up no other refusal.
    const std::string text = hvn::Unicode::ToUTF8(hvn::Unicode::FromCodePage(name, "CP932")) + " is not loaded: " + why;
    hvn::Logger.write(hvn::LogKind::Warning, hvn::Unicode::FromUTF8(text));
}

} // namespace

void QD_NameMemoryRefusal(const std::string& name, std::int64_t bytes, const char* what, std::int64_t holds,
                          std::uint64_t variant) {
    NameOnce(name, what,
             "its " + hvn::FormatMemorySize(bytes) + " of " + what + " would take the game's memory " +
                 hvn::PastTheMemoryLimit(),
             holds < 0 ? bytes : holds, variant);
}

void QD_NameMemoryRefusalPast(const std::string& name, std::int64_t room, const char* what) {
    // The ledger's own ending names what sets the limit: the variable, or a limit it cannot raise.
    NameOnce(name, what,
             "its " + std::string(what) + " would take more than the " + hvn::FormatMemorySize(room) +
                 " the game's memory has left, " + hvn::PastTheMemoryLimit(),
             room);
}

void QD_CountMemoryRefusal(const std::string& key, std::int64_t holds, std::uint64_t variant) {
    const std::lock_guard<std::mutex> hold(g_lock);
    Count(key, variant, holds);
}

bool QD_RefusedFilesUnread() { return g_unread.load(); }

std::int64_t QD_RefusedFileBytes() { return g_refusedBytes.load(); }
