#pragma once
// Counts of stored record lists ("POINTNUM", "JOINTNUM", ...). Entries a count names but the data
// lacks read as empty records, so the count alone decides how many records are made; a damaged
// count must not make the reader build records without end.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "QD/qd_node.hpp"

// Largest number of records one stored list may make; far above what any game holds.
inline constexpr std::int32_t QD_kMaxListCount = 1 << 16;

// The count stored under key (fallback when absent), limited to 0 .. QD_kMaxListCount.
inline std::int32_t QD_ReadCount(const QD_NODE& node, std::string_view key, std::int32_t fallback = 0) noexcept {
    const QD_NODE_RECORD* record = node.Find(key);
    const std::int32_t count = record != nullptr ? record->Int() : fallback;
    return std::clamp(count, 0, QD_kMaxListCount);
}
