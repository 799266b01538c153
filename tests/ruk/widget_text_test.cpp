// Where the widgets put their texts and how wide texts make them, with real fonts.
#include <gtest/gtest.h>

#include <memory>

#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/font/font.hpp"
#include "ruk/button.hpp"
#include "ruk/caption.hpp"
#include "ruk/label.hpp"
#include "ruk/msgdlg.hpp"
#include "ruk/page.hpp"
#include "ruk/text_width.hpp"
#include "tests/framework/font/font_engine_fixture.hpp"
#include "tests/ruk/draw_records.hpp"
#include "tests/ruk/toolkit_fixture.hpp"
#include "tests/support/ledger_room.hpp"

namespace widget_text_test {

using namespace ruk;
using ruk::test::InkBox;
using ruk::test::TextInk;

class WidgetText : public hvn::test::FontEngine {
protected:
    void SetUp() override {
        FontEngine::SetUp();
        if (HasFatalFailure()) return;
        desktop = std::make_unique<DESKTOP>(input);
        desktop->SetBounds({0, 0, 800, 600});
        desktop->Align(desktop->Rect);
        desktop->Realign();
    }
    void TearDown() override {
        desktop.reset();
        FontEngine::TearDown();
    }
    // The ink of the texts `c` paints.
    InkBox PaintedInk(COMPONENT& c) {
        renderer().clearRecords();
        c.Paint();
        return TextInk(renderer().pending());
    }

    test::FakeInput input;
    std::unique_ptr<DESKTOP> desktop;
};

TEST_F(WidgetText, TextWidthIsTheDrawnWidthWithTwentyPercent) {
    const hvn::Font font(11, hvn::Typeface::Medium);
    const double drawn = font(U"Sound").boundingRect(0, 0).w;
    ASSERT_GT(drawn, 10);
    EXPECT_EQ(TextWidth(U"Sound", font), static_cast<hvn::int32>(drawn * 1.2));
    EXPECT_EQ(TextWidth(U"", font), 0);
}

// The toolkit's face held before the ledger fills is the one a desktop made after draws with; made
// with no room left, a face of its own has nothing to draw with.
TEST_F(WidgetText, TheFaceHeldBeforeTheLedgerFillsIsTheDesktops) {
    struct Case {
        const char* name;
        bool held;
        bool draws;
    };
    for (const Case& c : {Case{"held", true, true}, Case{"not held", false, false}}) {
        SCOPED_TRACE(c.name);
        if (c.held) HoldFace();
        {
            const hvn::test::LedgerRoom room(0);
            DESKTOP late(input);
            EXPECT_EQ((*late.GetFont())(U"Memory").boundingRect(0, 0).w > 10, c.draws);
        }
        ReleaseFace();
    }
}

// What the face takes of the ledger is FaceBytes, which a program without fonts (the headless
// runner) is charged in its place: both hold the same, so both are refused the same games.
TEST_F(WidgetText, TheHeldFaceTakesFaceBytes) {
    const hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    const hvn::int64 before = ledger.held();
    HoldFace();
    EXPECT_EQ(ledger.held() - before, FaceBytes);
    ReleaseFace();
}

TEST(FaceWithoutFonts, FaceBytesAreChargedInItsPlace) {
    ASSERT_EQ(hvn::HalvernEngine::instance, nullptr);
    const hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    const hvn::int64 before = ledger.held();
    HoldFace();
    EXPECT_EQ(ledger.held() - before, FaceBytes);
    HoldFace(); // held once
    EXPECT_EQ(ledger.held() - before, FaceBytes);
    ReleaseFace();
    EXPECT_EQ(ledger.held(), before);
}

TEST_F(WidgetText, WidthsFollowTheText) {
    PAGE page(nullptr, nullptr);
    page.AddPage(U"Sound", -1);
    EXPECT_EQ(page.Tabs[0]->Rect.w, TextWidth(U"Sound", *page.GetFont()) + 8);

    LABEL label(nullptr, nullptr);
    label.SetAutoWidth(true);
    label.SetCaption(U"Volume");
    EXPECT_EQ(label.Rect.w, 6 + TextWidth(U"Volume", *label.GetFont()));

    const hvn::String message = U"Are you sure you want to quit?";
    MSGDLG* box = MSGDLG::Show(message, {MSGDLG_BUTTON::YES, MSGDLG_BUTTON::NO}, {});
    const hvn::int32 w = TextWidth(message, hvn::Font(15, hvn::Typeface::Medium)) + 50;
    EXPECT_EQ(box->Rect, (RECT{400 - w / 2, 230, w, 140}));
    EXPECT_EQ(box->Buttons[0]->Rect.x, w / 2 - 70);
}

TEST_F(WidgetText, CaptionsAreCentredOnTheirInk) {
    BUTTON button(nullptr, nullptr);
    button.SetBounds({10, 20, 61, 23});
    button.SetCaption(U"Yes");
    InkBox ink = PaintedInk(button);
    ASSERT_TRUE(ink.any);
    EXPECT_NEAR(ink.CentreX(), 10 + 30, 0.51);
    EXPECT_NEAR(ink.CentreY(), 20 + 11, 0.51);

    CAPTION bar(nullptr, nullptr);
    bar.SetBounds({10, 20, 200, 20});
    bar.ClientRect = {0, 0, 200, 20};
    bar.SetCaption(U"Options");
    ink = PaintedInk(bar);
    ASSERT_TRUE(ink.any);
    EXPECT_NEAR(ink.CentreY(), 30, 0.51);
    EXPECT_NEAR(ink.left, 14, 2.0) << "4 pixels into the bar, give or take the first glyph's bearing";

    MSGDLG* box = MSGDLG::Show(U"Are you sure?", {MSGDLG_BUTTON::YES}, {});
    renderer().clearRecords();
    box->Paint();  // the form and the message, not the children
    ink = TextInk(renderer().pending());
    ASSERT_TRUE(ink.any);
    EXPECT_NEAR(ink.CentreX(), box->Rect.x + box->Rect.w / 2, 0.51);
    EXPECT_NEAR(ink.CentreY(), box->Rect.y + 70 - 8, 0.51);
}

// A message wider than the desktop (a kept save's notice on the 640 x 480 game's desktop, a path
// longer than a line, one that would pass the desktop's height) wraps: the box and its buttons lie
// within the desktop, each line fits the box, no text is lost (but for the lines past the desktop's
// height, whose last shown line ends in an ellipsis), and the painted text stays inside the box.
TEST_F(WidgetText, AMessageWiderThanTheDesktopWrapsWithinIt) {
    desktop->SetBounds({0, 0, 640, 480});
    desktop->Align(desktop->Rect);
    desktop->Realign();
    hvn::String path = U"/home/player/.local/share/games/";
    for (int i = 0; i < 6; ++i) path += U"a_folder_with_a_rather_long_name_" + hvn::String(1, U'0' + i) + U"/";
    hvn::String flood;
    for (int i = 0; i < 400; ++i) flood += U"words ";
    struct Case {
        const char* name;
        hvn::String message;
        bool whole; // every character shown
    };
    const Case cases[] = {
        {"kept save", U"This game's save, kept aside by another game, is in use again: score.bin.game-0123456789abcdef",
         true},
        {"long path", U"The save folder cannot be locked: nothing is saved in this run. The folder: " + path, true},
        {"past the height", flood, false},
        {"one word past the height", hvn::String(4000, U'x'), false},
    };
    const hvn::Font font(15, hvn::Typeface::Medium);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(TextWidth(c.message, font) + 50, 640) << "the case must be wider than the desktop";
        MSGDLG* box = MSGDLG::Show(c.message, {MSGDLG_BUTTON::YES, MSGDLG_BUTTON::NO}, {});
        ASSERT_NE(box, nullptr);
        const RECT r = box->Rect;
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, 640);
        EXPECT_LE(r.y + r.h, 480);
        ASSERT_GT(box->Lines.size(), 1u);
        EXPECT_EQ(r.h, 140 + box->LineHeight * static_cast<hvn::int32>(box->Lines.size() - 1));
        hvn::String shown;
        for (const hvn::String& line : box->Lines) {
            EXPECT_LE(TextWidth(line, font) + 50, r.w) << hvn::Unicode::ToUTF8(line);
            shown += line;
        }
        std::erase(shown, U' ');
        hvn::String all = c.message;
        std::erase(all, U' ');
        if (c.whole) {
            EXPECT_EQ(shown, all);
        } else {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back(), U'\u2026');
            EXPECT_TRUE(all.starts_with(shown.substr(0, shown.size() - 1)));
        }
        for (const BUTTON* button : box->Buttons) {
            EXPECT_GE(button->Rect.x, 0);
            EXPECT_LE(button->Rect.x + button->Rect.w, r.w);
            EXPECT_LE(button->Rect.y + button->Rect.h, r.h);
        }
        renderer().clearRecords();
        box->Paint();
        const InkBox ink = TextInk(renderer().pending());
        ASSERT_TRUE(ink.any);
        EXPECT_GE(ink.left, r.x);
        EXPECT_LE(ink.right, r.x + r.w);
        EXPECT_GE(ink.top, r.y + 20) << "below the caption bar";
        EXPECT_LE(ink.bottom, r.y + box->Buttons[0]->Rect.y) << "above the buttons";
        DESKTOP::CloseForm(box);
    }
}

TEST_F(WidgetText, LabelTextSitsAtItsAnchor) {
    // The anchor's point of the text's layout box; the ink lies a few pixels inside it.
    constexpr float slack = 6;
    const RECT r{100, 50, 200, 60};
    for (hvn::int32 align = -1; align <= 9; ++align) {
        LABEL label(nullptr, nullptr);
        label.SetBounds(r);
        label.SetTextOffset({3, -2});
        label.SetTextAlign(align);
        label.SetCaption(U"Label");
        const InkBox ink = PaintedInk(label);
        ASSERT_EQ(ink.any, align >= 0 && align <= 8) << "align " << align;
        if (!ink.any) continue;
        const float x = r.x + 3, y = r.y - 2;
        const int column = align % 3, row = align / 3;
        if (column == 0) {
            EXPECT_NEAR(ink.left, x, slack) << align;
        }
        if (column == 1) {
            EXPECT_NEAR(ink.CentreX(), x + r.w / 2, slack) << align;
        }
        if (column == 2) {
            EXPECT_NEAR(ink.right, x + r.w, slack) << align;
        }
        if (row == 0) {
            EXPECT_NEAR(ink.top, y, slack) << align;
        }
        if (row == 1) {
            EXPECT_NEAR(ink.CentreY(), y + r.h / 2, slack) << align;
        }
        if (row == 2) {
            EXPECT_NEAR(ink.bottom, y + r.h, slack) << align;
        }
    }
}

} // namespace widget_text_test
