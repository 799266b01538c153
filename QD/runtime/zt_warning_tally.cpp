#include "QD/runtime/zt_warning_tally.hpp"

#include "QD/qd_archive_log.hpp"

void ZT_WARNING_TALLY::Say(const std::string& text) {
    const auto [it, first] = m_repeats.try_emplace(text, 0);
    if (first) {
        QD_LogArchive(hvn::LogKind::Warning, text);
    } else {
        ++it->second;
    }
}

void ZT_WARNING_TALLY::Flush() {
    for (const auto& [text, repeats] : m_repeats) {
        if (repeats > 0) {
            QD_LogArchive(hvn::LogKind::Warning, text + " (" + std::to_string(repeats) +
                                                     (repeats == 1 ? " more time)" : " more times)"));
        }
    }
    m_repeats.clear();
}
