/*
 * Implements a tabbed page control. AddPage makes a sheet and a tab button in the tab bar, linked
 * by the tab's Tag, which holds the sheet's index. Tab clicks, wheel moves, and showing or hiding
 * the control all go through SetPageIndex, which shows one sheet at most, recolours the tabs and
 * fires PageChangeEvent. An index of -1 means no sheet is shown, and SavedIndex remembers which
 * one to bring back.
 */
#include "ruk/page.hpp"

#include <algorithm>

#include "framework/font/font.hpp"
#include "framework/math/round_rect.hpp"
#include "ruk/cursor.hpp"
#include "ruk/desktop.hpp"
#include "ruk/text_width.hpp"
#include "ruk/widget_draw.hpp"

namespace ruk {

namespace {

constexpr const char* WheelDetectName = "WheelDetect";

// All four wheel directions are bound under one name, so the receiver cannot tell them apart by
// event; PAGE::OnEvent reads the direction from the desktop's WheelMoves.
void BindWheel(COMPONENT& c, COMPONENT* receiver) {
    if (!receiver) return;
    for (EVENT* record : {&c.WheelUpEvent, &c.WheelDownEvent, &c.WheelLeftEvent, &c.WheelRightEvent})
        EVENT::Bind(*record, receiver, WheelDetectName);
}

} // namespace

PAGEBUTTON::PAGEBUTTON(COMPONENT* owner, COMPONENT* parent) : BUTTON(owner, parent) {
    Name = U"PAGEBUTTON";
    CanFocus = false;
    TabStop = false;
    Margins.top = 4;
    Page = dynamic_cast<PAGE*>(parent);
    BindWheel(*this, parent ? parent->Parent : nullptr);
}

PAGEBUTTON::~PAGEBUTTON() = default;

void PAGEBUTTON::OnClick() {
    if (!Parent) return;
    // The tab's parent is the tab bar, so the page is one level further up. The cast makes a click
    // do nothing when the button sits elsewhere.
    if (auto* page = dynamic_cast<PAGE*>(Parent->Parent)) page->SetPageIndex(Tag);
}

void PAGEBUTTON::Paint() {
    if (!IsDrawable()) return;
    const RECT a = AbsoluteRect();
    const hvn::int32 r = Radius;
    RECT inner = a;
    if (FrameStyle == 1) {
        hvn::RoundRect(a.x, a.y, a.w, a.h, r).drawFrame(1.0, 0.0, hvn::ColorF(ShadowColor));
        inner = Inset(a, 1);
    }
    const bool hovered = States.contains(STATE_HOVER);
    const bool held = States.contains(STATE_PRESSED);
    // Pressed wins over hover, and a disabled tab keeps its face colours whatever its states.
    const COLORGROUP& colors = Enabled && held ? PressedColors : Enabled && hovered ? HoverColors : FaceColors;
    if (BevelStyle != 0) {
        // Rounded top corners, straight sides, and an open bottom edge.
        const hvn::ColorF face = Opaque(colors[1]);
        hvn::RoundRect(inner.x, inner.y, inner.w, inner.h, r).draw(face);
        RECT{inner.x - 1, inner.y + r, inner.w + 2, inner.h - r + 1}.drawFrame(1.0, 0.0, hvn::ColorF(ShadowColor));
        // Covers the same rows as the frame above but is 2 pixels narrower, so it paints over the
        // frame's top and bottom edges and leaves only its sides.
        RECT{inner.x, inner.y + r, inner.w, inner.h - r + 1}.draw(face);
        // Without a frame, a tab 24 high gets a gloss of 24 + 3 - 12 = 15. Very small tabs can
        // give a size of zero or less, hence the check before drawing.
        const RECT gloss{inner.x + 2, inner.y + 2, inner.w - 4, inner.h + 3 - a.h / 2};
        if (Gloss && Enabled && gloss.w > 0 && gloss.h > 0)
            hvn::RoundRect(gloss.x, gloss.y, gloss.w, gloss.h, r).draw(Opaque(colors[0]));
    }
    if (CaptionText) {
        const hvn::Vec2 origin = CentredTextOrigin(*CaptionText, a);
        CaptionText->draw(hvn::Vec2(origin.x, origin.y + 2), CaptionColor(*this));
    }
    if (Glyph != 0)
        if (const CURSOR* cursor = CURSOR::Instance())
            cursor->DrawGlyph(hvn::Vec2(a.x + a.w / 2, a.y + a.h / 2 + 2), Glyph, Enabled);
}

PAGESHEET::PAGESHEET(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    Name = U"PAGESHEET";
    AlignMode = 5;
    FrameStyle = 0;
}

PAGE::PAGE(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    Name = U"PAGE";
    FrameStyle = 0;
    TabBar = new COMPONENT(PartOwner(), this);
    TabBar->AlignMode = 1;
    TabBar->SetBounds(RECT{0, 0, 100, TabHeight});
    TabBar->FaceColors = BevelColors;
    BindWheel(*TabBar, this);
}

PAGE::~PAGE() = default;

void PAGE::SetTabHeight(const hvn::int32& height) {
    TabHeight = height;
    TabBar->SetBounds(RECT{TabBar->Rect.x, TabBar->Rect.y, TabBar->Rect.w, height});
}

hvn::int32 PAGE::AddPage(const hvn::String& caption, hvn::int32 width) {
    // Hides the current sheet before the new one is added. With sheets already present this fires
    // PageChangeEvent once for -1 and again for the new page; with none it returns at once.
    SetPageIndex(-1);
    const auto n = static_cast<hvn::int32>(Sheets.size());
    auto* sheet = new PAGESHEET(PartOwner(), this);
    sheet->Page = this;
    Sheets.push_back(sheet);

    auto* tab = new PAGEBUTTON(PartOwner(), TabBar);
    Tabs.push_back(tab);
    sheet->Tab = tab;
    sheet->Caption = caption;
    tab->Sheet = sheet;
    tab->Gloss = TabGloss;
    tab->Radius = 4;
    tab->FrameStyle = 1;
    tab->ShadowStyle = 0;
    tab->AlignMode = 3;
    // A width of -1 fits the tab to its caption plus 8 pixels: a 40-pixel caption gives 48.
    const hvn::int32 w = width == -1 ? TextWidth(caption, *GetFont()) + 8 : width;
    tab->SetBounds(RECT{0, 0, w, std::max(TabHeight - 4, 0)});
    tab->SetCaption(caption);
    // Must be set before the SetPageIndex below, which finds the current tab by comparing Tag with
    // the index.
    tab->Tag = n;

    SetPageIndex(n);
    return n;
}

void PAGE::SetPageIndex(hvn::int32 index) {
    if (Sheets.empty()) return;
    // Saved only when leaving a real page, so a second call with -1 does not overwrite the
    // remembered index.
    if (index < 0 && PageIndex >= 0) SavedIndex = PageIndex;
    // With three sheets, 7 becomes 2 and -5 becomes -1. The event below fires even when the index
    // stays the same.
    PageIndex = std::clamp(index, -1, static_cast<hvn::int32>(Sheets.size()) - 1);
    for (PAGESHEET* sheet : Sheets) sheet->SetShown(false, 2);
    if (PageIndex >= 0) Sheets[static_cast<size_t>(PageIndex)]->SetShown(true, 2);
    for (COMPONENT* child : TabBar->Children) {
        auto* tab = dynamic_cast<PAGEBUTTON*>(child);
        if (!tab) continue;
        const bool current = tab->Tag == PageIndex;
        tab->Gloss = current;
        tab->FaceColors[1] = current ? BevelColors[0] : BevelColors[2];
    }
    PageChangeEvent.Fire(this);
}

bool PAGE::OnKey(hvn::uint32 key) {
    if (PageIndex < 0 || PageIndex >= static_cast<hvn::int32>(Sheets.size())) return false;
    return Sheets[static_cast<size_t>(PageIndex)]->OnKey(key);
}

void PAGE::SetShown(const bool& value, hvn::int32) {
    Shown = value;
    if (!value) SetPageIndex(-1);
    // Sheets are skipped because SetPageIndex alone decides which one shows; passing the value on
    // to them would show them all at once.
    for (COMPONENT* child : Children)
        if (!dynamic_cast<PAGESHEET*>(child)) child->SetShown(value, 2);
    if (value) SetPageIndex(SavedIndex);
}

void PAGE::OnEvent(EVENT& event, COMPONENT* sender) {
    static const hvn::uint32 wheelDetectId = EventId(WheelDetectName);
    const DESKTOP* desktop = DESKTOP::Instance();
    const auto n = static_cast<hvn::int32>(Sheets.size());
    if (event.Id == wheelDetectId && desktop && n > 0) {
        const auto& moves = desktop->WheelMoves;
        // Away from the user (0) or left (2) goes back, toward (1) or right (3) forward.
        for (const hvn::int32 move : {0, 2, 1, 3}) {
            if (!moves.contains(move)) continue;
            // Wraps at both ends: with three pages, back from 0 gives (0 + 3 - 1) % 3 = 2 and
            // forward from 2 gives 0. The n > 0 test above keeps the modulo valid, and the break
            // limits each event to one step.
            SetPageIndex(move == 0 || move == 2 ? (PageIndex + n - 1) % n : (PageIndex + 1) % n);
            break;
        }
    }
    COMPONENT::OnEvent(event, sender);
}

} // namespace ruk
