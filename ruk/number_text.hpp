#pragma once
// Numbers typed into edit fields and numbers shown as text. Text that is not a number, or a
// number out of range, reads as 0.
#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"

namespace ruk {

// Base 16 when the text holds "0x" anywhere, else base 10; leading blanks and a sign are
// accepted and reading stops at the first foreign character. The low 32 bits of the 64-bit
// value; 0 when nothing was read or the value does not fit 64 bits.
hvn::int32 ParseInt(const hvn::String& text);
// 0 when nothing was read, or the value is out of the float range or not finite.
float ParseFloat(const hvn::String& text);

// Width 0: signed decimal. Otherwise the value's 32 bits unsigned, zero-padded to width.
hvn::String IntToString(hvn::int32 value, hvn::int32 width);
// The value's 32 bits in upper-case hexadecimal, zero-padded to width.
hvn::String HexToString(hvn::int32 value, hvn::int32 width);
// Fixed notation, two decimals.
hvn::String FloatToString(float value);

} // namespace ruk
