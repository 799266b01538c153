/*
 * Checks stored integers against a range and swaps those outside it for a replacement, reporting
 * to the sink if there is one, else to the archive log.
 */
#include "QD/qd_read_bounded.hpp"

#include <cstdio>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_node_read.hpp"

// The key doubles as the name in the warning: -3 reads as 0 and 70000 as 65536.
std::int32_t QD_ReadCount(const QD_NODE& node, std::string_view key) {
    return QD_ClampLoaded(QD_ReadInt(node, key, 0), 0, QD_kMaxRecords, key);
}

std::int32_t QD_ReplaceLoaded(std::int32_t value, std::int32_t lo, std::int32_t hi, std::int32_t replacement,
                              std::string_view what, QD_CORRECTION_SINK* sink) {
    if (value >= lo && value <= hi) {
        return value;
    }
    if (sink != nullptr && sink->Counted(what)) {
        return replacement;
    }
    // A string_view need not end in NUL, hence the explicit length; snprintf cuts text that is too
    // long for the buffer.
    char text[128];
    std::snprintf(text, sizeof text, "%.*s %d is outside %d to %d; read as %d", static_cast<int>(what.size()),
                  what.data(), value, lo, hi, replacement);
    if (sink != nullptr) {
        sink->Say(what, text);
    } else {
        QD_LogArchive(hvn::LogKind::Warning, text);
    }
    return replacement;
}
