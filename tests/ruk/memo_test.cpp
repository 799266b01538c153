// The multi-line field: line breaks, change events, and scroll bars that show exactly while the
// text reaches past the field.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/font/font.hpp"
#include "ruk/memo.hpp"
#include "ruk/scroll.hpp"
#include "ruk/virtual_keys.hpp"
#include "tests/ruk/edit_fixture.hpp"

namespace memo_test {

using namespace ruk;

class MemoTest : public test::EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        if (HasFatalFailure()) return;
        memo = new MEMO(form, form);
        memo->SetBounds(RECT{20, 40, 200, 100});
        recorder->Listen(memo->EditChangeEvent, "EditChange");
        Activate(memo);
        AdvanceMs(1000);
        Frame();
    }
    bool HShown() const { return memo->HScrollBar->Visible && memo->HScrollBar->Enabled; }
    bool VShown() const { return memo->VScrollBar->Visible && memo->VScrollBar->Enabled; }
    hvn::String Lines(int n) {
        hvn::String s;
        for (int i = 0; i < n; ++i) s += U"line\n";
        return s;
    }
    // Types the text as the keyboard sends it: Enter as a carriage return.
    void TypeLines(hvn::String text) {
        std::replace(text.begin(), text.end(), U'\n', U'\r');
        Type(text);
    }

    MEMO* memo = nullptr;
};

TEST_F(MemoTest, EnterBreaksTheLineAndEveryChangeIsReported) {
    Type(U"ab\rc");
    EXPECT_EQ(memo->GetMemoText(), U"ab\nc");
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"EditChange"}));
    EXPECT_TRUE(memo->Modified);
    // Getting the focus keeps the caret where it was: typing goes on at the end.
    form->SetFocus(nullptr);
    form->SetFocus(memo);
    Type(U"d");
    EXPECT_EQ(memo->GetMemoText(), U"ab\ncd");
}

TEST_F(MemoTest, ScrollBarsShowExactlyWhileTheTextOverflows) {
    EXPECT_FALSE(HShown());
    EXPECT_FALSE(VShown());
    const hvn::String wide(60, U'W');
    const struct {
        hvn::String text;
        bool h, v;
    } cases[] = {
        {U"short", false, false},
        {wide, true, false},
        {Lines(12), false, true},
        {Lines(12) + wide, true, true},
        {U"", false, false},
    };
    for (const auto& c : cases) {
        form->SetFocus(memo);
        Control(vk::KeyA);
        Tap(vk::Delete);
        TypeLines(c.text);
        EXPECT_EQ(memo->GetMemoText(), c.text);
        EXPECT_EQ(HShown(), c.h) << c.text.size();
        EXPECT_EQ(VShown(), c.v) << c.text.size();
        // The client area leaves room for the shown bars.
        EXPECT_EQ(memo->ClientRect.w, c.v ? 200 - 18 : 200);
        EXPECT_EQ(memo->ClientRect.h, c.h ? 100 - 18 : 100);
        if (c.v) {
            EXPECT_EQ(memo->VScrollBar->Max, memo->Editor->ContentHeight());
        }
        // The page is the client extent when the bars were fitted, before they took their room.
        if (c.v && !c.h) {
            EXPECT_EQ(memo->VScrollBar->Page, memo->ClientRect.h);
        }
    }
    // Clearing a scrolled text: both bars go and the view is back at the top-left.
    TypeLines(Lines(30) + wide);
    ASSERT_GT(memo->Editor->Scroll.x, 0);
    ASSERT_GT(memo->Editor->Scroll.y, 0);
    Control(vk::KeyA);
    Tap(vk::Delete);
    EXPECT_FALSE(HShown());
    EXPECT_FALSE(VShown());
    EXPECT_EQ(memo->Editor->Scroll, (hvn::Point{0, 0}));
}

TEST_F(MemoTest, TextAsWideAsTheFieldShowsTheBar) {
    memo->SetMemoText(U"abc");
    const hvn::int32 width = memo->Editor->ContentWidth();
    ASSERT_GT(width, 0);
    memo->SetBounds(RECT{20, 40, width, 100});
    form->Realign();
    memo->SetMemoText(U"abc");
    EXPECT_TRUE(HShown());
    memo->SetMemoText(U"ab");
    EXPECT_FALSE(HShown());
}

TEST_F(MemoTest, DisallowedBarsStayHidden) {
    memo->SetVScrollAllowed(false);
    TypeLines(Lines(30));
    EXPECT_FALSE(VShown());
    EXPECT_EQ(memo->Editor->Scroll.y, 0);
}

TEST_F(MemoTest, TheScrollBarMovesTheViewUntilTheCaretMoves) {
    TypeLines(Lines(30));
    ASSERT_TRUE(VShown());
    const hvn::int32 followed = memo->Editor->Scroll.y;
    ASSERT_GT(followed, 0);
    memo->VScrollBar->Position = 10;
    memo->VScrollBar->ChangeEvent.Fire(memo->VScrollBar);
    EXPECT_TRUE(memo->Editor->ScrollLocked);
    Frame();
    EXPECT_EQ(memo->Editor->Scroll.y, 10);
    // A caret move brings the caret back into view.
    Tap(vk::Left);
    EXPECT_FALSE(memo->Editor->ScrollLocked);
    EXPECT_GT(memo->Editor->Scroll.y, 10);
}

TEST_F(MemoTest, ClaimsTheEditingShortcutsWhileFocused) {
    EXPECT_TRUE(memo->OnKey(0x40000056));
    form->SetFocus(nullptr);
    memo->Focused = false;
    EXPECT_FALSE(memo->OnKey(0x40000056));
}

} // namespace memo_test
