#pragma once
// Point count of a rounded corner's quarter arc, shared by every shape with rounded corners.
#include <algorithm>

#include "framework/core/base/types.hpp"

namespace hvn::detail {

// scaledRadius is the radius times the renderer's current maximum scale, so the count follows the
// size at which the corner is drawn: 3 up to 1, 5 up to 6, 8 up to 12, then v * 0.2 + 6, at most
// 64. NaN gives the smallest count.
constexpr int32 CornerQuality(double scaledRadius) noexcept {
    if (!(scaledRadius > 1)) return 3;
    if (scaledRadius <= 6) return 5;
    if (scaledRadius <= 12) return 8;
    return static_cast<int32>(std::min(scaledRadius * 0.2 + 6, 64.0));
}

} // namespace hvn::detail
