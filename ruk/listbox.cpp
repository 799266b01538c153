/*
 * Shows a scrolling list of rows with optional check boxes and icons, and turns mouse and keyboard
 * input into selection changes and events. The scroll bar holds the scroll position: code that
 * scrolls sets the bar and fires its ChangeEvent, and OnEvent copies the result into TopIndex,
 * which drawing and hit testing read. UpdateScroll must follow a change in the number of items or
 * the visible height, since both define the bar's range. A mouse press records what it hit, and
 * the release reports it. COMBOPOPUP reuses the list as a combo box's drop-down and sends its
 * events to the box.
 */
#include "ruk/listbox.hpp"

#include "framework/font/font.hpp"
#include "framework/math/round_rect.hpp"
#include "ruk/combobox.hpp"
#include "ruk/cursor.hpp"
#include "ruk/desktop.hpp"
#include "ruk/text_width.hpp"
#include "ruk/widget_draw.hpp"
#include "ruk/image.hpp"
#include "ruk/scroll.hpp"
#include "ruk/virtual_keys.hpp"

namespace ruk {

namespace {

const hvn::uint32 ScrollChangeId = EventId("ScrollChange");

constexpr hvn::int32 ListPageRows = 15;

bool KeyDown(hvn::uint8 code) {
    const DESKTOP* desktop = DESKTOP::Instance();
    return desktop && desktop->Input().KeyDown(code);
}

bool KeyHeld(hvn::uint8 code) {
    const DESKTOP* desktop = DESKTOP::Instance();
    return desktop && desktop->Input().KeyHeld(code);
}

} // namespace

void StartKeyRepeat(COMPONENT& c) {
    c.RepeatDelayMs = KeyRepeatFirstDelayMs;
    c.RepeatStopwatch.Restart();
}

// Answers true once the delay has passed and then restarts the watch with the shorter-term
// follow-up delay, so a call has side effects. StartKeyRepeat must run on the first press to set
// the initial delay.
bool KeyRepeatDue(COMPONENT& c) {
    if (c.RepeatStopwatch.ElapsedMs() <= c.RepeatDelayMs) return false;
    c.RepeatDelayMs = KeyRepeatNextDelayMs;
    c.RepeatStopwatch.Restart();
    return true;
}

LISTBOX::LISTBOX(COMPONENT* owner, COMPONENT* parent) : LISTBOX(owner, parent, false) {}

LISTBOX::LISTBOX(COMPONENT* owner, COMPONENT* parent, bool ownsParts) : COMPONENT(owner, parent) {
    Name = U"LISTBOX";
    TabStop = true;
    CanFocus = true;
    // The list is the bar's parent in both cases; ownsParts only decides whether the list or the
    // list's own owner owns the bar.
    ScrollBar = new SCROLL(ownsParts ? this : owner, this);
    ScrollBar->SetOrientation(1);
    ScrollBar->Step = 1;
    ScrollBar->SetBounds(RECT{0, 0, 20, 200});
    ScrollBar->BevelStyle = 1;
    ScrollBar->AlignMode = 4;
    ScrollBar->FrameStyle = 0;
    ScrollBar->ClipMode = 2;
    ScrollBar->TabStop = false;
    ScrollBar->CanFocus = false;
    // The name must stay the same as the one given to EventId for ScrollChangeId, or OnEvent will
    // not recognise the bar's changes.
    EVENT::Bind(ScrollBar->ChangeEvent, this, "ScrollChange");
    UpdateScroll();
}

LISTBOX::~LISTBOX() = default;

void LISTBOX::OnEvent(EVENT& event, COMPONENT* sender) {
    if (event.Id == ScrollChangeId) {
        TopIndex = ScrollBar->Position;
        return;
    }
    COMPONENT::OnEvent(event, sender);
}

LISTITEM* LISTBOX::AddItem(const hvn::String& text) {
    LISTITEM item;
    item.Text = text;
    Items.push_back(std::move(item));
    UpdateScroll();
    return &Items.back();
}

void LISTBOX::UpdateScroll() {
    const hvn::int32 visible = VisibleRows();
    const hvn::int32 count = ItemCount();
    SCROLL& bar = *ScrollBar;
    if (visible < count) {
        bar.SetEnabled(true);
        bar.SetVisible(true, 2);
        bar.Min = 0;
        bar.Max = count - visible;
        if (bar.Max < bar.Min) std::swap(bar.Min, bar.Max);
        // The page is the visible share of the range, in whole percent. With 40 items and 10
        // visible rows, Max is 30 and the page is 10 * 100 / 40 = 25, then 25 * 30 / 100 = 7. The
        // 64-bit type keeps the products from overflowing, and the clamp below raises a result of
        // 0 to 1.
        const hvn::int64 page = static_cast<hvn::int64>(visible) * 100 / count * bar.Max / 100;
        bar.Page = static_cast<hvn::int32>(std::clamp<hvn::int64>(page, 1, 100000));
        bar.Position = std::clamp(TopIndex, bar.Min, bar.Max);
    } else {
        bar.Position = std::clamp(0, std::min(bar.Min, bar.Max), std::max(bar.Min, bar.Max));
    }
    // Brings TopIndex back into range through OnEvent. If 40 items shrink to 12 with 10 rows
    // visible, Max becomes 2 and a TopIndex of 25 drops to 2.
    bar.ChangeEvent.Fire(&bar);
    if (visible >= count) {
        bar.SetEnabled(false);
        bar.SetVisible(false, 2);
    }
    // Realign can resize the list and so re-enter through OnResize. The nested call may refresh
    // the bar but must not start another Realign.
    if (RealignGuard) return;
    RealignGuard = 1;
    Realign();
    RealignGuard = 0;
}

// Does nothing while the bar is disabled, which is the state when all rows fit. The index is
// limited to the items and then to the bar's range: with 40 items and 10 visible rows, 38 becomes
// 30.
void LISTBOX::SetTopIndex(hvn::int32 index) {
    SCROLL& bar = *ScrollBar;
    if (!bar.Enabled) return;
    index = std::clamp(index, 0, std::max(ItemCount() - 1, 0));
    bar.Position = std::clamp(index, std::min(bar.Min, bar.Max), std::max(bar.Min, bar.Max));
    bar.ChangeEvent.Fire(&bar);
}

// Scrolls no further than needed. With 10 visible rows from TopIndex 0, selecting 12 sets the top
// to 3, so the row appears last.
void LISTBOX::SelectAndShow(hvn::int32 index) {
    SelectedIndex = index;
    if (index < TopIndex) SetTopIndex(index);
    else if (index >= TopIndex + VisibleRows()) SetTopIndex(index - VisibleRows() + 1);
}

LISTBOX::HIT LISTBOX::HitTest(const hvn::Point& point) const {
    const hvn::Point o = AbsoluteOrigin();
    HIT hit;
    const hvn::int32 row = (point.y - (o.y + ClientRect.y)) / std::max(ItemHeight, 1);
    // The index can lie past the last item when the rows do not fill the view, so callers check it
    // with IsItem.
    hit.Index = row >= 0 && row < VisibleRows() ? row + TopIndex : -1;
    // Without check boxes the whole row counts as text, so a press there toggles nothing.
    hit.OnText = !ShowChecks || point.x > o.x + ClientRect.x + CheckSize + 1;
    return hit;
}

void LISTBOX::DrawItem(hvn::int32 index) {
    const hvn::int32 visible = VisibleRows();
    if (!IsItem(index) || index < TopIndex || index >= TopIndex + visible) return;
    const LISTITEM& item = Items[static_cast<size_t>(index)];
    const hvn::Point o = AbsoluteOrigin();
    const hvn::int32 x0 = o.x + ClientRect.x;
    const hvn::int32 y0 = o.y + ClientRect.y + (index - TopIndex) * ItemHeight;
    const RECT highlight{x0 + TextIndent, y0, ClientRect.w - TextIndent, ItemHeight};
    // Selection takes precedence over hover when a row is both.
    if (index == SelectedIndex || index == HoverIndex) {
        const bool selected = index == SelectedIndex;
        const hvn::ColorF top = selected ? hvn::ColorF(0.2, 0.4, 1.0, 1.0) : Opaque(HoverColors[0]);
        const hvn::ColorF bottom = selected ? hvn::ColorF(0.0, 0.3, 0.9, 1.0) : Opaque(HoverColors[1]);
        const hvn::ColorF corners[4] = {top, top, bottom, bottom};
        highlight.draw(corners);
    }

    const hvn::ColorF ink = !Enabled ? Opaque(DisabledTextColor)
                            : index == SelectedIndex ? hvn::ColorF(1.0, 1.0, 1.0, 1.0)
                                                     : Opaque(TextColor);
    (*GetFont())(item.Text).drawLeftCenter(hvn::Vec2(x0 + TextIndent, y0 + ItemHeight / 2), ink);

    if (ShowIcons && Images && item.Icon != LISTITEM::NoIcon) {
        // The upper 16 bits choose the image and the lower 16 its pattern cell: 0x00020005 is cell
        // 5 of image 2.
        const size_t image = item.Icon >> 16;
        if (image < Images->Items.size())
            Images->Items[image]->DrawPattern(hvn::Point{x0 + IconX, y0 + ItemHeight / 2},
                                              static_cast<hvn::int32>(item.Icon & 0xFFFF), ItemHeight);
    }

    if (!ShowChecks) return;
    const double bx = x0 + 1, by = y0 + (ItemHeight - CheckSize) / 2;
    // Three filled squares are laid over each other, each one pixel further in, using FaceColors
    // 2, 1 and 0. A CheckSize of 13 gives sides of 13, 11 and 9.
    for (hvn::int32 ring = 0; ring < 3; ++ring) {
        const double s = std::max(0, CheckSize - 2 * ring);
        hvn::RoundRect(bx + ring, by + ring, s, s, 3).draw(Opaque(FaceColors[static_cast<size_t>(2 - ring)]));
    }
    if (item.Checked == 0) return;
    if (const CURSOR* cursor = CURSOR::Instance())
        cursor->DrawGlyph(hvn::Vec2(bx + CheckSize / 2.0, by + CheckSize / 2.0), item.Checked > 0 ? 16 : 17, Enabled);
}

void LISTBOX::Paint() {
    if (!IsDrawable()) return;
    COMPONENT::Paint();
    // DrawItem skips the rows out of view; only those in view are visited.
    const hvn::int32 end = std::min(ItemCount(), TopIndex + VisibleRows());
    for (hvn::int32 i = std::max(TopIndex, 0); i < end; ++i) DrawItem(i);
    const hvn::Point o = AbsoluteOrigin();
    DrawFocus(RECT{o.x + ClientRect.x + 1, o.y + ClientRect.y + 1, ClientRect.w - 2, ClientRect.h - 2});
}

void LISTBOX::OnMouseDown() {
    const DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop || !desktop->ButtonsDown.contains(0)) return;
    const HIT hit = HitTest(desktop->CursorPos);
    // Bit 1 means a check was toggled, 2 an item was hit, 4 the press missed the items. A press on
    // a check box leaves 3.
    ClickFlags = 0;
    if (IsItem(hit.Index)) {
        LISTITEM& item = Items[static_cast<size_t>(hit.Index)];
        item.Marked = 1;
        ClickFlags |= 2;
        SelectedIndex = hit.Index;
        if (!hit.OnText) {
            ToggleCheck(item);
            ClickFlags |= 1;
        }
    } else {
        SelectedIndex = -1;
        ClickFlags = 4;
    }
}

void LISTBOX::OnMouseMove() {
    const DESKTOP* desktop = DESKTOP::Instance();
    const hvn::int32 index = desktop ? HitTest(desktop->CursorPos).Index : -1;
    HoverIndex = IsItem(index) ? index : -1;
}

void LISTBOX::OnMouseUp() {
    const DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop || !desktop->ButtonsUp.contains(0)) return;
    // The flags are cleared before the events fire, so a release without a new press reports
    // nothing. Mask 6 covers both item hits and misses, so clearing the selection is reported too.
    const hvn::int32 flags = std::exchange(ClickFlags, 0);
    if (flags & 1) ItemCheckEvent.Fire(this);
    if (flags & 6) ItemEvent.Fire(this);
}

void LISTBOX::OnMouseLeave() { HoverIndex = -1; }

void LISTBOX::OnWheelDown() { SetTopIndex(TopIndex + 1); }

void LISTBOX::OnWheelUp() { SetTopIndex(TopIndex - 1); }

// One key is handled per call, the first that matches in this order. With nothing selected,
// SelectedIndex is -1, so Down selects row 0 and PageDown row 14, or the last row of a shorter
// list.
void LISTBOX::OnKeyDown() {
    const hvn::int32 last = ItemCount() - 1;
    if (KeyDown(vk::PageUp)) {
        if (SelectedIndex == 0 || last < 0) return;
        SelectAndShow(std::max(SelectedIndex - ListPageRows, 0));
        ItemEvent.Fire(this);
    } else if (KeyDown(vk::PageDown)) {
        if (SelectedIndex >= last) return;
        SelectAndShow(std::min(SelectedIndex + ListPageRows, last));
        ItemEvent.Fire(this);
    } else if (KeyDown(vk::Up)) {
        if (SelectedIndex == 0) return;
        if (SelectedIndex > 0) SelectAndShow(SelectedIndex - 1);
        ItemEvent.Fire(this);
        StartKeyRepeat(*this);
    } else if (KeyDown(vk::Down)) {
        if (SelectedIndex >= last) return;
        SelectAndShow(SelectedIndex + 1);
        ItemEvent.Fire(this);
        StartKeyRepeat(*this);
    } else if (KeyDown(vk::Space)) {
        if (!IsItem(SelectedIndex)) return;
        ToggleCheck(Items[static_cast<size_t>(SelectedIndex)]);
        ItemCheckEvent.Fire(this);
        ItemEvent.Fire(this);
    } else if (KeyDown(vk::Enter)) {
        if (IsItem(SelectedIndex)) DblClickEvent.Fire(this);
    }
}

void LISTBOX::OnKeyHold() {
    // KeyRepeatDue is tested last because it restarts the stopwatch when it answers true; at the
    // end of the list no repeat is used up.
    if (KeyHeld(vk::Up) && SelectedIndex > 0 && KeyRepeatDue(*this)) {
        SelectAndShow(SelectedIndex - 1);
        ItemEvent.Fire(this);
    } else if (KeyHeld(vk::Down) && SelectedIndex < ItemCount() - 1 && KeyRepeatDue(*this)) {
        SelectAndShow(SelectedIndex + 1);
        ItemEvent.Fire(this);
    }
}

void LISTBOX::OnResize() {
    if (Visible) UpdateScroll();
}

// Passing true makes the popup the owner of its scroll bar; otherwise the box would own it.
COMBOPOPUP::COMBOPOPUP(COMBOBOX* box, const std::vector<hvn::String>& texts) : LISTBOX(box, box, true) {
    Name = U"COMBOPOPUP";
    FrameStyle = 1;
    ClipMode = 1;
    CanFocus = false;
    ShowChecks = false;
    ItemHeight = RowHeight;
    TextIndent = 2;
    EVENT::Bind(ItemEvent, box, "ItemClick");
    EVENT::Bind(ClosePopupEvent, box, "ClosePopup");
    // Starts one pixel above the box's bottom edge, at least as wide as the box. The loop widens
    // it to the longest text and adds a row height per text: five rows of 20 give 2 + 100 = 102.
    RECT r{0, box->Rect.h - 1, box->Rect.w, 2};
    hvn::Font& font = *GetFont();
    for (const hvn::String& text : texts) {
        AddItem(text);
        r.w = std::max(r.w, TextWidth(text, font));
        r.h += RowHeight;
    }
    SetBounds(r);
}

COMBOPOPUP::~COMBOPOPUP() = default;

} // namespace ruk
