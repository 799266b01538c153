/*
 * Shows the chosen item and opens a popup list to choose another. Style decides how an open popup
 * is driven without the mouse: 0 by the arrows, Space and Escape, 1 by pressing the key to be
 * chosen, 2 by pressing a pad button. Popup is the list now open, while m_lastPopup keeps the
 * latest list alive after it closes, until the next opening or the destructor deletes it. Paint
 * copies the chosen item's text and also polls the pad.
 */
#include "ruk/combobox.hpp"

#include <algorithm>

#include "framework/font/font.hpp"
#include "ruk/button.hpp"
#include "ruk/desktop.hpp"
#include "ruk/widget_draw.hpp"
#include "ruk/listbox.hpp"
#include "ruk/virtual_keys.hpp"

namespace ruk {

namespace {

// OnEvent compares these with the incoming event's Id, so the strings must stay equal to the names
// the events are bound under.
const hvn::uint32 ItemClickId = EventId("ItemClick");
const hvn::uint32 ButtonClickId = EventId("ButtonClick");
const hvn::uint32 ClosePopupId = EventId("ClosePopup");


// The d-pad's control codes, which move the pad cursor rather than choose.
bool IsDirectionPad(hvn::int32 code) { return code >= 11 && code <= 14; }

} // namespace

COMBOBOX::COMBOBOX(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    Name = U"COMBOBOX";
    FrameStyle = 1;
    TabStop = true;
    CanFocus = true;
    CaptionText = new hvn::DrawableText((*GetFont())(hvn::String{}));
    DropButton = new BUTTON(owner, this);
    DropButton->SetBounds(RECT{0, 0, 20, 20});
    DropButton->AlignMode = 4;
    DropButton->FrameStyle = 0;
    DropButton->Glyph = 9;
    DropButton->Gloss = false;
    DropButton->Radius = 0;
    DropButton->TabStop = false;
    DropButton->CanFocus = false;
    // The button and the combo box itself share one event name, so a click on either opens or
    // closes the popup.
    EVENT::Bind(DropButton->ClickEvent, this, "ButtonClick");
    EVENT::Bind(ClickEvent, this, "ButtonClick");
}

COMBOBOX::~COMBOBOX() {
    Popup = nullptr;
    DropOldPopup();
}

// Deletes the last popup. The desktop's pointers into it are cleared first, as they would
// otherwise dangle, and m_lastPopup is emptied before anything else, so a second call finds
// nothing to delete.
void COMBOBOX::DropOldPopup() {
    COMBOPOPUP* old = std::exchange(m_lastPopup, nullptr);
    if (!old) return;
    if (DESKTOP* desktop = DESKTOP::Instance()) {
        for (COMPONENT** ref : {&desktop->Hover, &desktop->Capture, &desktop->DragSource, &desktop->DropTarget,
                                &DESKTOP::PopupComponent})
            if (IsDescendant(old, *ref)) *ref = nullptr;
    }
    if (Popup == old) Popup = nullptr;
    delete old;
}

// Takes the index without a range check and fires the event even when the index is unchanged.
void COMBOBOX::SetItemIndex(hvn::int32 index) {
    ItemIndex = index;
    ItemChangeEvent.Fire(this);
}

void COMBOBOX::ClearItems() {
    ClosePopup();
    Items.clear();
    if (CaptionText) CaptionText->text.clear();
    // Resetting ShownIndex makes Paint copy the text again for whichever item is chosen next, even
    // one with the same index as before. No change event is fired.
    ItemIndex = ShownIndex = -1;
}

void COMBOBOX::OpenPopup() {
    DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop) return;
    DropOldPopup();
    auto* popup = new COMBOPOPUP(this, Items);
    m_lastPopup = popup;

    const hvn::Point o = AbsoluteOrigin();
    // The popup's rectangle is relative to this combo box; adding the absolute origin turns it
    // into desktop coordinates.
    RECT r = popup->Rect;
    r.x += o.x;
    r.y += o.y;
    const RECT& d = desktop->Rect;
    if (r.y + r.h - 1 > d.y + d.h - 1) {
        // A popup reaching below the desktop is cut to whole rows. With the desktop's bottom at
        // 600, r.y 500 and rows of 20, 99 / 20 gives 4 rows and a height of 82. A start below the
        // desktop gives no rows and a height of 2.
        const hvn::int32 rows = ((d.y + d.h) - r.y - 1) / COMBOPOPUP::RowHeight;
        r.h = std::max(rows, 0) * COMBOPOPUP::RowHeight + 2;
    }
    // Moved to the desktop before laying out, so its parts clip against where it is shown.
    COMPONENT::InsertChild(desktop, popup);
    popup->SetBounds(r);
    popup->Align(r);
    popup->Realign();

    if (ItemIndex >= 0 && ItemIndex < static_cast<hvn::int32>(Items.size())) {
        popup->SelectedIndex = ItemIndex;
        popup->SetTopIndex(ItemIndex);
    } else {
        popup->SelectedIndex = -1;
    }
    ::ruk::OpenPopup(popup, true);
    // Set after the call above, so a ClosePopup event arriving during it cannot leave Popup null.
    Popup = popup;
}

// Leaves the object in m_lastPopup, because this can run while code further up the stack still
// uses the popup.
void COMBOBOX::ClosePopup() {
    ::ruk::ClosePopup(nullptr);
    Popup = nullptr;
}

void COMBOBOX::OnEvent(EVENT& event, COMPONENT* sender) {
    if (auto* popup = event.Id == ItemClickId ? dynamic_cast<COMBOPOPUP*>(sender) : nullptr) {
        // The index is stored before the popup closes and ItemChangeEvent comes last, so its
        // handlers see the new choice.
        ItemIndex = popup->SelectedIndex;
        ::ruk::ClosePopup(popup);
        popup->ClosePopupEvent.Fire(popup);
        ItemChangeEvent.Fire(this);
        return;
    }
    if (event.Id == ButtonClickId) {
        if (Popup) ClosePopup();
        else OpenPopup();
        if (FORM* form = EnclosingForm()) form->SetFocus(this);
        return;
    }
    if (event.Id == ClosePopupId) {
        Popup = nullptr;
        return;
    }
    COMPONENT::OnEvent(event, sender);
}

// An index that is no item clears the selection, and the choice is still reported. The local
// pointer stays usable if a handler resets Popup.
void COMBOBOX::ChooseFromPopup(hvn::int32 index) {
    COMBOPOPUP* popup = Popup;
    if (!popup) return;
    if (popup->IsItem(index)) popup->SelectAndShow(index);
    else popup->SelectedIndex = -1;
    popup->ItemEvent.Fire(popup);
    ClosePopup();
}

bool COMBOBOX::StepPopup(bool up) {
    if (!Popup) return false;
    const hvn::int32 selected = Popup->SelectedIndex;
    // With five items, up works from 1 to 4 and down from 0 to 3. Without a selection (-1) neither
    // direction moves.
    if (up ? selected <= 0 : (selected < 0 || selected > Popup->ItemCount() - 2)) return false;
    Popup->SelectAndShow(selected + (up ? -1 : 1));
    return true;
}

void COMBOBOX::OnKeyDown() {
    DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop) return;
    INPUT_SOURCE& in = desktop->Input();
    if (!Popup) {
        if (in.KeyDown(vk::Space)) OpenPopup();
        return;
    }
    if (Style > 1) return;
    if (Style == 1) {
        const auto key = std::find_if(desktop->AllKeys.begin(), desktop->AllKeys.end(),
                                      [&in](hvn::uint8 code) { return in.KeyDown(code); });
        if (key == desktop->AllKeys.end()) return;
        const std::span<const hvn::int32> codes = in.KeyNameCodes();
        const auto found = std::find(codes.begin(), codes.end(), static_cast<hvn::int32>(*key));
        // The key's position in KeyNameCodes is the item index, so the items must be in that
        // order: the third code chooses item 2. An unlisted key gives -1.
        ChooseFromPopup(found == codes.end() ? -1 : static_cast<hvn::int32>(found - codes.begin()));
        return;
    }
    if (in.KeyDown(vk::Space)) {
        ChooseFromPopup(Popup->SelectedIndex);
        return;
    }
    if (in.KeyDown(vk::Escape)) {
        ClosePopup();
        return;
    }
    // Repeat starts only after a step was made, not when the selection is already at the end.
    if ((in.KeyDown(vk::Up) && StepPopup(true)) || (in.KeyDown(vk::Down) && StepPopup(false))) StartKeyRepeat(*this);
}

void COMBOBOX::OnKeyHold() {
    DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop || !Popup) return;
    INPUT_SOURCE& in = desktop->Input();
    for (const bool up : {true, false}) {
        if (!in.KeyHeld(up ? vk::Up : vk::Down)) continue;
        const hvn::int32 selected = Popup->SelectedIndex;
        // The same limits as in StepPopup, tested first so that KeyRepeatDue is not asked when no
        // step is possible.
        const bool canMove = up ? selected > 0 : selected >= 0 && selected <= Popup->ItemCount() - 2;
        if (canMove && KeyRepeatDue(*this)) StepPopup(up);
        return;
    }
}

void COMBOBOX::OnWheelDown() {
    if (ReadOnly || Popup) return;
    // The cast keeps the subtraction signed: an empty list gives -2, where an unsigned size would
    // wrap to a huge limit.
    if (ItemIndex < 0 || ItemIndex > static_cast<hvn::int32>(Items.size()) - 2) return;
    ++ItemIndex;
    ItemChangeEvent.Fire(this);
}

void COMBOBOX::OnWheelUp() {
    if (ReadOnly || Popup || ItemIndex < 1) return;
    --ItemIndex;
    ItemChangeEvent.Fire(this);
}

void COMBOBOX::Paint() {
    if (!IsDrawable()) return;
    COMPONENT::Paint();
    const RECT a = AbsoluteRect();
    if (ItemIndex != ShownIndex && ItemIndex >= 0 && ItemIndex < static_cast<hvn::int32>(Items.size())) {
        CaptionText->text = Items[static_cast<size_t>(ItemIndex)];
        ShownIndex = ItemIndex;
    }
    if (ItemIndex >= 0)
        CaptionText->drawLeftCenter(hvn::Vec2(a.x + 2, a.y + a.h / 2), Opaque(Enabled ? TextColor : DisabledTextColor));
    DrawFocus(RECT{a.x + 2, a.y + 2, ClientRect.w - 2, ClientRect.h - 2});
    // Polled once per paint, so a pad press is noticed only while the combo box is drawable.
    PadChooserStep();
}

void COMBOBOX::PadChooserStep() {
    DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop || !Popup || Style != 2) return;
    INPUT_SOURCE& in = desktop->Input();
    const hvn::int32 code = in.PressedPadButton();
    if (code == 0 || IsDirectionPad(code)) return;
    // A press of the pads' mouse buttons belongs to the pad cursor.
    for (hvn::int32 pad = 0; pad < 4; ++pad) {
        const PAD_STATE state = in.Pad(pad);
        if (state.Connected && (state.Button1Held || state.Button2Held)) return;
    }
    // The button code is itself the item index: code 5 chooses item 5. Item 0 cannot be chosen
    // this way, since code 0 returned above.
    ChooseFromPopup(code);
}

} // namespace ruk
