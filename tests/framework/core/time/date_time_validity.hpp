#pragma once
// Which DateTimes are valid: one table for DateTime::isValid and the script's DateTime.isValid(),
// so that the two cannot disagree.
#include "framework/core/time/date_time.hpp"

namespace hvn::test {

struct DateTimeValidity {
    DateTime time;
    bool valid;
};

inline constexpr DateTimeValidity DateTimeValidityCases[] = {
    {{2024, 2, 29, 23, 59, 59, 999}, true},
    {{2024, 2, 29, 0, 0, 0, 0}, true},
    {{2023, 2, 29, 0, 0, 0, 0}, false},
    {{2024, 2, 30, 0, 0, 0, 0}, false},
    {{0, 0, 0, 0, 0, 0, 0}, false},
    {{2024, 2, 29, 24, 0, 0, 0}, false},
    {{2024, 2, 29, 0, 60, 0, 0}, false},
    {{2024, 2, 29, 0, 0, 60, 0}, false},
    {{2024, 2, 29, 0, 0, 0, 1000}, false},
    {{2024, 2, 29, -1, 0, 0, 0}, false},
    {{2024, 2, 29, 0, -1, 0, 0}, false},
    {{2024, 2, 29, 0, 0, -1, 0}, false},
    {{2024, 2, 29, 0, 0, 0, -1}, false},
};

} // namespace hvn::test
