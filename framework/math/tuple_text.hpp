#pragma once
// Internal: the "(a, b, ...)" text shared by the math types' Formatter overloads.
#include <cstddef>
#include <initializer_list>

#include "framework/core/text/format_data.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn::detail {

// Integers in decimal, built in one stack buffer and appended in one step.
void AppendIntTuple(FormatData& data, std::initializer_list<int32> values);

// Doubles in fixed notation with the FormatData's decimal places, trailing zeros trimmed.
void AppendDoubleTuple(FormatData& data, std::initializer_list<double> values);

// "(" + each point as "(x, y)" with the given decimal places, joined by ", " + ")".
void AppendVec2Tuple(FormatData& data, const Vec2* points, std::size_t count, int32 decimalPlaces);

} // namespace hvn::detail
