/*
 * Turns a stored count into a loop bound that callers can use directly, logging when it has to
 * cut.
 */
#include "QD/qd_record_count.hpp"

#include <string>

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/text/unicode.hpp"

std::int32_t QD_ReadRecordCount(const QD_NODE& node, std::string_view countKey, std::int32_t limit) {
    const std::int32_t count = QD_ReadInt(node, countKey, 0);
    // With a limit of 100, -5 gives 0, 100 passes silently, and 101 gives 100 with a warning.
    if (count <= 0) {
        return 0;
    }
    if (count > limit) {
        const std::string line = std::string(countKey) + " " + std::to_string(count) + " exceeds the limit of " +
                                 std::to_string(limit) + "; the rest is ignored";
        hvn::Logger.write(hvn::LogKind::Warning, hvn::Unicode::FromUTF8(line));
        return limit;
    }
    return count;
}
