/*
 * Builds a component's caption drawable when missing, later replaces only its text, and computes
 * where to draw it.
 */
#include "ruk/widget_draw.hpp"

#include "framework/core/engine/engine.hpp"
#include "framework/font/font.hpp"

namespace ruk {

void MakeCaptionText(COMPONENT& c, const hvn::String& text) {
    if (!c.CaptionText && hvn::HalvernEngine::instance) c.CaptionText = new hvn::DrawableText((*c.GetFont())(text));
}

void StoreCaption(COMPONENT& c, hvn::String& field, const hvn::String& text) {
    if (&text != &field) field = text;
    if (c.CaptionText) c.CaptionText->text = field;
    else c.CaptionText = new hvn::DrawableText((*c.GetFont())(field));
}

hvn::Vec2 CentredTextOrigin(const hvn::DrawableText& text, const RECT& a) {
    const hvn::RectF box = text.boundingRect(0, 0);
    // Subtracting box.x cancels the glyphs' own offset: a.x 10, a.w 101, box.x 2, box.w 40 give 10
    // + 50 - 22 = 38.
    return hvn::Vec2(a.x + a.w / 2 - (box.w * 0.5 + box.x), a.y + a.h / 2 - (box.h * 0.5 + box.y));
}

} // namespace ruk
