#pragma once
// The demo's project data with its characters stating lists at their readers' most (65,536
// physics shapes or effect settings each), their children absent: what a valid project of the
// demo's size (87 KB) can ask a load to make, within the load budget. The project load's
// benchmarks and fuzz seeds are made of it.
#include <cstdint>
#include <string_view>

#include "QD/qd_mng.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"

namespace hvn::test {

// The demo's 12 characters stating 65,536 entries each: 786,432 in all.
inline constexpr std::int32_t kManyRecordsCharacters = 12;
inline constexpr std::int32_t kManyRecordsEach = 65536;

// Writes `countKey` = kManyRecordsEach into the first kManyRecordsCharacters character managers of
// the project tree `root` (a body switched on for "B2_SHAPENUM"); returns how many it changed.
inline std::int32_t StateManyRecords(QD_NODE& root, const char* countKey) {
    std::int32_t stated = 0;
    for (QD_NODE* mng : root.Children()) {
        const QD_NODE_RECORD* kind = mng->Find("MNGID");
        if (stated < kManyRecordsCharacters && kind != nullptr && kind->Int() == QD_KIND_OBJECT) {
            mng->WriteInt(countKey, kManyRecordsEach);
            if (std::string_view(countKey) == "B2_SHAPENUM") {
                mng->WriteBool("B2_ENABLE", true);
            }
            ++stated;
        }
    }
    return stated;
}

} // namespace hvn::test
