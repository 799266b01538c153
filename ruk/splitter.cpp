/*
 * Draws a two-tone bar and, while it is dragged, changes the size of the child just before it in
 * Parent's list, then has the parent lay out its children again. AlignMode gives both the axis and
 * the sign of the change.
 */
#include "ruk/splitter.hpp"

#include <algorithm>

#include "ruk/cursor.hpp"
#include "ruk/desktop.hpp"
#include "ruk/widget_draw.hpp"

namespace ruk {

namespace {

bool Horizontal(hvn::int32 align) { return align == 1 || align == 2; }

} // namespace

SPLITTER::SPLITTER(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) { Name = U"SPLITTER"; }

SPLITTER::~SPLITTER() = default;

void SPLITTER::Paint() {
    if (!Shown || !Visible || Rect.w < 1 || Rect.h < 1) return;
    if (Style != 1 && Style != 2) return;
    const RECT a = AbsoluteRect();
    RECT first, second;
    if (Horizontal(AlignMode)) {
        // Both halves round up, so an odd size leaves no gap: height 5 gives 3 and 3, and the
        // shared middle row keeps the second colour.
        first = RECT{a.x, a.y, a.w, a.h - a.h / 2};
        second = RECT{a.x, a.y + a.h / 2, a.w, a.h - a.h / 2};
    } else {
        first = RECT{a.x, a.y, a.w - a.w / 2, a.h};
        second = RECT{a.x + a.w / 2, a.y, a.w - a.w / 2, a.h};
    }
    const hvn::ColorF light = Opaque(FaceColors[0]), dark = Opaque(FaceColors[2]);
    first.draw(Style == 1 ? light : dark);
    second.draw(Style == 1 ? dark : light);
}

void SPLITTER::OnMouseDown() {
    const DESKTOP* desktop = DESKTOP::Instance();
    if (Parent && desktop && desktop->ButtonsDown.contains(0)) Dragging = true;
}

void SPLITTER::OnMouseUp() {
    const DESKTOP* desktop = DESKTOP::Instance();
    if (Parent && desktop && desktop->ButtonsUp.contains(0)) Dragging = false;
}

void SPLITTER::OnMouseMove() {
    if (CURSOR* cursor = CURSOR::Instance()) cursor->Shape = Horizontal(AlignMode) ? 4 : 3;
    const DESKTOP* desktop = DESKTOP::Instance();
    if (!Dragging || !Parent || !desktop) return;
    const std::vector<COMPONENT*>& siblings = Parent->Children;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    // With no child before it there is nothing to resize, and it - 1 would leave the list.
    if (it == siblings.end() || it == siblings.begin()) return;
    COMPONENT* sibling = *(it - 1);
    RECT r = sibling->Rect;
    const hvn::Point d = desktop->CursorDelta;
    // Modes 2 and 4 subtract: width 100 in mode 4 becomes 105 when the cursor moves 5 left.
    switch (AlignMode) {
    case 1: r.h += d.y; break;
    case 2: r.h -= d.y; break;
    case 3: r.w += d.x; break;
    case 4: r.w -= d.x; break;
    default: break;
    }
    r.w = std::max(r.w, MinSize);
    r.h = std::max(r.h, MinSize);
    sibling->SetBounds(r);
    Parent->Align(Parent->Rect);
    Parent->Realign();
}

} // namespace ruk
