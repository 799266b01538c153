#pragma once
// Internal: the "(a, b, ...)" text shared by the math types' Formatter overloads.
#include <initializer_list>

#include "framework/core/format_data.hpp"

namespace hvn::detail {

// Integers in decimal, built in one stack buffer and appended in one step.
void AppendIntTuple(FormatData& data, std::initializer_list<int32> values);

// Doubles in fixed notation with the FormatData's decimal places, trailing zeros trimmed.
void AppendDoubleTuple(FormatData& data, std::initializer_list<double> values);

} // namespace hvn::detail
