// The text forms of the curves: their control points, as the triangle and quad write theirs.
#include "framework/core/text/format_data.hpp"
#include "framework/math/bezier.hpp"
#include "framework/math/tuple_text.hpp"

namespace hvn {

void Formatter(FormatData& data, const Bezier2& value) {
    const Vec2 points[3] = {value.p0, value.p1, value.p2};
    detail::AppendVec2Tuple(data, points, 3, data.decimalPlaces);
}

void Formatter(FormatData& data, const Bezier3& value) {
    const Vec2 points[4] = {value.p0, value.p1, value.p2, value.p3};
    detail::AppendVec2Tuple(data, points, 4, data.decimalPlaces);
}

} // namespace hvn
