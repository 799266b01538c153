#pragma once
// Framework state made before the process entry runs and destroyed after it returns. None of it
// uses the engine holder.
#include <array>
#include <mutex>
#include <string_view>

#include "framework/core/base/types.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn::detail {

// Time origin of the early debugger trace (Time::GetMillisec at process start).
extern const uint64 ProcessStartMillisec;

// Serialises the early debugger trace.
std::mutex& TraceLock() noexcept;

// Time origin of every log entry, taken a little after ProcessStartMillisec.
extern const uint64 LoggerStartMillisec;

// The log document's style part (UTF-8): from "</title>" up to the opening "<h2>" of the body.
extern const std::string_view LogDocumentStyle;

// Points (cos t, -sin t) of the regular polygons with 6 to 40 corners, t = j * (2 pi / n), as
// 32-bit floats. The n points of one polygon start at UnitCircleOffset(n).
inline constexpr uint32 UnitCircleMinCorners = 6;
inline constexpr uint32 UnitCircleMaxCorners = 40;
constexpr uint32 UnitCircleOffset(uint32 corners) noexcept {
    return (corners - 6) * (corners + 5) / 2;
}
inline constexpr uint32 UnitCircleTableSize = UnitCircleOffset(UnitCircleMaxCorners + 1);
extern const std::array<Float2, UnitCircleTableSize> UnitCircleTable;

} // namespace hvn::detail
