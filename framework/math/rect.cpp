/*
 * Writes both rectangle types as text, in the order x, y, w, h, through the shared tuple helpers.
 */
#include "framework/core/values/rect.hpp"

#include "framework/math/tuple_text.hpp"

namespace hvn {

void Formatter(FormatData& data, const Rect& value) {
    detail::AppendIntTuple(data, {value.x, value.y, value.w, value.h});
}

void Formatter(FormatData& data, const RectF& value) {
    detail::AppendDoubleTuple(data, {value.x, value.y, value.w, value.h});
}

} // namespace hvn
