/*
 * Turns arrow presses, track clicks and thumb drags into an integer Position within a range, and
 * draws the thumb from it. The thumb's place is computed from Min, Max, Page and Position whenever
 * it is needed, so no stored rectangle can fall out of step with them. OnMouseMove keeps Hot up to
 * date and OnMouseDown reads it to choose between starting a drag and jumping, so moves must
 * arrive before the press.
 */
#include "ruk/scroll.hpp"

#include <algorithm>

#include "framework/math/intersect.hpp"
#include "framework/math/round_rect.hpp"
#include "ruk/button.hpp"
#include "ruk/desktop.hpp"
#include "ruk/widget_draw.hpp"

namespace ruk {

namespace {

const hvn::uint32 ArrowClickId = EventId("ArrowClick");

} // namespace

SCROLL::SCROLL(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    Name = U"SCROLL";
    FrameStyle = 0;
    BevelStyle = 1;
    BevelWidth = 1;
    TabStop = false;
    CanFocus = false;
    FaceColors[1] = hvn::Color(224, 224, 224);
    hvn::int32 id = 0;
    for (BUTTON** arrow : {&ArrowA, &ArrowB}) {
        auto* button = new BUTTON(owner, this);
        button->SetBounds(RECT{0, 0, 18, 18});
        button->FrameStyle = 0;
        button->ShadowStyle = 0;
        button->Gloss = false;
        button->ClipMode = 2;
        button->TabStop = false;
        button->CanFocus = false;
        button->AutoRepeat = true;
        // The Id is the direction: OnEvent steps back for 0 and forward for anything else.
        button->Id = id++;
        EVENT::Bind(button->MouseDownEvent, this, "ArrowClick");
        *arrow = button;
    }
    // Comes after the loop because it writes through both arrow pointers.
    SetOrientation(0);
}

SCROLL::~SCROLL() = default;

void SCROLL::SetOrientation(hvn::int32 orientation) {
    Orientation = orientation;
    if (orientation == 0) {
        ArrowA->AlignMode = 3;
        ArrowB->AlignMode = 4;
        ArrowA->Glyph = 10;
        ArrowB->Glyph = 11;
    } else if (orientation == 1) {
        ArrowA->AlignMode = 1;
        ArrowB->AlignMode = 2;
        ArrowA->Glyph = 8;
        ArrowB->Glyph = 9;
    }
}

hvn::int32 SCROLL::TrackLength() const { return Orientation == 0 ? ClientRect.w : ClientRect.h; }

hvn::int32 SCROLL::ThumbLength(hvn::int32 units) const {
    // An empty range would divide by zero below. With a range of 0 to 50 on a track of 200, 10
    // units take 10 * 200 / 50 = 40 pixels; 1 unit would take 4 and is raised to 10.
    if (Min == Max || (Orientation != 0 && Orientation != 1)) return 10;
    const hvn::int64 range = static_cast<hvn::int64>(Max) - Min;
    const hvn::int64 v = std::clamp<hvn::int64>(units, 0, std::max<hvn::int64>(range, 0));
    return static_cast<hvn::int32>(std::max<hvn::int64>(v * TrackLength() / range, 10));
}

hvn::int32 SCROLL::ThumbOffset(hvn::int32 value) const {
    if (Min == Max || (Orientation != 0 && Orientation != 1)) return 0;
    const hvn::int64 v = std::clamp(value, std::min(Min, Max), std::max(Min, Max));
    const hvn::int64 t = ThumbLength(Page);
    // The thumb's start travels over the track less the thumb's own length: track 200, thumb 40
    // and value 25 of 0 to 50 give 160 * 25 / 50 = 80.
    return static_cast<hvn::int32>((TrackLength() - t) * (v - Min) / (static_cast<hvn::int64>(Max) - Min));
}

RECT SCROLL::ThumbRect() const {
    if (Orientation == 0) return RECT{ClientRect.x + ThumbOffset(Position), ClientRect.y, ThumbLength(Page), ClientRect.h};
    if (Orientation == 1) return RECT{ClientRect.x, ClientRect.y + ThumbOffset(Position), ClientRect.w, ThumbLength(Page)};
    return RECT{ClientRect.x, ClientRect.y, 1, 1};
}

void SCROLL::OnEvent(EVENT& event, COMPONENT* sender) {
    if (event.Id == ArrowClickId && sender) {
        // Summed in 64 bits so a Position near the integer limit cannot overflow before the clamp.
        const hvn::int64 moved = static_cast<hvn::int64>(Position) + (sender->Id == 0 ? -Step : Step);
        Position = static_cast<hvn::int32>(std::clamp<hvn::int64>(moved, Min, std::max(Min, Max)));
        ChangeEvent.Fire(this);
        return;
    }
    COMPONENT::OnEvent(event, sender);
}

void SCROLL::Paint() {
    if (!IsDrawable()) return;
    COMPONENT::Paint();
    const hvn::Point o = AbsoluteOrigin();
    if (Enabled && Min != Max) {
        const COLORGROUP& colors = Dragging ? PressedColors : Hot ? HoverColors : FaceColors;
        const RECT t = ThumbRect();
        const hvn::RoundRect thumb(o.x + t.x, o.y + t.y, t.w, t.h, 3);
        thumb.drawFrame(1.0, 0.0, Opaque(colors[2]));
        hvn::RoundRect(thumb.x + 1, thumb.y + 1, std::max(0.0, thumb.w - 2), std::max(0.0, thumb.h - 2), 3)
            .draw(Opaque(colors[0]));
    }
    DrawFocus(RECT{o.x + ClientRect.x + 1, o.y + ClientRect.y + 1, ClientRect.w - 2, ClientRect.h - 2});
}

void SCROLL::OnMouseDown() {
    const DESKTOP* desktop = DESKTOP::Instance();
    if (!Enabled || !desktop || !desktop->ButtonsHeld.contains(0)) return;
    if (Hot) {
        DragStart = Position;
        Dragging = true;
        return;
    }
    const hvn::Point o = AbsoluteOrigin();
    const RECT client{o.x + ClientRect.x, o.y + ClientRect.y, ClientRect.w, ClientRect.h};
    const hvn::Point& at = desktop->CursorPos;
    if (!hvn::Contains(client, at)) return;
    hvn::int64 p = 0;
    if (Orientation == 0) p = static_cast<hvn::int64>(at.x - client.x) * 100 / client.w;
    else if (Orientation == 1) p = static_cast<hvn::int64>(at.y - client.y) * 100 / client.h;
    // p is a whole percentage of the track, so 75 in a range of 0 to 50 gives 75 * 50 / 100 = 37.
    Position = static_cast<hvn::int32>(Min + p * (static_cast<hvn::int64>(Max) - Min) / 100);
    ChangeEvent.Fire(this);
}

void SCROLL::OnMouseMove() {
    const DESKTOP* desktop = DESKTOP::Instance();
    if (!Enabled || !desktop) return;
    const hvn::Point o = AbsoluteOrigin();
    const hvn::Point& at = desktop->CursorPos;
    // A drag goes on when the cursor slips off the thumb, so the hit test counts only while not
    // dragging.
    if (!Dragging && !hvn::Contains(ThumbRect(), hvn::Point{at.x - o.x, at.y - o.y})) {
        Hot = false;
        return;
    }
    Hot = true;
    if (!Dragging) return;
    const hvn::int64 t = ThumbLength(Page), length = TrackLength();
    // A thumb as long as the track has no travel, and the division below would be by zero.
    if (length == t) return;
    const hvn::int64 moved = Orientation == 0 ? at.x - desktop->PressPos.x : Orientation == 1 ? at.y - desktop->PressPos.y : 0;
    // Inverse of ThumbOffset, measured from the press so rounding does not build up from move to
    // move: with track 200, thumb 40 and DragStart 25 (offset 80), 32 pixels give 112 * 50 / 160 =
    // 35.
    const hvn::int64 value = Min + (ThumbOffset(DragStart) + moved) * (static_cast<hvn::int64>(Max) - Min) / (length - t);
    Position = static_cast<hvn::int32>(std::clamp<hvn::int64>(value, Min, std::max(Min, Max)));
    ChangeEvent.Fire(this);
}

void SCROLL::OnMouseUp() {
    const DESKTOP* desktop = DESKTOP::Instance();
    if (!Enabled || !desktop || !desktop->ButtonsUp.contains(0)) return;
    Dragging = false;
}

void SCROLL::OnMouseLeave() {
    if (!Enabled) return;
    Hot = Dragging;
}

} // namespace ruk
