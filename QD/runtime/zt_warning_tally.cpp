/*
 * Logs the first text of each kind at once and counts the repeats, which a flush sums up in one
 * line per repeated kind.
 */
#include "QD/runtime/zt_warning_tally.hpp"

#include "QD/qd_archive_log.hpp"

bool ZT_WARNING_TALLY::Counted(std::string_view kind) {
    const auto it = m_said.find(kind);
    if (it == m_said.end()) {
        return false;
    }
    // The kind's count lasts until the flush; the one in m_counts runs on.
    ++it->second.repeats;
    ++m_counts.repeats;
    return true;
}

void ZT_WARNING_TALLY::Say(std::string_view kind, const std::string& text) {
    if (Counted(kind)) {
        return;
    }
    m_said.emplace(std::string(kind), SAID{text, 0});
    QD_LogArchive(hvn::LogKind::Warning, text);
    ++m_counts.lines;
}

void ZT_WARNING_TALLY::Flush() {
    for (const auto& [kind, said] : m_said) {
        if (said.repeats > 0) {
            // A kind's later texts may name other values than its first.
            const char* more = kind == said.first ? (said.repeats == 1 ? " more time)" : " more times)")
                                                  : " more like it)";
            QD_LogArchive(hvn::LogKind::Warning, said.first + " (" + std::to_string(said.repeats) + more);
            ++m_counts.lines;
        }
    }
    // Emptying the map makes every kind new, and a second flush, such as the destructor's, then
    // writes nothing.
    m_said.clear();
}
