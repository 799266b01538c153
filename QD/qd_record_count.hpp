#pragma once
// The count key of a stored record list ("PLACENUM", "WEAPONNUM", ...), bounded so damaged data
// cannot ask for billions of records: below 0 reads as 0, above QD_kMaxRecords as QD_kMaxRecords
// (logged). Absent reads as 0.
#include <cstdint>
#include <string_view>

class QD_NODE;

// Far above what the editor makes for one list, far below what would exhaust memory.
inline constexpr std::int32_t QD_kMaxRecords = 65536;

std::int32_t QD_ReadCount(const QD_NODE& node, std::string_view key);
