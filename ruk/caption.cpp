#include "ruk/caption.hpp"

#include "framework/font/font.hpp"
#include "ruk/form.hpp"

namespace ruk {

CAPTION::CAPTION(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) { Name = U"CAPTION"; }

CAPTION::~CAPTION() = default;

void CAPTION::SetCaption(const hvn::String& caption) {
    Caption = caption;
    if (CaptionText) CaptionText->text = caption;
    else if (!caption.empty()) CaptionText = new hvn::DrawableText((*GetFont())(caption));
}

void CAPTION::Paint() {
    if (!IsDrawable()) return;
    const FORM* form = EnclosingForm();
    FaceColors = form && form->IsActive() ? ActiveColors : InactiveColors;
    const RECT a = AbsoluteRect();
    const auto rgb = [](const hvn::Color& c) { return hvn::ColorF(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0); };
    const hvn::ColorF top = rgb(FaceColors[0]), bottom = rgb(FaceColors[1]);
    const hvn::ColorF corners[4] = {top, top, bottom, bottom};
    a.draw(corners);
    if (!CaptionText || CaptionText->text.empty()) return;
    const hvn::RectF box = CaptionText->boundingRect(0, 0);
    const double x = a.x + ClientRect.x + 4;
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
