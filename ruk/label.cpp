/*
 * Keeps a caption, sizes the label to it on request, and paints frame, background, text and focus
 * mark in that order. The width is worked out when the caption is set, not while painting. Paint
 * then places the caption text by one of nine anchors.
 */
#include "ruk/label.hpp"

#include "framework/font/font.hpp"
#include "ruk/text_width.hpp"
#include "ruk/widget_draw.hpp"

namespace ruk {

LABEL::LABEL(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    Name = U"LABEL";
    FrameStyle = 0;
    Margins = MARGINS{2, 2, 0, 0};
    MakeCaptionText(*this, Caption);
}

LABEL::~LABEL() = default;

void LABEL::SetCaption(const hvn::String& caption) { ApplyCaption(caption, 0); }

// The caption is stored first because the measurement reads Caption. With left and right margins
// of 2, Padding 1, a text 40 wide and extra 0, the width is 2 + 2 + 2 + 40 = 46.
void LABEL::ApplyCaption(const hvn::String& caption, hvn::int32 extra) {
    StoreCaption(*this, Caption, caption);
    if (!AutoWidth) return;
    Rect.w = Margins.left + Margins.right + 2 * Padding + TextWidth(Caption, *GetFont()) + extra;
    DesignRect = Rect;
}

void LABEL::Paint() {
    if (!IsDrawable()) return;
    const RECT a = AbsoluteRect();
    RECT inner = a;
    if (FrameStyle == 1) {
        a.drawFrame(1.0, 0.0, hvn::ColorF(ShadowColor));
        // Background and focus mark move inside the outline; the text still anchors to the outer
        // rectangle, so the frame does not shift it.
        inner = Inset(a, 1);
    }
    if (!Transparent) DrawFrame(inner);
    if (CaptionText) {
        const double x = a.x + TextOffset.x, y = a.y + TextOffset.y;
        const double cx = x + a.w / 2, right = x + a.w, cy = y + a.h / 2, bottom = y + a.h;
        const hvn::ColorF color = CaptionColor(*this);
        const hvn::DrawableText& t = *CaptionText;
        switch (TextAlign) {
        case 0: t.draw(hvn::Vec2(x, y), color); break;
        case 1: t.drawTopCenter(hvn::Vec2(cx, y), color); break;
        case 2: t.drawTopRight(hvn::Vec2(right, y), color); break;
        case 3: t.drawLeftCenter(hvn::Vec2(x, cy), color); break;
        case 4: t.drawCenter(hvn::Vec2(cx, cy), color); break;
        case 5: t.drawRightCenter(hvn::Vec2(right, cy), color); break;
        case 6: t.drawBottomLeft(hvn::Vec2(x, bottom), color); break;
        case 7: t.drawBottomCenter(hvn::Vec2(cx, bottom), color); break;
        case 8: t.drawBottomRight(hvn::Vec2(right, bottom), color); break;
        default: break;
        }
    }
    DrawFocus(Inset(inner, 1));
}

} // namespace ruk
