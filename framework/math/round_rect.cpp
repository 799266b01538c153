/*
 * Writes a RoundRect as a five-value tuple ending in the stored radius.
 */
#include "framework/math/round_rect.hpp"

#include "framework/math/tuple_text.hpp"

namespace hvn {

void Formatter(FormatData& data, const RoundRect& value) {
    detail::AppendDoubleTuple(data, {value.x, value.y, value.w, value.h, value.r});
}

} // namespace hvn
