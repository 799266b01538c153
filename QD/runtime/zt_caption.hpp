#pragma once
// Captions of runtime objects: a printf-style text from the project data with up to three int32
// values. Each conversion is formatted on its own through the safe format helper, so a text that
// asks for anything but an integer shows the value plainly instead of reading a wrong argument.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The text with its conversions filled from values in order (0 for conversions past the third),
// cut to 1023 bytes. When formatted is given, it is set to the number of the format's bytes that
// were formatted: only what the cut text shows is.
std::string ZT_FormatCaption(std::string_view format, const std::array<std::int32_t, 3>& values,
                             std::size_t* formatted = nullptr);
