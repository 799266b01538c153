#include "QD/qd_record_count.hpp"

#include <cstdio>
#include <string>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_node_read.hpp"

std::int32_t QD_ReadCount(const QD_NODE& node, std::string_view key) {
    const std::int32_t count = QD_ReadInt(node, key, 0);
    if (count > QD_kMaxRecords) {
        char text[96];
        std::snprintf(text, sizeof text, "%.*s %d is above %d; only the first %d records are read",
                      static_cast<int>(key.size()), key.data(), count, QD_kMaxRecords, QD_kMaxRecords);
        QD_LogArchive(hvn::LogKind::Warning, text);
        return QD_kMaxRecords;
    }
    return count < 0 ? 0 : count;
}
