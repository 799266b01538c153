#pragma once
// The number of records a list's count key asks for, bounded: an absent key or a negative count is
// none, and a count above `limit` is cut to it with a warning. Records beyond the stored children
// load as empty ones, so the count alone decides how many are made; the bound keeps a damaged
// count from allocating without end.
#include <cstdint>
#include <string_view>

class QD_NODE;

std::int32_t QD_ReadRecordCount(const QD_NODE& node, std::string_view countKey, std::int32_t limit);
