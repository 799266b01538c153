/*
 * Bounds the width first, because the height's limit is computed from it.
 */
#include "QD/qd_screen_size.hpp"

#include <algorithm>

#include "QD/qd_read_bounded.hpp"

void QD_BoundScreenSize(std::int32_t& width, std::int32_t& height, QD_CORRECTION_SINK* sink) {
    width = QD_ClampLoaded(width, 1, QD_MAX_SCREEN_SIDE, "SCREENW", sink);
    // The width is at least 1 by now, so the division is defined. A width of 4096 allows 2304
    // lines, 1920 the full 4096.
    const auto tallest = static_cast<std::int32_t>(std::min<std::int64_t>(QD_MAX_SCREEN_SIDE, QD_MAX_SCREEN_PIXELS / width));
    height = QD_ClampLoaded(height, 1, tallest, "SCREENH", sink);
}
