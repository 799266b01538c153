// Text forms of the vector types.
#include "framework/core/values/vector4d.hpp"
#include "framework/math/tuple_text.hpp"

namespace hvn {

// Integer coordinates take the integer path, so the decimal places setting has no effect here: (3,
// -4) stays "(3, -4)".
void Formatter(FormatData& data, const Point& value) { detail::AppendIntTuple(data, {value.x, value.y}); }

// The float coordinates widen to double without loss, so this shares the tuple code of the double
// vectors.
void Formatter(FormatData& data, const Float2& value) { detail::AppendDoubleTuple(data, {value.x, value.y}); }

void Formatter(FormatData& data, const Vec2& value) { detail::AppendDoubleTuple(data, {value.x, value.y}); }

void Formatter(FormatData& data, const Vec3& value) { detail::AppendDoubleTuple(data, {value.x, value.y, value.z}); }

void Formatter(FormatData& data, const Vec4& value) {
    detail::AppendDoubleTuple(data, {value.x, value.y, value.z, value.w});
}

} // namespace hvn
