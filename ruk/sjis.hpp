#pragma once
// Conversions between the project's Shift-JIS (code page 932) byte strings and the
// framework's text. Bytes that code page 932 cannot decode become U+FFFD; characters it
// cannot hold become '?'. Each reads its input up to the first NUL.
#include <string>

#include "framework/core/text/string.hpp"

namespace ruk {

std::string SjisToUtf8(const std::string& sjis);
hvn::String SjisToString(const std::string& sjis);
std::string StringToSjis(const hvn::String& text);

} // namespace ruk
