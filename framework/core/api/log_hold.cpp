/*
 * Keeps a thread's log entries and later replays them through Logger. A thread-local pointer names
 * the hold in force, and each Scope saves the one before it.
 */
#include "framework/core/api/log_hold.hpp"

#include <utility>

namespace hvn {

namespace {
thread_local LogHold* t_hold = nullptr;
} // namespace

void LogHold::write() { write(String()); }

void LogHold::write(const String& prefix) {
    // Taken out first, so a later write, such as the destructor's, does not repeat them.
    const std::vector<Entry> entries = std::exchange(m_entries, {});
    // Written where this thread's entries go now, but never back into this hold.
    LogHold* const held = t_hold;
    if (t_hold == this) t_hold = nullptr;
    for (const Entry& entry : entries) {
        if (entry.onceId) {
            Logger.writeOnce(entry.kind, *entry.onceId, prefix + entry.text);
        } else {
            Logger.write(entry.kind, prefix + entry.text);
        }
    }
    t_hold = held;
}

LogHold::Scope::Scope(LogHold& hold) noexcept : m_previous(std::exchange(t_hold, &hold)) {}

// Scopes must end in reverse order on the thread that made them, or a wrong hold is restored.
LogHold::Scope::~Scope() { t_hold = m_previous; }

LogHold* LogHold::OfThisThread() noexcept { return t_hold; }

void LogHold::add(LogKind kind, std::optional<uint32> onceId, const String& text) {
    m_entries.push_back({kind, onceId, text});
}

} // namespace hvn
