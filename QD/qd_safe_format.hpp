#pragma once
// printf-style formatting of texts that come from the project data (a HUD work part's text, the
// ranking columns' formats, the project's CONTINUE and COUNTDOWN texts). Such a text is never
// handed to printf unchecked: it is used as a format only when it is literal text, "%%" and at most
// one conversion of the argument's type, without '*', with a width and a precision of at most
// QD_FORMAT_MAX_WIDTH and QD_FORMAT_MAX_PRECISION. An integer conversion may carry h, l, ll or
// I64 (the value is written as that type; long is 32 bits, as where the texts were written), or
// be %c (the value as a character: width and '-' only); a double conversion may carry l. Any
// other text prints the value plainly.
//
// Every drawing of a data format goes through these functions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The type of the one argument a format is checked for.
enum class QD_FORMAT_ARG {
    Int,    // d i o u x X c
    Double, // f F e E g G a A
    Text,   // s
};

inline constexpr int QD_FORMAT_MAX_WIDTH = 64;
inline constexpr int QD_FORMAT_MAX_PRECISION = 64;

// True when format (up to its first NUL, as printf reads it) may be given to printf with one
// argument of the type arg.
bool QD_IsSafeFormat(std::string_view format, QD_FORMAT_ARG arg) noexcept;

// The value written with format when it is safe, else written plainly (decimal; "%g"; the text).
std::string QD_FormatInt(std::string_view format, std::int32_t value);
std::string QD_FormatDouble(std::string_view format, double value);
std::string QD_FormatText(std::string_view format, std::string_view text);

// The length of the conversion format begins with, from its '%' to its letter, when it is one
// QD_FormatInt takes; 0 for any other text ("%%" included). Reads no further than the letter.
std::size_t QD_IntConversionLength(std::string_view format) noexcept;
