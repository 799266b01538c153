/*
 * Writes parenthesised, comma-separated tuples onto the end of a FormatData's text, keeping what
 * is already there. The point list reuses the tuple of doubles for its inner pairs.
 */
#include "framework/math/tuple_text.hpp"

#include "framework/core/text/formatter.hpp"

namespace hvn::detail {

void AppendIntTuple(FormatData& data, std::initializer_list<int32> values) {
    // The buffer holds 96 units: enough for four int32 values ("(" + 4 * 11 + 3 * 2 + ")").
    FixedBuffer buffer;
    buffer.write(U'(');
    // The separator goes before each value but the first, so an empty list gives "()".
    bool first = true;
    for (const int32 value : values) {
        if (!first) buffer.write(U", ");
        buffer.writeInt32(value);
        first = false;
    }
    buffer.write(U')');
    data.text.append(buffer.view());
}

void AppendDoubleTuple(FormatData& data, std::initializer_list<double> values) {
    data.text.push_back(U'(');
    bool first = true;
    for (const double value : values) {
        if (!first) data.text.append(StringView(U", "));
        data.text.append(FormatFixedDouble(value, data.decimalPlaces, false));
        first = false;
    }
    data.text.push_back(U')');
}

void AppendVec2Tuple(FormatData& data, const Vec2* points, std::size_t count, int32 decimalPlaces) {
    // A scratch FormatData carries the requested decimal places, leaving the caller's setting
    // untouched.
    FormatData point;
    point.decimalPlaces = decimalPlaces;
    data.text.push_back(U'(');
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) data.text.append(StringView(U", "));
        // Without this, each point would be appended together with all the points before it.
        point.text.clear();
        AppendDoubleTuple(point, {points[i].x, points[i].y});
        data.text.append(point.text);
    }
    data.text.push_back(U')');
}

} // namespace hvn::detail
