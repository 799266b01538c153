/*
 * Paints a title bar as a vertical gradient with the title over it, and passes mouse events on to
 * the parent component.
 */
#include "ruk/caption.hpp"

#include "framework/font/font.hpp"
#include "ruk/form.hpp"
#include "ruk/widget_draw.hpp"

namespace ruk {

CAPTION::CAPTION(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    Name = U"CAPTION";
    MakeCaptionText(*this, Caption);
}

CAPTION::~CAPTION() = default;

void CAPTION::SetCaption(const hvn::String& caption) { StoreCaption(*this, Caption, caption); }

void CAPTION::Paint() {
    if (!IsDrawable()) return;
    const FORM* form = EnclosingForm();
    // Chosen anew at each paint, so colours put into FaceColors from outside do not last. Without
    // an enclosing form the bar looks inactive.
    FaceColors = form && form->IsActive() ? ActiveColors : InactiveColors;
    const RECT a = AbsoluteRect();
    const hvn::ColorF top = Opaque(FaceColors[0]), bottom = Opaque(FaceColors[1]);
    const hvn::ColorF corners[4] = {top, top, bottom, bottom};
    a.draw(corners);
    if (!CaptionText) return;
    const hvn::RectF box = CaptionText->boundingRect(0, 0);
    const double x = a.x + ClientRect.x + 4;
    // box.y is the text's own top offset: with a.h 20, box.y 2 and box.h 14, y is a.y + 1 and the
    // text spans a.y + 3 to a.y + 17.
    const double y = a.y + a.h / 2 - (box.h * 0.5 + box.y);
    CaptionText->draw(hvn::Vec2(x, y), Enabled ? hvn::ColorF(0.0, 0.0, 0.0, 1.0) : hvn::ColorF(128 / 255.0, 1.0));
}

void CAPTION::OnMouseDown() {
    if (Parent) Parent->OnMouseDown();
}

void CAPTION::OnMouseMove() {
    if (Parent) Parent->OnMouseMove();
}

void CAPTION::OnMouseUp() {
    if (Parent) Parent->OnMouseUp();
}

} // namespace ruk
