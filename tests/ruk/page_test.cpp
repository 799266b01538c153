/*
 * Tests the tabbed page control: adding and selecting pages, stepping with the wheel, clicking
 * tabs, hiding and showing, and passing keys on. The helper builds a control in a fresh form and
 * lays it out, which has to happen before a test aims the pointer at a tab. The selection runs
 * through one index, -1 meaning no page; each change of it shows the matching sheet and hides the
 * others, and a second, saved index lets a hidden control return to its page.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ruk/page.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace page_test {

using namespace ruk;
using ruk::test::ToolkitTest;

// Counts the page changes bound to it.
struct ChangeCounter : COMPONENT {
    // Has neither owner nor parent, so it can live on a test's stack.
    ChangeCounter() : COMPONENT(nullptr, nullptr) {}
    void OnEvent(EVENT&, COMPONENT*) override { ++changes; }
    int changes = 0;
};

// Takes every key offered to it.
struct KeyTaker : COMPONENT {
    using COMPONENT::COMPONENT;
    // Claiming every key makes the page control's own result tell whether a pane was asked at all.
    bool OnKey(hvn::uint32 key) override {
        keys.push_back(key);
        return true;
    }
    std::vector<hvn::uint32> keys;
};

class Pages : public ToolkitTest {
protected:
    // A form holding a page control with `n` pages, laid out.
    PAGE* MakePages(int n) {
        form = AddTopForm({100, 100, 400, 300});
        auto* page = new PAGE(form, form->Client);
        page->AlignMode = 5;
        // Each added page becomes the current one, so three pages leave index 2 selected and 1
        // saved.
        for (int i = 0; i < n; ++i) page->AddPage(U"Page", 60);
        form->Realign();
        return page;
    }
    static std::vector<bool> ShownSheets(const PAGE& page) {
        std::vector<bool> shown;
        for (const PAGESHEET* sheet : page.Sheets) shown.push_back(sheet->Shown);
        return shown;
    }
    FORM* form = nullptr;
};

TEST_F(Pages, AddPageSelectsTheNewPageAndLaysOutItsTab) {
    PAGE* page = MakePages(0);
    // A width of -1 asks for one measured from the caption.
    EXPECT_EQ(page->AddPage(U"Sound", -1), 0);
    EXPECT_EQ(page->AddPage(U"Keys", 70), 1);
    // The tabs were added after the helper's layout pass, so their rectangles are only final after
    // another one.
    form->Realign();
    EXPECT_EQ(page->PageIndex, 1);
    EXPECT_EQ(page->SavedIndex, 0);
    EXPECT_EQ(ShownSheets(*page), (std::vector<bool>{false, true}));
    ASSERT_EQ(page->Tabs.size(), 2u);
    const PAGEBUTTON* sound = page->Tabs[0];
    // The test engine has no fonts: the automatic width is 0 + 8.
    EXPECT_EQ(sound->DesignRect, (RECT{0, 0, 8, 24}));
    EXPECT_EQ(sound->Rect, (RECT{0, 4, 8, 24})) << "aligned left under a 4-pixel top margin";
    EXPECT_EQ(page->Tabs[1]->Rect, (RECT{8, 4, 70, 24}));
    EXPECT_EQ(sound->GetCaption(), U"Sound");
    EXPECT_EQ(sound->Tag, 0);
    EXPECT_EQ(sound->Sheet, page->Sheets[0]);
    EXPECT_EQ(sound->Page, nullptr) << "its parent is the strip";
    EXPECT_EQ(page->Sheets[0]->Tab, sound);
    EXPECT_EQ(page->Sheets[0]->Caption, U"Sound");
    EXPECT_EQ(page->GetSheet(1), page->Sheets[1]);
    EXPECT_FALSE(sound->CanFocus || sound->TabStop);
    // The 4-pixel margin plus the 24-pixel tab.
    EXPECT_EQ(page->TabBar->Rect.h, 28);
    EXPECT_EQ(page->Sheets[1]->Rect.y, 28) << "the panes fill what the strip leaves";
    // Only the current tab is glossy, with the light face.
    EXPECT_FALSE(sound->Gloss);
    EXPECT_TRUE(page->Tabs[1]->Gloss);
    EXPECT_EQ(sound->FaceColors[1], page->BevelColors[2]);
    EXPECT_EQ(page->Tabs[1]->FaceColors[1], page->BevelColors[0]);
}

TEST_F(Pages, SetPageIndexClampsAndRemembers) {
    PAGE* page = MakePages(3);
    ChangeCounter counter;
    // Bound after the pages were added, so the selections made by adding them are not counted.
    EVENT::Bind(page->PageChangeEvent, &counter, "PageChange");
    struct Step {
        hvn::int32 index, expected, saved;
    };
    // Each step starts from the state the last one left, the first from index 2 with 1 saved.
    // Dropping to -1 saves the page being left, here 2; a second drop to -1 keeps that value. The
    // saved index is not simply the previous page: going from 1 to 0 leaves it at 2.
    const Step steps[] = {{7, 2, 1}, {-5, -1, 2}, {-1, -1, 2}, {1, 1, 2}, {1, 1, 2}, {0, 0, 2}};
    for (const Step& s : steps) {
        page->SetPageIndex(s.index);
        EXPECT_EQ(page->PageIndex, s.expected) << s.index;
        EXPECT_EQ(page->SavedIndex, s.saved) << s.index;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(page->Sheets[i]->Shown, i == s.expected) << s.index;
    }
    EXPECT_EQ(counter.changes, 6) << "every call fires, also when nothing changed";
}

TEST_F(Pages, NoPagesMeansNoSelectionNoEventAndNoWheel) {
    PAGE* page = MakePages(0);
    ChangeCounter counter;
    EVENT::Bind(page->PageChangeEvent, &counter, "PageChange");
    // Index 0 does not exist here, so the selection stays at -1 and no event fires.
    page->SetPageIndex(0);
    MoveTo(page->TabBar->AbsoluteOrigin() + hvn::Point{50, 10});
    input.wheel = 1.0;
    Frame();
    EXPECT_EQ(page->PageIndex, -1);
    EXPECT_EQ(counter.changes, 0);
    EXPECT_FALSE(page->OnKey(65));
}

TEST_F(Pages, TheWheelOverTheStripStepsAndWraps) {
    struct Step {
        double wheel, wheelH;
        hvn::int32 expected;
    };
    // From no page: toward the user selects page 0, away page 1 (of 3).
    const Step fromNone[] = {{1.0, 0, 0}, {-1.0, 0, 1}};
    // With three pages, stepping back from -1 lands on page 1, in line with (-1 - 1 + 3) % 3 = 1,
    // and not on the last page. Each step gets a new form, closed again at the end, so that none
    // covers the next.
    for (const Step& s : fromNone) {
        PAGE* page = MakePages(3);
        page->SetPageIndex(-1);
        // Three 60-pixel tabs end at x = 180, so 300 is beyond them.
        MoveTo(page->TabBar->AbsoluteOrigin() + hvn::Point{300, 10});  // the bare strip
        input.wheel = s.wheel;
        Frame();
        EXPECT_EQ(page->PageIndex, s.expected) << s.wheel;
        DESKTOP::CloseForm(form);
        Frame();
    }

    PAGE* page = MakePages(3);
    page->SetPageIndex(0);
    MoveTo(page->Tabs[1]->AbsoluteOrigin() + hvn::Point{5, 5});  // over a tab
    // The steps run on from page 0: back wraps to 2 and forward wraps to 0. The horizontal wheel,
    // second in each row, moves the page just like the vertical one.
    const Step steps[] = {{-1.0, 0, 2}, {1.0, 0, 0}, {0, -1.0, 2}, {0, 1.0, 0}, {1.0, 0, 1}};
    for (const Step& s : steps) {
        input.wheel = s.wheel;
        input.wheelH = s.wheelH;
        Frame();
        EXPECT_EQ(page->PageIndex, s.expected) << s.wheel << ", " << s.wheelH;
    }
}

TEST_F(Pages, TabClickSelectsItsPage) {
    PAGE* page = MakePages(3);
    MoveTo(page->Tabs[0]->AbsoluteOrigin() + hvn::Point{5, 8});
    Press();
    Frame();
    Release();
    Frame();
    // Page 2 was current after setup, so the click did change the page.
    EXPECT_EQ(page->PageIndex, 0);
    EXPECT_FALSE(page->Tabs[0]->Down) << "tabs do not latch";
}

TEST_F(Pages, HidingAndShowingComesBackToThePage) {
    PAGE* page = MakePages(3);
    page->SetPageIndex(2);
    page->SetShown(false, 0);
    EXPECT_EQ(page->PageIndex, -1);
    EXPECT_EQ(ShownSheets(*page), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(page->TabBar->Shown);
    EXPECT_FALSE(page->Tabs[0]->Shown) << "the strip goes with its whole subtree";
    // Hiding twice must not overwrite the saved page with -1, or the control would come back with
    // no page shown.
    page->SetShown(false, 0);
    page->SetShown(true, 0);
    EXPECT_EQ(page->PageIndex, 2);
    EXPECT_EQ(ShownSheets(*page), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(page->Tabs[0]->Shown);

    form->SetShown(false, 2);  // hidden with an ancestor
    form->SetShown(true, 2);
    EXPECT_EQ(page->PageIndex, 2);
}

TEST_F(Pages, KeysGoToTheCurrentPaneOnly) {
    PAGE* page = MakePages(2);
    auto* first = new KeyTaker(form, page->GetSheet(0));
    auto* second = new KeyTaker(form, page->GetSheet(1));
    page->SetPageIndex(0);
    EXPECT_TRUE(page->OnKey(65));
    page->SetPageIndex(-1);
    // With no page selected neither pane is asked, so key 66 appears in neither list below.
    EXPECT_FALSE(page->OnKey(66));
    page->SetPageIndex(1);
    EXPECT_TRUE(page->OnKey(67));
    EXPECT_EQ(first->keys, std::vector<hvn::uint32>{65});
    EXPECT_EQ(second->keys, std::vector<hvn::uint32>{67});
}

TEST_F(Pages, AControlWithoutAnOwnerTakesItsPartsWithIt) {
    const hvn::int64 before = OBJECT::LiveCount();
    {
        PAGE page(nullptr, nullptr);
        page.AddPage(U"A", 40);
        page.AddPage(U"B", 40);
        // The control, its strip, and a tab and a sheet for each of two pages: 1 + 1 + 2 * 2 = 6.
        // All are gone once the control leaves its block.
        EXPECT_EQ(OBJECT::LiveCount(), before + 6);
    }
    EXPECT_EQ(OBJECT::LiveCount(), before);
}

} // namespace page_test
