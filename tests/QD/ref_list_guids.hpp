#pragma once
// The GUIDs of a collected reference list, in order, for comparing whole lists in tests.
#include <cstdint>
#include <vector>

#include "QD/qd_collect.hpp"

inline std::vector<std::int32_t> Guids(const QD_REF_LIST& list) {
    std::vector<std::int32_t> guids;
    for (const QD_GUIDREF& ref : list) {
        guids.push_back(ref.GUID);
    }
    return guids;
}
