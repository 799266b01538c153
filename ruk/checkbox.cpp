/*
 * Adds a check box to a label by keeping the text and the box out of each other's way and toggling
 * on user input. TextAlign drives both halves: SetTextAlign shifts the label's text, and BoxOffset
 * places the box on the matching side. Mouse and keyboard both end in ToggleByUser, the one place
 * here that fires CheckEvent.
 */
#include "ruk/checkbox.hpp"

#include "framework/math/round_rect.hpp"
#include "ruk/cursor.hpp"
#include "ruk/desktop.hpp"
#include "ruk/widget_draw.hpp"
#include "ruk/virtual_keys.hpp"

namespace ruk {

namespace {

constexpr hvn::int32 BoxRadius = 3;

} // namespace

CHECKBOX::CHECKBOX(COMPONENT* owner, COMPONENT* parent) : LABEL(owner, parent) {
    Name = U"CHECKBOX";
    TabStop = true;
    CanFocus = true;
    TextAlign = 3;
    TextOffset = hvn::Point{BoxSize + BoxGap, 0};
}

CHECKBOX::~CHECKBOX() = default;

void CHECKBOX::SetCaption(const hvn::String& caption) { ApplyCaption(caption, BoxSize + BoxGap); }

// With the default sizes the shift is 16 + 3 = 19 pixels, away from the side the box is on.
// Alignment 4 centres both, so the text is not shifted; an alignment outside 0 to 8 is stored but
// leaves the old offset.
void CHECKBOX::SetTextAlign(const hvn::int32& align) {
    TextAlign = align;
    const hvn::int32 s = BoxSize + BoxGap;
    switch (align) {
    case 0:
    case 3:
    case 6: TextOffset = hvn::Point{s, 0}; break;
    case 1: TextOffset = hvn::Point{0, s}; break;
    case 2:
    case 5:
    case 8: TextOffset = hvn::Point{-s, 0}; break;
    case 4: TextOffset = hvn::Point{0, 0}; break;
    case 7: TextOffset = hvn::Point{0, -s}; break;
    default: break;
    }
}

// Alignments 0 to 8 form a three by three grid, row by row. Edge positions keep one pixel free: a
// width of 100 and a box of 16 give right = 83.
hvn::Point CHECKBOX::BoxOffset() const {
    const hvn::int32 b = BoxSize, w = Rect.w, h = Rect.h;
    const hvn::int32 left = 1, centre = w / 2 - b / 2, right = w - b - 1;
    const hvn::int32 top = 1, middle = h / 2 - b / 2, bottom = h - b - 1;
    switch (TextAlign) {
    case 0: return {left, top};
    case 1: return {centre, top};
    case 2: return {right, top};
    case 3: return {left, middle};
    case 4: return {centre, middle};
    case 5: return {right, middle};
    case 6: return {left, bottom};
    case 7: return {centre, bottom};
    case 8: return {right, bottom};
    default: return {0, 0};
    }
}

void CHECKBOX::Paint() {
    if (!IsDrawable()) return;
    LABEL::Paint();
    const hvn::Point origin = AbsoluteOrigin();
    const hvn::Point offset = BoxOffset();
    RECT box{origin.x + offset.x, origin.y + offset.y, BoxSize, BoxSize};
    const bool hovered = States.contains(STATE_HOVER);
    const bool held = States.contains(STATE_PRESSED);
    const COLORGROUP& colors = Enabled && held ? PressedColors : Enabled && hovered ? HoverColors : FaceColors;
    // Two rings and the face, from the outside in.
    for (const hvn::int32 ring : {2, 1, 0}) {
        if (BevelStyle != 0) hvn::RoundRect(box.x, box.y, box.w, box.h, BoxRadius).draw(Opaque(colors[ring]));
        // The inset happens even when BevelStyle 0 skips the fills. After the last pass box is the
        // face itself, which the glyph is centred on.
        if (ring != 0) box = Inset(box, 1);
    }
    if (Checked == 0) return;
    if (const CURSOR* cursor = CURSOR::Instance()) {
        // Cut to whole pixels: a face at x 10 with width 13 has its centre at 16.5, drawn at 16.
        const hvn::Vec2 centre(static_cast<hvn::int32>(box.x + box.w * 0.5), static_cast<hvn::int32>(box.y + box.h * 0.5));
        cursor->DrawGlyph(centre, Checked > 0 ? 16 : 17, Enabled);
    }
}

// The indeterminate state also goes to unchecked, so a user cannot bring it back. The state
// changes before the event, so handlers read the new value.
void CHECKBOX::ToggleByUser() {
    SetChecked(Checked == 0 ? 1 : 0);
    CheckEvent.Fire(this);
}

void CHECKBOX::OnMouseUp() {
    const DESKTOP* desktop = DESKTOP::Instance();
    if (Enabled && desktop && desktop->ButtonsUp.contains(0)) ToggleByUser();
}

void CHECKBOX::OnKeyDown() {
    const DESKTOP* desktop = DESKTOP::Instance();
    if (Enabled && desktop && desktop->Input().KeyDown(vk::Space)) ToggleByUser();
}

} // namespace ruk
