/*
 * Measures a caption for layout; a box 42 wide gives 50.
 */
#include "ruk/text_width.hpp"

#include "framework/font/font.hpp"

namespace ruk {

hvn::int32 TextWidth(const hvn::String& text, const hvn::Font& font) {
    return static_cast<hvn::int32>(font(text).boundingRect(0, 0).w * 1.2);
}

} // namespace ruk
