#include "ruk/form.hpp"

#include <algorithm>

#include "framework/math/round_rect.hpp"
#include "ruk/button.hpp"
#include "ruk/caption.hpp"
#include "ruk/cursor.hpp"
#include "ruk/desktop.hpp"

namespace ruk {

DOCKER::DOCKER(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) { Name = U"DOCKER"; }

namespace {

constexpr hvn::uint32 SystemButtonClickId = 0x7AB8C809;

BUTTON* MakeSystemButton(FORM* form, COMPONENT* parent, hvn::int32 id, hvn::int32 glyph) {
    auto* button = new BUTTON(form, parent);
    const hvn::int32 w = id == 3 ? 20 : 30;
    button->SetBounds(RECT{0, 0, w, 20});
    button->Id = id;
    button->FrameStyle = 1;
    button->TabStop = false;
    button->CanFocus = false;
    button->AlignMode = id == 3 ? 3 : 4;
    button->Glyph = glyph;
    EVENT::Bind(button->ClickEvent, form, SystemButtonClickName);
    return button;
}

hvn::ColorF Rgb(int r, int g, int b) { return hvn::ColorF(r / 255.0, g / 255.0, b / 255.0, 1.0); }

// The left or top edge follows the cursor; what it pulls past 0 is taken from the size.
void DragLeadingEdge(hvn::int32& pos, hvn::int32& size, hvn::int32 d) {
    pos += d;
    size -= d;
    if (pos < 0) {
        size += pos;
        pos = 0;
    }
}

} // namespace

FORM::FORM(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    Name = U"FORM";
    IsForm = true;
    FrameStyle = 0;
    HitMargins = MARGINS{4, 4, 4, 4};
    AlignMode = 0;
    ShadowStyle = 1;
    ShadowBlur = 20;
    ShadowSpread = 4;
    ClipMode = 0;

    Caption = new CAPTION(this, this);
    Caption->SetBounds(RECT{0, 0, 30, 20});
    Caption->AlignMode = 1;
    CloseButton = MakeSystemButton(this, Caption, 2, 12);
    MaximizeButton = MakeSystemButton(this, Caption, 1, 14);
    MinimizeButton = MakeSystemButton(this, Caption, 0, 13);
    SystemButton3 = MakeSystemButton(this, Caption, 3, 15);

    Client = new DOCKER(this, this);
    Client->AlignMode = 5;
    Client->FrameStyle = 0;
    Client->ShadowStyle = 0;
    Client->SetBounds(RECT{0, 0, 100, 100});
}

FORM::~FORM() {
    // The owned widgets go with the component part; keep no pointers to them meanwhile.
    FocusedControl = nullptr;
}

void FORM::Close() { DESKTOP::CloseForm(this); }

void FORM::SetMenuItems(const std::vector<MENUITEM>& items) {
    if (&items != &FormMenuItems) FormMenuItems = items;
}

void FORM::SetWindowState(hvn::int32 state) {
    if (WindowState == 0) RestoreRect = Rect;
    WindowState = state;
    switch (state) {
    case 0:
        SetFrameKind(2);
        Rect = RestoreRect;
        break;
    case 1:
        SetFrameKind(0);
        Rect = RECT{Rect.x, Rect.y, 150, 20};
        DesignRect = Rect;
        break;
    case 2:
        SetFrameKind(0);
        if (const DESKTOP* desktop = DESKTOP::Instance()) {
            Rect = desktop->Rect;
            DesignRect = Rect;
        }
        break;
    case 3:
        SetFrameKind(0);
        delete Caption;
        Caption = nullptr;
        break;
    default: break;
    }
    Align(Rect);
    Realign();
}

void FORM::SetFocus(COMPONENT* control) {
    if (!control) {
        FocusedControl = nullptr;
        return;
    }
    if (!IsDescendant(this, control) || control == FocusedControl) return;
    COMPONENT* old = FocusedControl;
    FocusedControl = control;
    if (old) {
        Send(old, KILLFOCUS);
        SetFocusedTree(old, false, true);
    }
    Send(control, SETFOCUS);
    control->Focused = true;
}

void FORM::Activate() {
    Active = true;
    Send(FocusedControl, SETFOCUS);
}

void FORM::Deactivate() {
    Active = false;
    Send(FocusedControl, KILLFOCUS);
}

void FORM::OnEvent(EVENT& event, COMPONENT* sender) {
    if (event.Id != SystemButtonClickId || WindowState == 3 || !sender) return;
    switch (sender->Id) {
    case 0: SetWindowState(WindowState == 1 ? 0 : 1); break;
    case 1: SetWindowState(WindowState == 2 ? 0 : 2); break;
    case 2:
        if (CanClose()) DESKTOP::CloseForm(this);
        break;
    default: break;
    }
}

RECT FORM::Align(const RECT& remaining) {
    if (WindowState == 2) {
        if (const DESKTOP* desktop = DESKTOP::Instance(); desktop && desktop != this) {
            Rect = desktop->Rect;
            DesignRect = Rect;
        }
    }
    const RECT out = COMPONENT::Align(remaining);
    if (FrameKind != 0 && (Visible || Enabled)) {
        const hvn::int32 t = FrameThickness;
        ClientRect = RECT{ClientRect.x + t, ClientRect.y + t, std::max(0, ClientRect.w - 2 * t),
                          std::max(0, ClientRect.h - 2 * t)};
        FullClientRect = ClientRect;
    }
    return out;
}

void FORM::Paint() {
    if (!IsDrawable() || HideFrame) return;
    const RECT a = AbsoluteRect();
    hvn::RoundRect r(a.x, a.y, a.w, a.h, 5);
    if (ShadowStyle == 1 && Active)
        r.drawShadow(hvn::Vec2(0, 0), ShadowBlur, ShadowSpread, hvn::ColorF(0.0, 0.0, 0.0, 0.5));
    hvn::RectF face(a.x, a.y, a.w, a.h);
    if (FrameKind != 0) {
        r.drawFrame(1, 1, Rgb(220, 230, 210));
        r = hvn::RoundRect(r.x + 2, r.y + 2, r.w - 4, r.h - 4, 5);
        r.drawFrame(1, 2, Rgb(180, 200, 170));
        face = hvn::RectF(r.x + 2, r.y + 2, r.w - 4, r.h - 4);
        face.drawFrame(0, 1, Rgb(170, 190, 160));
        face = hvn::RectF(face.x + 1, face.y + 1, face.w - 2, face.h - 2);
        face.drawFrame(0, 1, Rgb(160, 180, 150));
        face = hvn::RectF(face.x + 1, face.y + 1, face.w - 2, face.h - 2);
        face.drawFrame(0, 1, Rgb(120, 130, 110));
    }
    const hvn::Color& fill = FaceColors[1];
    face.draw(Rgb(fill.r, fill.g, fill.b));
}

void FORM::UpdateDragZone() {
    const DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop) return;
    const hvn::Point cursor{desktop->CursorPos.x, desktop->CursorPos.y};
    DragZone = 0;
    if (WindowState == 2) return;
    if (Caption) {
        // The caption's Rect is in its parent's coordinates, so the cursor is taken relative to
        // the parent's origin; relative to the caption's own origin the zone would sit off the
        // bar by the bar's offset.
        const hvn::Point origin = Caption->Parent ? Caption->Parent->AbsoluteOrigin() : hvn::Point{0, 0};
        const hvn::int32 x = cursor.x - origin.x, y = cursor.y - origin.y;
        const RECT& c = Caption->Rect;
        if (x >= c.x && x <= c.x + c.w - 1 && y >= c.y && y <= c.y + c.h - 1) {
            DragZone = 16;
            return;
        }
    }
    if (FrameKind != 2) return;
    const hvn::Point base = Parent ? Parent->AbsoluteOrigin() : hvn::Point{0, 0};
    const hvn::int32 x = cursor.x - base.x, y = cursor.y - base.y;
    if (x < Rect.x + FrameThickness) DragZone |= 4;
    if (y < Rect.y + FrameThickness) DragZone |= 1;
    if (x > Rect.x + Rect.w - 7) DragZone |= 8;
    if (y > Rect.y + Rect.h - 7) DragZone |= 2;
}

void FORM::DragBy(hvn::Point d) {
    const DESKTOP* desktop = DESKTOP::Instance();
    if (DragZone == 16) {
        Rect.x += d.x;
        Rect.y += d.y;
        if (desktop) {
            Rect.x = std::clamp(Rect.x, -16, std::max(-16, desktop->Rect.w - 64));
            Rect.y = std::clamp(Rect.y, 0, std::max(0, desktop->Rect.h - 24));
        }
    } else {
        if (DragZone & 4) DragLeadingEdge(Rect.x, Rect.w, d.x);
        if (DragZone & 8) Rect.w += d.x;
        if (DragZone & 1) DragLeadingEdge(Rect.y, Rect.h, d.y);
        if (DragZone & 2) Rect.h += d.y;
        Rect.w = std::max(Rect.w, MinWidth);
        Rect.h = std::max(Rect.h, MinHeight);
    }
    DesignRect = Rect;
    Align(Rect);
    Realign();
}

void FORM::OnMouseMove() {
    if (WindowState == 3) return;
    DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop) return;
    if (IsDragging()) DragBy(desktop->CursorDelta);
    else UpdateDragZone();
    hvn::int32 shape = 0;
    switch (DragZone) {
    case 1:
    case 2: shape = 4; break;
    case 4:
    case 8: shape = 3; break;
    case 5:
    case 10: shape = 5; break;
    case 6:
    case 9: shape = 6; break;
    case 16: shape = 1; break;
    default: break;
    }
    if (shape != 0)
        if (CURSOR* cursor = CURSOR::Instance()) cursor->Shape = shape;
}

void FORM::OnMouseDown() {
    if (WindowState == 3) return;
    const DESKTOP* desktop = DESKTOP::Instance();
    if (desktop && desktop->ButtonsDown.contains(0) && DragZone != 0) RepeatStopwatch.Restart();
}

void FORM::OnMouseUp() {
    if (WindowState == 3) return;
    const DESKTOP* desktop = DESKTOP::Instance();
    if (desktop && desktop->ButtonsUp.contains(0)) RepeatStopwatch.Stop();
}

} // namespace ruk
