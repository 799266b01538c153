#pragma once
// The text accumulator behind formatting, printing and logging.
#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

struct FormatData {
    String text;
    int32 decimalPlaces = 5;

    void setDecimalPlaces(int32 places) noexcept { decimalPlaces = places; }
};

} // namespace hvn
