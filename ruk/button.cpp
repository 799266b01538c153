#include "ruk/button.hpp"

#include "ruk/cursor.hpp"

namespace ruk {

BUTTON::BUTTON(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    Name = U"BUTTON";
    BevelStyle = 3;
}

void BUTTON::Paint() {
    if (!IsDrawable()) return;
    // The face follows the pointer: pressed, hovered or plain.
    const COLORGROUP saved = FaceColors;
    if (States.contains(STATE_PRESSED) && States.contains(STATE_HOVER)) FaceColors = PressedColors;
    else if (States.contains(STATE_HOVER)) FaceColors = HoverColors;
    COMPONENT::Paint();
    FaceColors = saved;
    if (GlyphKind == 0) return;
    if (const CURSOR* cursor = CURSOR::Instance()) {
        const RECT a = AbsoluteRect();
        cursor->DrawGlyph(hvn::Vec2(a.x + a.w / 2.0, a.y + a.h / 2.0), GlyphKind, Enabled);
    }
}

} // namespace ruk
