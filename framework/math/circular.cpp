/*
 * Writes an OffsetCircular as text by handing centre, r and theta, unconverted, to the shared
 * tuple writer.
 */
#include "framework/math/circular.hpp"

#include "framework/math/tuple_text.hpp"

namespace hvn {

void Formatter(FormatData& data, const OffsetCircular& value) {
    detail::AppendDoubleTuple(data, {value.center.x, value.center.y, value.r, value.theta});
}

} // namespace hvn
