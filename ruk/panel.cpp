/*
 * Draws a container and, over it, its caption centred by the text's measured bounding box.
 */
#include "ruk/panel.hpp"

#include "ruk/widget_draw.hpp"

#include "framework/font/font.hpp"

namespace ruk {

PANEL::PANEL(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) { Name = U"PANEL"; }

PANEL::~PANEL() = default;

void PANEL::SetCaption(const hvn::String& caption) { StoreCaption(*this, Caption, caption); }

void PANEL::Paint() {
    if (!IsDrawable()) return;
    COMPONENT::Paint();
    if (Caption.empty() || !CaptionText) return;
    const RECT a = AbsoluteRect();
    const hvn::RectF box = CaptionText->boundingRect(0, 0);
    // The box's own x and y are taken off too, as the bounds need not start at the drawing
    // position.
    const hvn::Vec2 at(a.x + a.w / 2 - (box.w * 0.5 + box.x), a.y + a.h / 2 - (box.h * 0.5 + box.y));
    CaptionText->draw(at, Enabled ? hvn::ColorF(0.0, 0.0, 0.0, 1.0) : hvn::ColorF(128 / 255.0, 1.0));
}

} // namespace ruk
