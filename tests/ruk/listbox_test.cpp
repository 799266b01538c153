/*
 * Tests LISTBOX through its scroll range, keyboard, mouse and hit testing. A helper builds a
 * focused list in an active form and attaches a recorder; input then passes through the desktop
 * frame by frame, and the tests compare the selection, the top row and the order of the events
 * logged. Time is simulated, so key repeat and double clicks depend on how far a test advances the
 * clock. Rows are 18 pixels high unless a test changes that, and -1 means no selection.
 */
#include <gtest/gtest.h>

#include "ruk/listbox.hpp"
#include "ruk/scroll.hpp"
#include "tests/ruk/event_recorder.hpp"
#include "tests/ruk/toolkit_fixture.hpp"
#include "ruk/virtual_keys.hpp"

namespace listbox_test {

using namespace ruk;
using ruk::test::EventRecorder;
using ruk::test::ToolkitTest;
using Log = std::vector<std::string>;

class ListBox : public ToolkitTest {
protected:
    // A focused list in an active form showing `rows` rows of 18 pixels, holding `items` items.
    LISTBOX* MakeList(hvn::int32 items, hvn::int32 rows = 10) {
        FORM* form = AddTopForm({50, 50, 400, 500});
        desktop->ActivateForm(form, false);
        auto* list = new LISTBOX(form, form->Client);
        list->SetBounds({10, 10, 200, rows * 18});
        for (hvn::int32 i = 0; i < items; ++i) list->AddItem(U"item");
        form->Realign();
        form->SetFocus(list);
        recorder = new EventRecorder(form);
        recorder->Listen(list->ItemEvent, "Item");
        recorder->Listen(list->ItemCheckEvent, "Check");
        recorder->Listen(list->DblClickEvent, "DblClick");
        return list;
    }
    // A press and release at (x, y) of the list's client area.
    void ClickAt(const LISTBOX* list, hvn::int32 x, hvn::int32 y) {
        const hvn::Point o = list->AbsoluteOrigin();
        // Puts a second between clicks, so that two in a row don't count as a double click.
        AdvanceMs(1000);
        // x and y count from the client area, so its offset within the list is added to the list's
        // origin.
        MoveTo({o.x + list->ClientRect.x + x, o.y + list->ClientRect.y + y});
        Frame();
        Press();
        Frame();
        Release();
        Frame();
    }

    // Refers to the recorder of the newest list; another MakeList starts with an empty log and
    // leaves the older recorder behind.
    EventRecorder* recorder = nullptr;
};

TEST_F(ListBox, ScrollRangeFollowsItemsAndRows) {
    struct Case {
        hvn::int32 items, rows;
        bool shown;
        hvn::int32 max, page;
    };
    // Max is items minus rows, the highest row that can be on top. Page is that range times the
    // visible percentage, with integer division at both steps, and is at least 1 while the bar is
    // shown. An empty list must hide the bar without dividing by its item count.
    const Case cases[] = {
        {40, 10, true, 30, 7},  // (10 * 100 / 40 = 25) * 30 / 100
        {10, 10, false, 0, 0},
        {11, 10, true, 1, 1},   // 90 * 1 / 100 = 0, raised to 1
        {200, 5, true, 195, 3}, // (5 * 100 / 200 = 2) * 195 / 100
        {0, 10, false, 0, 0},
    };
    for (const Case& c : cases) {
        LISTBOX* list = MakeList(c.items, c.rows);
        const SCROLL* bar = list->ScrollBar;
        EXPECT_EQ(list->VisibleRows(), c.rows);
        EXPECT_EQ(bar->Visible, c.shown) << c.items << " items";
        EXPECT_EQ(bar->Enabled, c.shown);
        // The bar takes its 20 pixels from the client area only while shown.
        EXPECT_EQ(list->ClientRect.w, c.shown ? 180 : 200);
        if (!c.shown) continue;
        EXPECT_EQ(bar->Min, 0);
        EXPECT_EQ(bar->Max, c.max) << c.items << " items";
        EXPECT_EQ(bar->Page, c.page) << c.items << " items";
    }
}

TEST_F(ListBox, TopIndexMovesThroughTheScrollBarOnly) {
    LISTBOX* list = MakeList(40);
    // Clamped to the bar's range: 40 items less 10 rows leaves 30 as the last top index.
    list->SetTopIndex(100);
    EXPECT_EQ(list->TopIndex, 30);
    EXPECT_EQ(list->ScrollBar->Position, 30);
    list->SetTopIndex(-4);
    EXPECT_EQ(list->TopIndex, 0);
    list->OnWheelDown();
    EXPECT_EQ(list->TopIndex, 1);

    // All items fit: the bar is off and neither the wheel nor SetTopIndex scroll.
    LISTBOX* small = MakeList(3);
    small->OnWheelDown();
    small->SetTopIndex(2);
    EXPECT_EQ(small->TopIndex, 0);

    // SetItems keeps the old range until the next AddItem.
    small->SetItems(std::vector<LISTITEM>(40));
    EXPECT_FALSE(small->ScrollBar->Enabled);
    small->AddItem(U"one more");
    // 40 items from SetItems plus this one make 41, less 10 visible rows.
    EXPECT_EQ(small->ScrollBar->Max, 31);
}

TEST_F(ListBox, KeysMoveTheSelectionAndFireEvents) {
    struct Case {
        hvn::int32 from;
        hvn::uint8 key;
        hvn::int32 to;
        Log events;
    };
    // A page moves 15 items, not the 10 visible rows, and stops at the ends: 30 + 15 becomes 39. A
    // move that is blocked at either end fires nothing. With no selection Up stays at -1 yet still
    // fires Item, while Down and PageUp go to item 0. Space logs Check before Item, and Enter acts
    // as a double click; both need a selected item.
    const Case cases[] = {
        {39, vk::PageDown, 39, {}},
        {39, vk::Down, 39, {}},
        {0, vk::Up, 0, {}},
        {0, vk::PageUp, 0, {}},
        {-1, vk::Up, -1, {"Item"}},
        {-1, vk::Down, 0, {"Item"}},
        {-1, vk::PageUp, 0, {"Item"}},
        {5, vk::PageDown, 20, {"Item"}},
        {30, vk::PageDown, 39, {"Item"}},
        {20, vk::PageUp, 5, {"Item"}},
        {-1, vk::Space, -1, {}},
        {3, vk::Space, 3, {"Check", "Item"}},
        {3, vk::Enter, 3, {"DblClick"}},
        {-1, vk::Enter, -1, {}},
    };
    for (const Case& c : cases) {
        LISTBOX* list = MakeList(40);
        // Written straight to the field, which fires no event, so the log holds only what the key
        // causes.
        list->SelectedIndex = c.from;
        Tap(c.key);
        EXPECT_EQ(list->SelectedIndex, c.to) << "key " << int(c.key) << " from " << c.from;
        EXPECT_EQ(recorder->log, c.events) << "key " << int(c.key) << " from " << c.from;
        // A moved selection is scrolled into view.
        if (c.to >= 0 && c.to != c.from) {
            // The visible items run from TopIndex up to, but not including, TopIndex +
            // VisibleRows().
            EXPECT_LE(list->TopIndex, c.to);
            EXPECT_LT(c.to, list->TopIndex + list->VisibleRows());
        }
    }
    LISTBOX* list = MakeList(40);
    list->SelectedIndex = 3;
    Tap(vk::Space);
    EXPECT_EQ(list->Items[3].Checked, 1);
    // From the indeterminate state Space goes to unchecked, not to checked.
    list->Items[3].Checked = -1;
    Tap(vk::Space);
    EXPECT_EQ(list->Items[3].Checked, 0);
}

TEST_F(ListBox, PageUpOnAnEmptyListSelectsNothing) {
    LISTBOX* list = MakeList(0);
    // In a filled list PageUp without a selection goes to item 0; here that item doesn't exist, so
    // the selection must stay at -1.
    Tap(vk::PageUp);
    Tap(vk::Space);
    EXPECT_EQ(list->SelectedIndex, -1);
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(ListBox, ItemHeightStaysPositive) {
    LISTBOX* list = MakeList(5);
    list->SetItemHeight(0);
    EXPECT_EQ(list->GetItemHeight(), 1);
    // Brings the scroll range in line with the new height. At 1 pixel per row the visible rows
    // equal the client height, and a point 3 pixels down hits item 3.
    list->UpdateScroll();
    EXPECT_EQ(list->VisibleRows(), list->ClientRect.h);
    EXPECT_EQ(list->HitTest(list->AbsoluteOrigin().movedBy(30, 3)).Index, 3);
}

TEST_F(ListBox, HeldKeyStepsAtThePressAfter120MsThenEvery35Ms) {
    LISTBOX* list = MakeList(40);
    list->SelectedIndex = 0;
    KeyPress(vk::Down);
    EXPECT_EQ(list->SelectedIndex, 1);
    struct Hold {
        hvn::int64 ms;
        hvn::int32 selected;
    };
    // Waits are relative to the previous step and must be exceeded, not just reached: at 120 ms
    // nothing moves, at 121 the first repeat comes. After that 35 ms is too short and 36 is
    // enough.
    for (const Hold& h : {Hold{120, 1}, Hold{1, 2}, Hold{35, 2}, Hold{1, 3}, Hold{36, 4}}) {
        AdvanceMs(h.ms);
        Frame();
        EXPECT_EQ(list->SelectedIndex, h.selected) << "after " << h.ms << " ms";
    }
    KeyRelease(vk::Down);
    AdvanceMs(500);
    Frame();
    EXPECT_EQ(list->SelectedIndex, 4);
    // One event for the press and one for each of the three repeats; the wait after the release
    // adds none.
    EXPECT_EQ(recorder->log.size(), 4u);

    // Up stops at the first item.
    list->SelectedIndex = 1;
    KeyPress(vk::Up);
    for (int i = 0; i < 5; ++i) {
        AdvanceMs(200);
        Frame();
    }
    EXPECT_EQ(list->SelectedIndex, 0);
}

TEST_F(ListBox, MousePressSelectsTogglesChecksOrClears) {
    LISTBOX* list = MakeList(5);
    // x = 60 lies right of the 20-pixel check box column, and y = 41 falls in row 41 / 18 = 2.
    ClickAt(list, 60, 2 * 18 + 5);  // on the text of item 2
    EXPECT_EQ(list->SelectedIndex, 2);
    EXPECT_EQ(list->Items[2].Marked, 1);
    EXPECT_EQ(list->Items[2].Checked, 0);
    EXPECT_EQ(recorder->log, Log{"Item"});

    // The log accumulates, so it is cleared to compare each click alone.
    recorder->log.clear();
    ClickAt(list, 5, 3 * 18 + 5);  // on the check box column of item 3
    EXPECT_EQ(list->SelectedIndex, 3);
    EXPECT_EQ(list->Items[3].Checked, 1);
    EXPECT_EQ(recorder->log, (Log{"Check", "Item"}));

    recorder->log.clear();
    // Row 8 is visible but the list has only 5 items, so the click clears the selection and
    // reports that as an Item event.
    ClickAt(list, 60, 8 * 18 + 5);  // below the last item
    EXPECT_EQ(list->SelectedIndex, -1);
    EXPECT_EQ(recorder->log, Log{"Item"});
}

TEST_F(ListBox, HitTestCountsRowsFromTheTopIndex) {
    LISTBOX* list = MakeList(40);
    list->SetTopIndex(12);
    const hvn::Point o = list->AbsoluteOrigin();
    struct Case {
        hvn::int32 x, y;
        bool onText;
        hvn::int32 index;
    };
    // The index is the top index plus y / 18: y = 17 is still item 12, 18 is item 13, and 179
    // gives 12 + 9 = 21. y = 180 is below the last visible row and gives -1 although item 22
    // exists. OnText depends on x alone, starting at 20, and so stays true even without an item.
    const Case cases[] = {{20, 0, true, 12}, {19, 17, false, 12}, {30, 18, true, 13}, {30, 179, true, 21}, {30, 180, true, -1}};
    for (const Case& c : cases) {
        const LISTBOX::HIT hit = list->HitTest({o.x + c.x, o.y + c.y});
        EXPECT_EQ(hit.Index, c.index) << c.y;
        EXPECT_EQ(hit.OnText, c.onText) << c.x;
    }
    // Without check boxes there is no column to skip, so the text area begins at x = 0.
    list->ShowChecks = false;
    EXPECT_TRUE(list->HitTest({o.x, o.y}).OnText);
}

} // namespace listbox_test
