/*
 * Drives a combo box and its popup through clicks, keys, pad codes, the wheel and direct calls.
 * MakeCombo builds a fresh active form with a focused box and a recorder for the change event.
 * Opening sets both the box's Popup and the desktop's PopupComponent, and closing clears both. A
 * choice goes from the popup to ItemIndex and fires one change event, while moving inside the
 * popup fires none. The last tests count live objects and desktop children to catch popups that
 * outlive their use.
 */
#include <gtest/gtest.h>

#include "framework/font/font.hpp"
#include "ruk/button.hpp"
#include "ruk/combobox.hpp"
#include "ruk/listbox.hpp"
#include "ruk/scroll.hpp"
#include "tests/ruk/event_recorder.hpp"
#include "tests/ruk/toolkit_fixture.hpp"
#include "ruk/virtual_keys.hpp"

namespace combobox_test {

using namespace ruk;
using ruk::test::EventRecorder;
using ruk::test::ToolkitTest;
using Log = std::vector<std::string>;

class ComboBox : public ToolkitTest {
protected:
    // A focused 120 x 22 combo box of `items` texts in an active form, placed so that its popup's
    // top edge is at absolute y `popupTop` (the desktop is 600 high).
    COMBOBOX* MakeCombo(hvn::int32 items, hvn::int32 popupTop = 200) {
        form = AddTopForm({0, 0, 800, 600});
        desktop->ActivateForm(form, false);
        auto* combo = new COMBOBOX(form, form->Client);
        const hvn::Point client = form->Client->AbsoluteOrigin();
        // Bounds are relative to the form's client area, hence the subtraction. For popupTop 200
        // the box covers absolute y 179 to 201, so the popup overlaps its last pixel row.
        combo->SetBounds({30 - client.x, popupTop - 21 - client.y, 120, 22});
        for (hvn::int32 i = 0; i < items; ++i) combo->AddItem(U"choice");
        form->Realign();
        form->SetFocus(combo);
        recorder = new EventRecorder(form);
        recorder->Listen(combo->ItemChangeEvent, "Change");
        return combo;
    }
    void ClickAt(hvn::Point p) {
        // A second passes first, which keeps successive clicks well apart in time.
        AdvanceMs(1000);
        MoveTo(p);
        // The move gets its own frame, so the pointer is already over the target when the button
        // goes down.
        Frame();
        Press();
        Frame();
        Release();
        Frame();
    }
    static hvn::Point Centre(const RECT& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

    // Both belong to the latest MakeCombo call. Tests that call it in a loop get a new form and a
    // new recorder each time.
    FORM* form = nullptr;
    EventRecorder* recorder = nullptr;
};

TEST_F(ComboBox, PopupDropsUnderTheBoxAndIsCutToWholeRowsAtTheDesktopBottom) {
    struct Case {
        hvn::int32 items, popupTop;
        hvn::int32 height;
        bool scrolls;
    };
    // The height is 20 for each row plus 2, so three rows give 62. At 519 four rows end at 601 and
    // are kept; at 520 they would end at 602, so one row goes and the scroll bar appears.
    const Case cases[] = {
        {3, 200, 62, false},
        {10, 500, 82, true},  // 100 pixels above the bottom: four rows
        {4, 519, 82, false},  // exactly fits
        {4, 520, 62, true},
        {0, 200, 2, false},
    };
    for (const Case& c : cases) {
        COMBOBOX* combo = MakeCombo(c.items, c.popupTop);
        combo->OpenPopup();
        ASSERT_NE(combo->Popup, nullptr);
        const COMBOPOPUP* popup = combo->Popup;
        const RECT box = combo->AbsoluteRect();
        EXPECT_EQ(popup->Parent, desktop.get());
        EXPECT_EQ(DESKTOP::PopupComponent, popup);
        EXPECT_EQ(popup->Rect, (RECT{box.x, c.popupTop, 120, c.height})) << c.items << " at " << c.popupTop;
        EXPECT_EQ(popup->VisibleRows(), (c.height - 2) / 20);
        EXPECT_EQ(popup->ScrollBar->Visible, c.scrolls);
        combo->ClosePopup();
        EXPECT_EQ(combo->Popup, nullptr);
        EXPECT_EQ(DESKTOP::PopupComponent, nullptr);
        // The pointer is still read after closing: ClosePopup hides the popup and drops the
        // references to it, but does not delete it on the spot.
        EXPECT_FALSE(popup->Visible);
    }
}

TEST_F(ComboBox, PopupOpensOnTheChoiceWhenItIsAnItem) {
    struct Case {
        hvn::int32 itemIndex, selected, top;
    };
    // Ten items at 500 show four rows. Index 10 is one past the last item, so nothing is selected.
    // Item 2 becomes the top row, but for item 8 the top stops at 10 - 4 = 6, the start of the
    // last full page.
    for (const Case& c : {Case{-1, -1, 0}, Case{10, -1, 0}, Case{2, 2, 2}, Case{8, 8, 6}}) {
        COMBOBOX* combo = MakeCombo(10, 500);
        combo->ItemIndex = c.itemIndex;
        combo->OpenPopup();
        EXPECT_EQ(combo->Popup->SelectedIndex, c.selected) << c.itemIndex;
        EXPECT_EQ(combo->Popup->TopIndex, c.top) << c.itemIndex;
        combo->ClosePopup();
    }
}

TEST_F(ComboBox, ClicksOpenChooseAndClose) {
    COMBOBOX* combo = MakeCombo(5);
    // Takes the focus away, so that the check below proves the click gave it back.
    form->SetFocus(nullptr);
    ClickAt(Centre(combo->DropButton->AbsoluteRect()));
    ASSERT_NE(combo->Popup, nullptr);
    EXPECT_TRUE(combo->Focused);
    const COMBOPOPUP* popup = combo->Popup;
    const hvn::Point o = popup->AbsoluteOrigin();
    // Rows are 20 high and start at the popup's client area: 3 * 20 + 10 is the middle of the
    // fourth row, index 3.
    ClickAt({o.x + 30, o.y + popup->ClientRect.y + 3 * 20 + 10});
    EXPECT_EQ(combo->ItemIndex, 3);
    EXPECT_EQ(combo->Popup, nullptr);
    EXPECT_EQ(DESKTOP::PopupComponent, nullptr);
    EXPECT_EQ(recorder->log, Log{"Change"});

    // A click on the box itself acts like one on the button; the paint shows the choice.
    ClickAt({combo->AbsoluteRect().x + 10, combo->AbsoluteRect().y + 10});
    EXPECT_NE(combo->Popup, nullptr);
    EXPECT_EQ(combo->Popup->SelectedIndex, 3);
    desktop->PaintPass();
    EXPECT_EQ(combo->ShownIndex, 3);
}

TEST_F(ComboBox, KeysWalkThePopupAndChoose) {
    COMBOBOX* combo = MakeCombo(5);
    combo->ItemIndex = 1;
    Tap(vk::Space);
    ASSERT_NE(combo->Popup, nullptr);
    // The selection goes from 1 to 2, to 3 and back to 2. Only the popup's own index moves until
    // Space confirms it.
    Tap(vk::Down);
    Tap(vk::Down);
    Tap(vk::Up);
    EXPECT_EQ(combo->Popup->SelectedIndex, 2);
    EXPECT_TRUE(recorder->log.empty());
    Tap(vk::Space);
    EXPECT_EQ(combo->ItemIndex, 2);
    EXPECT_EQ(combo->Popup, nullptr);
    EXPECT_EQ(recorder->log, Log{"Change"});

    // Escape closes without a choice; Space with no selection chooses none.
    recorder->log.clear();
    Tap(vk::Space);
    Tap(vk::Escape);
    EXPECT_EQ(combo->Popup, nullptr);
    EXPECT_EQ(combo->ItemIndex, 2);
    EXPECT_TRUE(recorder->log.empty());
    Tap(vk::Space);
    // The popup opened on item 2, so the empty selection has to be forced. Confirming it writes -1
    // and counts as a change.
    combo->Popup->SelectedIndex = -1;
    Tap(vk::Down);  // from no selection nothing moves
    EXPECT_EQ(combo->Popup->SelectedIndex, -1);
    Tap(vk::Space);
    EXPECT_EQ(combo->ItemIndex, -1);
    EXPECT_EQ(recorder->log, Log{"Change"});
}

TEST_F(ComboBox, HeldArrowRepeatsInThePopup) {
    COMBOBOX* combo = MakeCombo(10);
    combo->ItemIndex = 0;
    combo->OpenPopup();
    // The key goes down once and then stays in keysHeld, so the later steps come from repeating
    // and not from new presses.
    input.keysDown.insert(vk::Down);
    input.keysHeld.insert(vk::Down);
    Frame();
    EXPECT_EQ(combo->Popup->SelectedIndex, 1);
    // The first repeat needs more than 120 ms: nothing at 120, a step at 121. The next needs more
    // than 35 ms after that: nothing at 156, a step at 157.
    for (const auto& [ms, selected] : {std::pair{120, 1}, {1, 2}, {35, 2}, {1, 3}}) {
        AdvanceMs(ms);
        Frame();
        EXPECT_EQ(combo->Popup->SelectedIndex, selected) << ms;
    }
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(ComboBox, KeyChooserPicksTheKeysPositionInTheNameTable) {
    input.keyNameCodes = {0, 8, 9, 13, 65, 66};
    struct Case {
        hvn::int32 items;
        hvn::uint8 key;
        hvn::int32 chosen;
    };
    // 'B' is entry 5; F1 (112) is not in the table; with 5 items entry 5 is no item.
    for (const Case& c : {Case{10, 66, 5}, Case{10, 13, 3}, Case{10, 112, -1}, Case{5, 66, -1}, Case{10, vk::Space, -1}}) {
        COMBOBOX* combo = MakeCombo(c.items);
        combo->SetStyle(1);
        // Starting from 0 tells a written -1 apart from an index that was left alone.
        combo->ItemIndex = 0;
        combo->OpenPopup();
        recorder->log.clear();
        // In this style Space does not confirm the selection. It is looked up like the other keys,
        // and as it is missing from the table it chooses -1. Either way the popup closes and one
        // change event fires.
        Tap(c.key);
        EXPECT_EQ(combo->ItemIndex, c.chosen) << int(c.key);
        EXPECT_EQ(combo->Popup, nullptr);
        EXPECT_EQ(recorder->log, Log{"Change"});
    }
}

TEST_F(ComboBox, PadChooserPicksTheControlsNumberFromThePaint) {
    struct Case {
        hvn::int32 code;
        bool mouseButtonHeld;
        hvn::int32 chosen;  // 99: the popup stays open
    };
    // With 19 items, 30 is no item and chooses -1, closing the popup. Codes 0, 11 and 12 leave it
    // open, as does code 3 while Button2Held is set.
    const Case cases[] = {{3, false, 3}, {12, false, 99}, {11, false, 99}, {15, false, 15},
                          {3, true, 99}, {30, false, -1}, {0, false, 99}};
    for (const Case& c : cases) {
        COMBOBOX* combo = MakeCombo(19);
        combo->SetStyle(2);
        combo->ItemIndex = 0;
        combo->OpenPopup();
        input.padPressed = c.code;
        input.pads[1].Connected = true;
        input.pads[1].Button2Held = c.mouseButtonHeld;
        Tap(vk::Down);  // keys do nothing in a pad chooser
        EXPECT_EQ(combo->Popup->SelectedIndex, 0);
        // The pad is read while painting: its code was already set during the Tap, yet the popup
        // was still open afterwards.
        desktop->PaintPass();
        if (c.chosen == 99) {
            EXPECT_NE(combo->Popup, nullptr) << c.code;
            EXPECT_EQ(combo->ItemIndex, 0);
            combo->ClosePopup();
        } else {
            EXPECT_EQ(combo->Popup, nullptr) << c.code;
            EXPECT_EQ(combo->ItemIndex, c.chosen) << c.code;
        }
        input.padPressed = 0;
    }
}

TEST_F(ComboBox, WheelStepsTheChoiceUnlessReadOnlyOrOpen) {
    struct Case {
        hvn::int32 from;
        bool down, readOnly, open;
        hvn::int32 to;
    };
    // The wheel stops at the first and last item instead of wrapping, and from -1 it moves in
    // neither direction.
    const Case cases[] = {
        {1, true, false, false, 2}, {1, false, false, false, 0}, {4, true, false, false, 4},
        {0, false, false, false, 0}, {-1, true, false, false, -1}, {-1, false, false, false, -1},
        {1, true, true, false, 1},  {1, true, false, true, 1},
    };
    for (const Case& c : cases) {
        COMBOBOX* combo = MakeCombo(5);
        combo->ItemIndex = c.from;
        combo->SetReadOnly(c.readOnly);
        if (c.open) combo->OpenPopup();
        recorder->log.clear();
        if (c.down) combo->OnWheelDown();
        else combo->OnWheelUp();
        EXPECT_EQ(combo->ItemIndex, c.to) << c.from << (c.down ? " down" : " up");
        // A wheel step that changes nothing fires nothing, unlike SetItemIndex, which fires even
        // for the index already set.
        EXPECT_EQ(recorder->log.size(), c.to != c.from ? 1u : 0u);
        if (c.open) combo->ClosePopup();
    }
}

TEST_F(ComboBox, SetItemIndexAlwaysFiresAndClearItemsResets) {
    COMBOBOX* combo = MakeCombo(3);
    combo->SetItemIndex(1);
    combo->SetItemIndex(1);
    EXPECT_EQ(recorder->log, (Log{"Change", "Change"}));
    // Painting brings ShownIndex to the current item, so the -1 expected below must come from
    // ClearItems.
    desktop->PaintPass();
    combo->OpenPopup();
    combo->ClearItems();
    EXPECT_EQ(combo->Popup, nullptr);
    EXPECT_TRUE(combo->Items.empty());
    EXPECT_EQ(combo->ItemIndex, -1);
    EXPECT_EQ(combo->ShownIndex, -1);
    EXPECT_TRUE(combo->CaptionText->text.empty());
}

TEST_F(ComboBox, OpenCloseCyclesLeaveNothingBehind) {
    COMBOBOX* combo = MakeCombo(30, 300);
    const hvn::int64 before = OBJECT::LiveCount();
    const size_t desktopChildren = desktop->Children.size();
    hvn::int64 afterFirst = 0;
    for (int cycle = 0; cycle < 100; ++cycle) {
        // Even cycles open and choose with the keys; odd ones open with the button and close by a
        // click elsewhere.
        if (cycle % 2 == 0) {
            Tap(vk::Space);
            Tap(vk::Down);
            Tap(vk::Space);
        } else {
            ClickAt(Centre(combo->DropButton->AbsoluteRect()));
            ClickAt({5, 5});  // outside: the desktop closes it
        }
        ASSERT_EQ(combo->Popup, nullptr) << cycle;
        // The baseline is taken after one full cycle, since a closed popup may still be alive
        // then. From there on the count must not grow.
        if (cycle == 0) afterFirst = OBJECT::LiveCount();
    }
    EXPECT_EQ(OBJECT::LiveCount(), afterFirst);
    EXPECT_LE(desktop->Children.size(), desktopChildren + 1);
    delete combo;
    Frame();
    // Only the drop button, which the form owns, outlives the box.
    EXPECT_EQ(OBJECT::LiveCount(), before - 1);
    // No allowance of one here: a popup left from the last cycle has to be gone along with its
    // box.
    EXPECT_EQ(desktop->Children.size(), desktopChildren);
}

TEST_F(ComboBox, DeletingTheBoxWithItsPopupOpenLeavesNoDanglingPopup) {
    COMBOBOX* combo = MakeCombo(10);
    combo->OpenPopup();
    const RECT r = combo->Popup->AbsoluteRect();
    // Puts the pointer over the popup, so the desktop's Hover can refer to something that is about
    // to be deleted.
    MoveTo({r.x + 10, r.y + 10});
    Frame();
    delete combo;
    EXPECT_EQ(DESKTOP::PopupComponent, nullptr);
    EXPECT_EQ(desktop->Hover, nullptr);
    // A further move, click and paint would run into any reference to the deleted box or popup
    // that the desktop still held.
    MoveTo({400, 400});
    Press();
    Frame();
    Release();
    Frame();
    desktop->PaintPass();
}

} // namespace combobox_test
