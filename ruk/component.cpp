/*
 * Lays out, clips and paints the nodes of a widget tree and tears them down by ownership.
 * SetBounds records the wanted size; Realign then walks from parent to child and has Align dock
 * each child into the space its earlier siblings left. Align also stores the clip and client
 * rectangles that the scissor calls read, so layout has to come before painting. Positions are
 * relative to the parent and are made absolute on demand by walking up the Parent links.
 */
#include "ruk/component.hpp"

#include <algorithm>

#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/values/line_style.hpp"
#include "framework/font/font.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "framework/math/line.hpp"
#include "framework/math/quad.hpp"
#include "ruk/desktop.hpp"
#include "ruk/form.hpp"
#include "ruk/widget_draw.hpp"

namespace ruk {

namespace {

constexpr std::array<hvn::Color, 23> Scheme{{
    {10, 10, 10, 255},    {0, 0, 0, 128},       {120, 110, 50, 255},  {240, 240, 240, 255}, {230, 230, 230, 255},
    {200, 200, 200, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}, {240, 240, 240, 255},
    {230, 230, 230, 255}, {200, 200, 200, 255}, {220, 230, 240, 255}, {200, 210, 220, 255}, {180, 190, 200, 255},
    {240, 220, 230, 255}, {220, 200, 210, 255}, {200, 180, 190, 255}, {5, 5, 5, 255},       {250, 250, 250, 255},
    {128, 128, 128, 255}, {255, 255, 255, 255}, {235, 235, 235, 255},
}};

void Erase(std::vector<COMPONENT*>& list, const COMPONENT* c) {
    const auto it = std::find(list.begin(), list.end(), c);
    if (it != list.end()) list.erase(it);
}

double UIScale() {
    const DESKTOP* desktop = DESKTOP::Instance();
    return desktop ? desktop->UIScale : 1.0;
}

hvn::Rect Scaled(const hvn::Rect& r) {
    const double s = UIScale();
    return hvn::Rect{static_cast<hvn::int32>(r.x * s), static_cast<hvn::int32>(r.y * s),
                     static_cast<hvn::int32>(r.w * s), static_cast<hvn::int32>(r.h * s)};
}

} // namespace

const std::array<hvn::Color, 23>& ColorScheme() noexcept { return Scheme; }

COMPONENT::COMPONENT(COMPONENT* owner, COMPONENT* parent) : Owner(owner), Parent(parent) {
    Name = U"COMPONENT";
    if (owner) owner->OwnedObjects.push_back(this);
    if (parent) {
        parent->Children.push_back(this);
        // Starting at 0 gives an only child ZOrder 1; beside siblings at 1 and 4 the newcomer gets
        // 5. Its own entry in the list still counts as 0.
        hvn::int32 top = 0;
        for (const COMPONENT* child : parent->Children) top = std::max(top, child->ZOrder);
        ZOrder = top + 1;
    }
    ApplyColorScheme(true);
    FocusStopwatch.Restart();
}

COMPONENT::~COMPONENT() {
    delete CaptionText;
    CaptionText = nullptr;
    // Font is only ever this component's own (made by GetFont), so it goes whatever ParentFont
    // says now; a font made while ParentFont was set on a root would otherwise leak.
    delete Font;
    Font = nullptr;
    // The links to the parent and children go before the owned objects are deleted: an owned child
    // then finds its Parent null and does not reach back into this half-destroyed component.
    if (Parent) Erase(Parent->Children, this);
    for (COMPONENT* child : Children) child->Parent = nullptr;
    Children.clear();
    if (Owner) Erase(Owner->OwnedObjects, this);
    const std::vector<COMPONENT*> owned = std::exchange(OwnedObjects, {});
    for (COMPONENT* object : owned) {
        // Already detached from this list, so its destructor does not touch it again.
        object->Owner = nullptr;
        delete object;
    }
}

// The child goes to the front of the list, so Realign also offers it space first. Its owner,
// ZOrder and Rect stay as they were; the same Rect now counts from the new parent's corner.
void COMPONENT::InsertChild(COMPONENT* parent, COMPONENT* child) {
    if (!parent || !child) return;
    if (child->Parent) Erase(child->Parent->Children, child);
    parent->Children.insert(parent->Children.begin(), child);
    child->Parent = parent;
}

bool COMPONENT::IsDescendant(const COMPONENT* root, const COMPONENT* c) {
    if (!root || !c) return false;
    if (root == c) return true;
    for (const COMPONENT* child : root->Children)
        if (IsDescendant(child, c)) return true;
    return false;
}

void COMPONENT::SetFocusedTree(COMPONENT* c, bool value, bool wholeSubtree) {
    if (!c) return;
    c->Focused = value;
    if (!wholeSubtree) return;
    for (COMPONENT* child : c->Children) SetFocusedTree(child, value, true);
}

void COMPONENT::SetBounds(const RECT& rect) {
    Rect = rect;
    // Align reads the docked thickness from DesignRect, since it overwrites Rect with the margins
    // taken off; reading the size back from Rect would shrink the component at each layout.
    DesignRect = rect;
}

hvn::Point COMPONENT::AbsoluteOrigin() const {
    hvn::Point p{0, 0};
    for (const COMPONENT* c = this; c; c = c->Parent) {
        p.x += c->Rect.x;
        p.y += c->Rect.y;
    }
    return p;
}

RECT COMPONENT::AbsoluteRect() const {
    const hvn::Point p = AbsoluteOrigin();
    return RECT{p.x, p.y, Rect.w, Rect.h};
}

FORM* COMPONENT::EnclosingForm() {
    for (COMPONENT* c = this; c; c = c->Parent) {
        if (!c->IsForm) continue;
        auto* form = static_cast<FORM*>(c);
        if (form->GetWindowState() != 3) return form;
    }
    return nullptr;
}

FORM* COMPONENT::ParentForm() { return Parent ? Parent->EnclosingForm() : nullptr; }

namespace {

std::unique_ptr<hvn::Font>& HeldFace() {
    static std::unique_ptr<hvn::Font> face;
    return face;
}

// FaceBytes while a face is held with no font subsystem to make it.
hvn::LedgerCharge& FaceStandIn() {
    static hvn::LedgerCharge charge;
    return charge;
}

hvn::Font MakeFace() { return hvn::Font(11, hvn::Typeface::Medium, hvn::FontStyle::Default); }

} // namespace

void HoldFace() {
    const hvn::HalvernEngine* engine = hvn::HalvernEngine::instance;
    if (engine == nullptr || engine->getFont() == nullptr) {
        FaceStandIn().force(FaceBytes);
        return;
    }
    if (!HeldFace()) HeldFace() = std::make_unique<hvn::Font>(MakeFace());
}

void ReleaseFace() {
    HeldFace().reset();
    FaceStandIn().reset();
}

hvn::Font* COMPONENT::GetFont() {
    // With ParentFont set the request climbs to the first ancestor that has it off, or to the
    // root. That component makes and owns the font, and the returned pointer dies with it.
    if (ParentFont && Parent) return Parent->GetFont();
    // A copy of the held face is the same face: nothing more is opened or charged.
    if (!Font) Font = new hvn::Font(HeldFace() ? *HeldFace() : MakeFace());
    return Font;
}

void COMPONENT::OnEvent(EVENT&, COMPONENT*) {}

bool COMPONENT::OnKey(hvn::uint32 key) {
    // A handler may change the list; walk a copy.
    const std::vector<COMPONENT*> children = Children;
    for (COMPONENT* child : children)
        if (child->OnKey(key)) return true;
    return false;
}

RECT COMPONENT::Align(const RECT& remaining) {
    RECT out = remaining;
    // Only a component that is both invisible and disabled gives up its space; one that is merely
    // invisible or merely disabled is still laid out and takes its strip.
    if (!Visible && !Enabled) {
        Rect.w = Rect.h = 0;
        ClientRect.w = ClientRect.h = 0;
        ClipRect.w = ClipRect.h = 0;
        return remaining;
    }
    switch (AlignMode) {
    // Rect is not set anew in this mode, so margins left in place would be added to it again at
    // every layout and make it creep.
    case 0: Margins = MARGINS{}; break;
    // With 200 by 100 remaining and a DesignRect height of 20, out starts 20 lower with height 80.
    // Margins come off later, inside those 20 rows, so they do not change what siblings get.
    case 1:
        Rect = RECT{remaining.x, remaining.y, remaining.w, DesignRect.h};
        out.y += Rect.h;
        out.h -= Rect.h;
        break;
    case 2:
        Rect = RECT{remaining.x, remaining.y + remaining.h - DesignRect.h, remaining.w, DesignRect.h};
        out.h -= Rect.h;
        break;
    case 3:
        Rect = RECT{remaining.x, remaining.y, DesignRect.w, remaining.h};
        out.x += Rect.w;
        out.w -= Rect.w;
        break;
    case 4:
        Rect = RECT{remaining.x + remaining.w - DesignRect.w, remaining.y, DesignRect.w, remaining.h};
        out.w -= Rect.w;
        break;
    // The returned area stays whole here, so a sibling aligned after this one is offered the same
    // space; docked siblings belong earlier in the list.
    case 5: Rect = remaining; break;
    default: break;
    }
    Rect.x += Margins.left;
    Rect.w = std::max(0, Rect.w - Margins.left - Margins.right);
    Rect.y += Margins.top;
    Rect.h = std::max(0, Rect.h - Margins.top - Margins.bottom);
    ClipRect = GetClipRect(RECT{0, 0, Rect.w, Rect.h});

    RECT client{0, 0, Rect.w, Rect.h};
    hvn::int32 inset = FrameStyle == 1 ? FrameWidth : 0;
    // A double bevel (4 or 5) needs three widths: two rings and a band of plain face. With a frame
    // of 1 and BevelWidth 2 the inset is 7, so a 100 by 40 Rect leaves a client area of 86 by 26
    // at (7, 7).
    inset += BevelStyle == 1 ? 0 : (BevelStyle == 4 || BevelStyle == 5) ? 3 * BevelWidth : BevelWidth;
    client.x += inset;
    client.y += inset;
    client.w = std::max(0, client.w - 2 * inset);
    client.h = std::max(0, client.h - 2 * inset);
    ClientRect = client;
    FullClientRect = client;
    return out;
}

void COMPONENT::Realign() {
    // Starts from FullClientRect because ClientRect is overwritten below with what the docked
    // children left; starting from that would shrink the area on every call.
    RECT remaining = FullClientRect;
    // Aligning may run widget code; walk a copy.
    const std::vector<COMPONENT*> children = Children;
    for (COMPONENT* child : children) {
        remaining = child->Align(remaining);
        child->Realign();
    }
    ClientRect = remaining;
    OnResize();
}

// The near edges are cut first, so the far-edge tests see the moved corner: x -5 with width 20,
// clipped to 0 through 10, becomes x 0 with width 15, then width 10.
RECT COMPONENT::CutTo(RECT r, const RECT& clip) {
    if (r.x < clip.x) {
        r.w -= clip.x - r.x;
        r.x = clip.x;
    }
    if (r.y < clip.y) {
        r.h -= clip.y - r.y;
        r.y = clip.y;
    }
    if (r.x + r.w > clip.x + clip.w) r.w = clip.x + clip.w - r.x;
    if (r.y + r.h > clip.y + clip.h) r.h = clip.y + clip.h - r.y;
    r.w = std::max(0, r.w);
    r.h = std::max(0, r.h);
    return r;
}

RECT COMPONENT::GetClipRect(const RECT& rect) {
    if (ClipMode != 2 && ClipMode != 3) return rect;
    // Each ancestor's clip is relative to its own corner, so the cutting is done in absolute
    // coordinates and the result moved back. The ancestors must already be aligned.
    const hvn::Point origin = AbsoluteOrigin();
    RECT r{rect.x + origin.x, rect.y + origin.y, rect.w, rect.h};
    for (const COMPONENT* a = Parent; a; a = a->Parent) {
        const hvn::Point ao = a->AbsoluteOrigin();
        r = CutTo(r, RECT{a->ClipRect.x + ao.x, a->ClipRect.y + ao.y, a->ClipRect.w, a->ClipRect.h});
        if (ClipMode == 2) break;
    }
    r.x -= origin.x;
    r.y -= origin.y;
    return r;
}

void COMPONENT::ApplyScissor() {
    RECT r;
    if (ClipMode == 0) {
        const DESKTOP* desktop = DESKTOP::Instance();
        r = desktop ? desktop->ClientRect : RECT{};
    } else {
        const hvn::Point o = AbsoluteOrigin();
        r = RECT{ClipRect.x + o.x, ClipRect.y + o.y, ClipRect.w, ClipRect.h};
    }
    hvn::Graphics2D::SetScissorRect(Scaled(r));
}

void COMPONENT::ApplyClientScissor() {
    const hvn::Point o = AbsoluteOrigin();
    // Both rectangles count from this component's corner, so they can be cut directly. After
    // Realign, ClientRect is what the docked children left, so their strips fall outside the
    // scissor.
    const RECT r = CutTo(ClipRect, ClientRect);
    hvn::Graphics2D::SetScissorRect(Scaled(RECT{r.x + o.x, r.y + o.y, r.w, r.h}));
}

void COMPONENT::Paint() {
    if (!IsDrawable()) return;
    RECT a = AbsoluteRect();
    if (ShadowStyle == 1) {
        const hvn::Color& c = States.contains(STATE_HOVER) ? HoverShadowColor : ShadowColor;
        hvn::RectF(a.x, a.y, a.w, a.h).drawShadow(hvn::Vec2(0, 0), ShadowBlur, ShadowSpread, hvn::ColorF(c));
    }
    if (FrameStyle == 1) {
        a.drawFrame(1.0, 0.0, Opaque(FrameColor));
        a = RECT{a.x + 1, a.y + 1, std::max(0, a.w - 2), std::max(0, a.h - 2)};
    }
    DrawFrame(a);
}

namespace {

// One bevel of thickness t along a's edges; raised puts the light colour top and left.
void DrawBevel(const RECT& a, double t, bool raised, const hvn::ColorF& light, const hvn::ColorF& dark) {
    const double x = a.x, y = a.y, w = a.w, h = a.h;
    const hvn::ColorF& tl = raised ? light : dark;
    const hvn::ColorF& br = raised ? dark : light;
    hvn::Quad(x, y, x + w, y, x + w - t, y + t, x + t, y + t).draw(tl);
    hvn::Quad(x, y, x + t, y + t, x + t, y + h - t, x, y + h).draw(tl);
    hvn::Quad(x, y + h, x + t, y + h - t, x + w - t, y + h - t, x + w, y + h).draw(br);
    hvn::Quad(x + w, y, x + w, y + h, x + w - t, y + h - t, x + w - t, y + t).draw(br);
}

RECT InsetClamped(const RECT& a, hvn::int32 t) { return RECT{a.x + t, a.y + t, std::max(0, a.w - 2 * t), std::max(0, a.h - 2 * t)}; }

} // namespace

void COMPONENT::DrawFrame(const RECT& absolute) {
    RECT a = absolute;
    const hvn::ColorF light = Opaque(BevelColors[0]);
    const hvn::ColorF dark = Opaque(BevelColors[2]);
    const hvn::int32 t = BevelWidth;
    const bool raised = BevelStyle == 3 || BevelStyle == 4;
    const bool bevelled = raised || BevelStyle == 2 || BevelStyle == 5;
    if (bevelled) {
        DrawBevel(a, t, raised, light, dark);
        a = InsetClamped(a, t);
    }
    // The face comes between the two bevels: it fills the area inside the outer ring, so an inner
    // ring drawn earlier would be covered. Style 0 draws nothing at all, and style 1 only the
    // face.
    if (BevelStyle != 0) a.draw(Opaque(FaceColors[1]));
    if (BevelStyle == 4 || BevelStyle == 5) DrawBevel(a, t, raised, light, dark);
}

void COMPONENT::DrawFocus(const RECT& absolute) {
    FORM* form = EnclosingForm();
    if (!form || !form->IsActive() || !Focused) return;
    const double x0 = absolute.x - 0.5, y0 = absolute.y - 0.5;
    const double x1 = absolute.x + absolute.w + 0.5, y1 = absolute.y + absolute.h + 0.5;
    // The dash offset grows by 5 for each second on the stopwatch, and the lines run head to tail,
    // so the dots travel round the box.
    const hvn::LineStyle style = hvn::LineStyle::SquareDot.offset(FocusStopwatch.ElapsedMs() * 0.005);
    const hvn::ColorF color(32 / 255.0, 128 / 255.0, 240 / 255.0, 1.0);
    hvn::Line(x0, y0, x1, y0).draw(style, 1.5, color);
    hvn::Line(x1, y0, x1, y1).draw(style, 1.5, color);
    hvn::Line(x1, y1, x0, y1).draw(style, 1.5, color);
    hvn::Line(x0, y1, x0, y0).draw(style, 1.5, color);
}

// Colours set by hand on this component are overwritten. With recurse the direct children follow,
// but they are passed false, so deeper components keep their colours.
void COMPONENT::ApplyColorScheme(bool recurse) {
    FrameColor = Scheme[0];
    ShadowColor = Scheme[1];
    HoverShadowColor = Scheme[2];
    BevelColors = {Scheme[3], Scheme[4], Scheme[5]};
    ExtraColors = {Scheme[6], Scheme[7], Scheme[8]};
    FaceColors = {Scheme[9], Scheme[10], Scheme[11]};
    HoverColors = {Scheme[12], Scheme[13], Scheme[14]};
    PressedColors = {Scheme[15], Scheme[16], Scheme[17]};
    TextColor = Scheme[18];
    SelectedTextColor = Scheme[19];
    DisabledTextColor = Scheme[20];
    if (!recurse) return;
    for (COMPONENT* child : Children) child->ApplyColorScheme(false);
}

void COMPONENT::SetShown(const bool& value, hvn::int32 mode) {
    Shown = value;
    if (mode == 0) return;
    for (COMPONENT* child : Children) child->SetShown(value, mode == 2 ? 2 : 0);
}

void COMPONENT::SetVisible(const bool& value, hvn::int32 mode) {
    Visible = value;
    if (mode == 0) return;
    for (COMPONENT* child : Children) child->SetVisible(value, mode == 2 ? 2 : 0);
}

// The value is pushed through the whole subtree, so enabling a container also enables a child that
// had been disabled by itself.
void COMPONENT::SetEnabled(const bool& value) {
    Enabled = value;
    for (COMPONENT* child : Children) child->SetEnabled(value);
}

void COMPONENT::SetZOrder(const hvn::int32& value) {
    if (Parent) {
        hvn::int32 top = 0;
        for (const COMPONENT* child : Parent->Children) top = std::max(top, child->ZOrder);
        for (hvn::int32 level = ZOrder; level <= top; ++level) {
            bool first = true;
            // The first sibling found on a level keeps it and the rest move up one, to be met
            // again in the next round: from level 2, siblings at 2, 2 and 3 end at 2, 3 and 4.
            for (COMPONENT* other : Parent->Children) {
                if (other == this || other->ZOrder != level) continue;
                if (first) first = false;
                else other->ZOrder = level + 1;
            }
        }
    }
    ZOrder = value;
}

} // namespace ruk
