/*
 * Implements a window with a caption, a client pane, minimise, maximise and close buttons, and
 * mouse dragging. Mouse movement without a drag sets DragZone; a button press in a zone starts
 * RepeatStopwatch, whose running state means a drag, and further movement then goes to DragBy
 * until the release stops it. SetWindowState and DragBy change Rect and then run Align and Realign
 * to lay the form out again. Paint draws the shadow, the frame rings and an opaque face, in that
 * order, and skips the part of the shadow that the face will cover.
 */
#include "ruk/form.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "framework/graphics/graphics2d.hpp"
#include "framework/math/round_rect.hpp"
#include "ruk/button.hpp"
#include "ruk/caption.hpp"
#include "ruk/cursor.hpp"
#include "ruk/desktop.hpp"

namespace ruk {

DOCKER::DOCKER(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) { Name = U"DOCKER"; }

namespace {

// OnEvent compares this with the Id that EVENT::Bind computes from SystemButtonClickName, so the
// name and this number have to change together.
constexpr hvn::uint32 SystemButtonClickId = 0x7AB8C809;

BUTTON* MakeSystemButton(FORM* form, COMPONENT* parent, hvn::int32 id, hvn::int32 glyph) {
    auto* button = new BUTTON(form, parent);
    const hvn::int32 w = id == 3 ? 20 : 30;
    button->SetBounds(RECT{0, 0, w, 20});
    // The id is what OnEvent switches on: 0 minimises, 1 maximises and 2 closes. Id 3 is the
    // narrower button and docks left, the others dock right.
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

// The whole target pixels of `face` that an opaque fill of it, drawn now, would hide entirely:
// under an axis-aligned transform, a blend in which an opaque source replaces the target, colour
// factors that keep it opaque, and solid fill with the scissor on (the caller cuts with it). None
// when any of that does not hold.
std::optional<hvn::Rect> HiddenUnderOpaqueFill(const hvn::RectF& face) {
    const hvn::BlendState blend = hvn::Graphics2D::GetBlendState();
    // With blending off the source replaces the target as well, but it hides the old pixel
    // completely only if the four colour channels are written.
    const bool replaces = blend == hvn::BlendState(hvn::BlendState::Default) || (!blend.enable() && blend.writeMask() == 0xF);
    const hvn::RasterizerState raster = hvn::Graphics2D::GetRasterizerState();
    constexpr hvn::uint32 SolidFill = 3;
    if (!replaces || blend.alphaToCoverage() || raster.fillMode() != SolidFill || !raster.scissorEnable()) return std::nullopt;
    // A multiplier below 1 or a negative addend could make the opaque fill translucent, and the
    // shadow would then show through it.
    if (hvn::Graphics2D::GetColorMul().a < 1.0 || hvn::Graphics2D::GetColorAdd().a < 0.0) return std::nullopt;
    const hvn::Mat3x2 m = hvn::Graphics2D::GetLocalTransform() * hvn::Graphics2D::GetCameraTransform();
    // Rotation, shear and mirroring are turned away because the face would no longer map to an
    // upright rectangle; the negated comparisons also reject NaN.
    if (m._12 != 0 || m._21 != 0 || !(m._11 > 0) || !(m._22 > 0)) return std::nullopt;
    // Rounding goes inwards, so a pixel the face covers only in part still gets its shadow. At
    // scale 1, a face from 10.5 to 30.5 hides the pixels from 11 up to 30, which is 19 columns.
    const double left = std::ceil(face.x * m._11 + m._31), top = std::ceil(face.y * m._22 + m._32);
    const double right = std::floor((face.x + face.w) * m._11 + m._31), bottom = std::floor((face.y + face.h) * m._22 + m._32);
    if (!(right > left && bottom > top) || left < INT32_MIN || right > INT32_MAX || top < INT32_MIN || bottom > INT32_MAX)
        return std::nullopt;
    return hvn::Rect(static_cast<hvn::int32>(left), static_cast<hvn::int32>(top), static_cast<hvn::int32>(right - left),
                     static_cast<hvn::int32>(bottom - top));
}

// The shadow of `outline`, left out where the opaque `face` drawn after it will cover it: the
// shadow is drawn once into each band of the scissor around the face. Most of a form's shadow lies
// under its face, and a software rasteriser pays for every pixel of it.
void DrawShadowAround(const hvn::RoundRect& outline, double blur, double spread, const hvn::ColorF& colour,
                      const hvn::RectF& face) {
    const hvn::Rect scissor = hvn::Graphics2D::GetScissorRect();
    const std::optional<hvn::Rect> hidden = HiddenUnderOpaqueFill(face);
    // The edges are summed in 64 bits, so position plus size cannot overflow, and the hidden area
    // is then cut to the scissor.
    const hvn::int64 sl = scissor.x, st = scissor.y, sr = sl + scissor.w, sb = st + scissor.h;
    const hvn::int64 hl = hidden ? std::max<hvn::int64>(hidden->x, sl) : 0, ht = hidden ? std::max<hvn::int64>(hidden->y, st) : 0;
    const hvn::int64 hr = hidden ? std::min<hvn::int64>(hvn::int64(hidden->x) + hidden->w, sr) : 0;
    const hvn::int64 hb = hidden ? std::min<hvn::int64>(hvn::int64(hidden->y) + hidden->h, sb) : 0;
    if (!hidden || hl >= hr || ht >= hb) {
        outline.drawShadow(hvn::Vec2(0, 0), blur, spread, colour);
        return;
    }
    // Top, bottom, left and right of the hidden area, as left, top, right, bottom. For a scissor
    // of 0, 0, 100, 100 and a hidden area of 20, 30, 80, 70 they are 0, 0, 100, 30, then 0, 70,
    // 100, 100, then 0, 30, 20, 70 and 80, 30, 100, 70. The bands do not overlap, as the
    // translucent shadow would come out darker where it was drawn twice.
    const hvn::int64 bands[4][4] = {{sl, st, sr, ht}, {sl, hb, sr, sb}, {sl, ht, hl, hb}, {hr, ht, sr, hb}};
    for (const auto& b : bands) {
        // A band is empty where the hidden area reaches that side of the scissor.
        if (b[2] <= b[0] || b[3] <= b[1]) continue;
        hvn::Graphics2D::SetScissorRect(hvn::Rect(static_cast<hvn::int32>(b[0]), static_cast<hvn::int32>(b[1]),
                                                  static_cast<hvn::int32>(b[2] - b[0]), static_cast<hvn::int32>(b[3] - b[1])));
        outline.drawShadow(hvn::Vec2(0, 0), blur, spread, colour);
    }
    hvn::Graphics2D::SetScissorRect(scissor);
}

// The left or top edge follows the cursor; what it pulls past 0 is taken from the size.
void DragLeadingEdge(hvn::int32& pos, hvn::int32& size, hvn::int32 d) {
    // The opposite edge stays put: position 5 and size 200 moved by -8 give -3 and 208, then 0 and
    // 205, so the far edge is still at 205.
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
    // GetMenuItems returns a reference to this same vector, so a caller may hand it straight back;
    // there is nothing to copy then.
    if (&items != &FormMenuItems) FormMenuItems = items;
}

void FORM::SetWindowState(hvn::int32 state) {
    // Saved only when leaving the normal state, so going from normal to minimised to maximised and
    // back to normal returns to the first bounds, not to the 150 by 20 bar.
    if (WindowState == kNormal) RestoreRect = Rect;
    WindowState = state;
    switch (state) {
    case kNormal:
        SetFrameKind(2);
        Rect = RestoreRect;
        break;
    case kMinimised:
        SetFrameKind(0);
        Rect = RECT{Rect.x, Rect.y, 150, 20};
        DesignRect = Rect;
        break;
    case kMaximised:
        SetFrameKind(0);
        if (const DESKTOP* desktop = DESKTOP::Instance()) {
            Rect = desktop->Rect;
            DesignRect = Rect;
        }
        break;
    case kCaptionless:
        SetFrameKind(0);
        delete Caption;
        // UpdateDragZone tests this pointer before using the caption. The mouse handlers and
        // OnEvent return at once in this state, so the form can no longer be dragged or answer its
        // system buttons.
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
    // The new control is recorded before the old one is told, so a handler of KILLFOCUS that looks
    // at FocusedControl already finds the new one.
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
    // FocusedControl is kept while the form is inactive, which lets Activate give the focus back
    // to the same control. Paint also leaves out the shadow while Active is false.
    Active = false;
    Send(FocusedControl, KILLFOCUS);
}

void FORM::OnEvent(EVENT& event, COMPONENT* sender) {
    if (event.Id != SystemButtonClickId || WindowState == kCaptionless || !sender) return;
    switch (sender->Id) {
    case 0: SetWindowState(WindowState == kMinimised ? kNormal : kMinimised); break;
    case 1: SetWindowState(WindowState == kMaximised ? kNormal : kMaximised); break;
    case 2:
        // CanClose returns false in this class, so the close button works only for a derived form
        // that overrides it. Close does not ask.
        if (CanClose()) DESKTOP::CloseForm(this);
        break;
    default: break;
    }
}

RECT FORM::Align(const RECT& remaining) {
    if (WindowState == kMaximised) {
        // Bounds are taken from the desktop at each layout, so a maximised form follows a change
        // of the desktop's size. The test against this keeps a desktop from being fitted to
        // itself.
        if (const DESKTOP* desktop = DESKTOP::Instance(); desktop && desktop != this) {
            Rect = desktop->Rect;
            DesignRect = Rect;
        }
    }
    const RECT out = COMPONENT::Align(remaining);
    if (FrameKind != 0 && (Visible || Enabled)) {
        const hvn::int32 t = FrameThickness;
        // The base Align has to run first, as this shrinks the ClientRect it leaves behind. A 200
        // by 100 area becomes 188 by 88, moved by 6 both ways; a form smaller than its frame ends
        // at 0 instead of a negative size.
        ClientRect = RECT{ClientRect.x + t, ClientRect.y + t, std::max(0, ClientRect.w - 2 * t),
                          std::max(0, ClientRect.h - 2 * t)};
        FullClientRect = ClientRect;
    }
    return out;
}

void FORM::Paint() {
    if (!IsDrawable() || HideFrame) return;
    const RECT a = AbsoluteRect();
    const hvn::RoundRect outline(a.x, a.y, a.w, a.h, 5);
    // The face lies inside the frame's five one-pixel rings.
    const hvn::int32 inset = FrameKind != 0 ? 6 : 0;
    const hvn::RectF face(a.x + inset, a.y + inset, a.w - 2 * inset, a.h - 2 * inset);
    if (ShadowStyle == 1 && Active) DrawShadowAround(outline, ShadowBlur, ShadowSpread, hvn::ColorF(0.0, 0.0, 0.0, 0.5), face);
    if (FrameKind != 0) {
        outline.drawFrame(1, 1, Rgb(220, 230, 210));
        const hvn::RoundRect inner(outline.x + 2, outline.y + 2, outline.w - 4, outline.h - 4, 5);
        inner.drawFrame(1, 2, Rgb(180, 200, 170));
        hvn::RectF ring(inner.x + 2, inner.y + 2, inner.w - 4, inner.h - 4);
        ring.drawFrame(0, 1, Rgb(170, 190, 160));
        ring = hvn::RectF(ring.x + 1, ring.y + 1, ring.w - 2, ring.h - 2);
        ring.drawFrame(0, 1, Rgb(160, 180, 150));
        // The steps inwards add up to 2 + 2 + 1 + 1 = 6, so this last ring is drawn around the
        // rectangle that the face fills.
        ring = hvn::RectF(ring.x + 1, ring.y + 1, ring.w - 2, ring.h - 2);
        ring.drawFrame(0, 1, Rgb(120, 130, 110));
    }
    const hvn::Color& fill = FaceColors[1];
    // Must stay opaque and use the same rectangle that DrawShadowAround was given, or the gap left
    // in the shadow would show. Rgb ignores the alpha of the scheme colour.
    face.draw(Rgb(fill.r, fill.g, fill.b));
}

void FORM::UpdateDragZone() {
    const DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop) return;
    const hvn::Point cursor{desktop->CursorPos.x, desktop->CursorPos.y};
    DragZone = 0;
    if (WindowState == kMaximised) return;
    if (Caption) {
        // The caption's Rect is in its parent's coordinates, so the cursor is taken relative to
        // the parent's origin; relative to the caption's own origin the zone would sit off the
        // bar by the bar's offset.
        const hvn::Point origin = Caption->Parent ? Caption->Parent->AbsoluteOrigin() : hvn::Point{0, 0};
        const hvn::int32 x = cursor.x - origin.x, y = cursor.y - origin.y;
        const RECT& c = Caption->Rect;
        if (x >= c.x && x <= c.x + c.w - 1 && y >= c.y && y <= c.y + c.h - 1) {
            // The caption is tested before the edges and returns, so a point on the bar moves the
            // form even where an edge zone would also match.
            DragZone = 16;
            return;
        }
    }
    if (FrameKind != 2) return;
    const hvn::Point base = Parent ? Parent->AbsoluteOrigin() : hvn::Point{0, 0};
    const hvn::int32 x = cursor.x - base.x, y = cursor.y - base.y;
    // The bits add up at a corner: left and top give 5, right and bottom give 10.
    if (x < Rect.x + FrameThickness) DragZone |= 4;
    if (y < Rect.y + FrameThickness) DragZone |= 1;
    // The 7 makes this strip as wide as the left one: for x 0 and width 100 it starts at 94 and
    // covers 94 to 99, while the left strip covers 0 to 5.
    if (x > Rect.x + Rect.w - 7) DragZone |= 8;
    if (y > Rect.y + Rect.h - 7) DragZone |= 2;
}

void FORM::DragBy(hvn::Point d) {
    const DESKTOP* desktop = DESKTOP::Instance();
    if (DragZone == 16) {
        Rect.x += d.x;
        Rect.y += d.y;
        if (desktop) {
            // Part of the caption stays within reach: on a desktop 800 by 600, x is held to -16 up
            // to 736 and y to 0 up to 576. The inner max keeps the upper bound from falling below
            // the lower one on a tiny desktop, which std::clamp does not allow.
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
    // The dragged bounds become the design bounds before the layout runs, as they do when the form
    // is minimised or maximised.
    DesignRect = Rect;
    Align(Rect);
    Realign();
}

void FORM::OnMouseMove() {
    if (WindowState == kCaptionless) return;
    DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop) return;
    // The zone is not worked out again during a drag, so the edge that was grabbed stays the one
    // that moves even if the cursor leaves it.
    if (IsDragging()) DragBy(desktop->CursorDelta);
    else UpdateDragZone();
    hvn::int32 shape = 0;
    // Opposite sides share a shape, and so do opposite corners: 5 is top left and 10 bottom right,
    // 6 is bottom left and 9 top right. Without a zone the cursor's shape is left alone.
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
    if (WindowState == kCaptionless) return;
    const DESKTOP* desktop = DESKTOP::Instance();
    // Starting the stopwatch is what makes IsDragging true. It relies on the zone found by the
    // last mouse move, and a press outside the zones starts nothing.
    if (desktop && desktop->ButtonsDown.contains(0) && DragZone != 0) RepeatStopwatch.Restart();
}

void FORM::OnMouseUp() {
    if (WindowState == kCaptionless) return;
    const DESKTOP* desktop = DESKTOP::Instance();
    if (desktop && desktop->ButtonsUp.contains(0)) RepeatStopwatch.Stop();
}

} // namespace ruk
