#pragma once
// Reading numbers from text. Failures throw ParseError naming the text as given.
#include "framework/core/base/types.hpp"
#include "framework/core/text/string_view.hpp"

namespace hvn {

// Radix 0 picks it from the text: "0x"/"0X" hexadecimal, a leading '0' octal, else decimal.
// 2 to 36 are explicit ("0x" is also accepted with 16). White space (U+0009 to U+000D, U+0020,
// U+3000) around the number and one leading '+' or '-' are allowed; a negative text reads only
// as zero ("-0").
template <class Integer>
Integer ParseInt(StringView text, int32 radix = 0);

template <>
uint32 ParseInt<uint32>(StringView text, int32 radix);

} // namespace hvn
