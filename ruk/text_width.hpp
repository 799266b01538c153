#pragma once
// The width a caption needs: its drawn width with a 20 % margin.
#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {
class Font;
} // namespace hvn

namespace ruk {

// The width of the text's bounding rectangle in `font`, times 1.2, truncated toward zero.
hvn::int32 TextWidth(const hvn::String& text, const hvn::Font& font);

} // namespace ruk
