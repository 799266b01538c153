/*
 * Draws a push button from its current state and gives it radio and toggle behaviour. Paint works
 * inwards from shadow and frame to face, focus mark, caption and glyph, reading the hover and
 * pressed states and the Down flag that OnClick changes. Grouped buttons are tied together by an
 * equal Group number among one parent's children.
 */
#include "ruk/button.hpp"

#include "framework/font/font.hpp"
#include "framework/math/round_rect.hpp"
#include "ruk/cursor.hpp"
#include "ruk/desktop.hpp"
#include "ruk/widget_draw.hpp"
#include "ruk/virtual_keys.hpp"

namespace ruk {

namespace {

hvn::RoundRect Rounded(const RECT& r, hvn::int32 radius) { return hvn::RoundRect(r.x, r.y, r.w, r.h, radius); }

} // namespace

BUTTON::BUTTON(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    Name = U"BUTTON";
    MakeCaptionText(*this, Caption);
    ShadowStyle = 0;
    FrameStyle = 1;
    TabStop = true;
    CanFocus = true;
}

BUTTON::~BUTTON() = default;

void BUTTON::SetCaption(const hvn::String& caption) { StoreCaption(*this, Caption, caption); }

void BUTTON::Paint() {
    if (!IsDrawable()) return;
    const RECT a = AbsoluteRect();
    const bool hovered = States.contains(STATE_HOVER);
    const bool held = States.contains(STATE_PRESSED);
    RECT r = a;

    if (ShadowStyle == 1 || (hovered && Enabled)) {
        const hvn::Color& glow = hovered ? HoverShadowColor : ShadowColor;
        Rounded(r, Radius).drawShadow(hvn::Vec2(0, 0), ShadowBlur, ShadowSpread, Opaque(glow));
    }
    if (FrameStyle == 1) {
        Rounded(r, Radius).drawFrame(0.5, 0.0, Opaque(hovered ? HoverShadowColor : ShadowColor));
        r = Inset(r, 1);
    }
    // BevelStyle 0 calls DrawFrame but leaves the face unfilled, 1 fills the face without that
    // frame, and other values do both.
    if (BevelStyle != 1) {
        DrawFrame(r);
        r = Inset(r, 1);
    }
    const COLORGROUP& colors = Enabled && (held || Down) ? PressedColors : Enabled && hovered ? HoverColors : FaceColors;
    if (BevelStyle != 0) Rounded(r, Radius).draw(Opaque(colors[1]));
    if (Gloss && Enabled) {
        // The highlight covers the upper part of the face: with a.h 20 and r.h 18 it is 18 - 2 -
        // 10 = 6 high. A very small button gives zero or less and gets none.
        const RECT gloss{r.x + 2, r.y + 2, r.w - 4, r.h - 2 - a.h / 2};
        if (gloss.w > 0 && gloss.h > 0) Rounded(gloss, Radius).draw(Opaque(colors[0]));
    }
    DrawFocus(Inset(r, 1));
    if (CaptionText) CaptionText->draw(CentredTextOrigin(*CaptionText, a), CaptionColor(*this));
    if (Glyph != 0)
        if (const CURSOR* cursor = CURSOR::Instance())
            cursor->DrawGlyph(hvn::Vec2(a.x + a.w / 2, a.y + a.h / 2), Glyph, Enabled);
}

// A button with Group 0 keeps its state here, so Toggle needs a group to have an effect.
void BUTTON::OnClick() {
    if (Group == 0) return;
    if (Down) {
        if (Toggle) SetDown(false);
        return;
    }
    if (Parent) {
        // SetDown may be overridden; walk a copy.
        const std::vector<COMPONENT*> siblings = Parent->Children;
        for (COMPONENT* sibling : siblings)
            if (auto* button = dynamic_cast<BUTTON*>(sibling); button && button->Group == Group) button->SetDown(false);
    }
    // Set last, because the loop releases the whole group, this button too when the parent lists
    // it.
    SetDown(true);
}

void BUTTON::OnKeyDown() {
    DESKTOP* desktop = DESKTOP::Instance();
    if (!KeyClick || !desktop || !desktop->Input().KeyDown(vk::Space)) return;
    desktop->TakeKey(vk::Space);
    OnClick();
    ClickEvent.Fire(this);
}

} // namespace ruk
