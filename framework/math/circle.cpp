/*
 * Writes circles and ellipses as text tuples, centre first, then the radius or the two semi-axes.
 */
#include "framework/math/ellipse.hpp"
#include "framework/math/tuple_text.hpp"

namespace hvn {

void Formatter(FormatData& data, const Circle& value) { detail::AppendDoubleTuple(data, {value.x, value.y, value.r}); }

void Formatter(FormatData& data, const Ellipse& value) {
    detail::AppendDoubleTuple(data, {value.x, value.y, value.a, value.b});
}

} // namespace hvn
