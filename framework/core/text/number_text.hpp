#pragma once
// Internal helpers shared by the number formatting functions and the Formatter overloads.
#include "framework/core/base/types.hpp"

namespace hvn::detail {

// Room for any 64-bit integer with its sign.
inline constexpr size_t IntegerBufferSize = 21;
// Room for any FormatFixedDouble text (60 + 1 + 60 digits in fixed form, up to 343 in shortest).
inline constexpr size_t DoubleBufferSize = 384;

// Writes the decimal digits of the value, ending at `end`, two digits per division by 100.
// Returns the first unit written.
char32_t* WriteDecimal(uint64 magnitude, bool negative, char32_t* end) noexcept;

// Writes FormatFixedDouble's ASCII text into the buffer; returns its length.
size_t WriteFixedDouble(double value, int32 decimalPlaces, bool keepTrailingZeros,
                        char (&buffer)[DoubleBufferSize]) noexcept;

} // namespace hvn::detail
