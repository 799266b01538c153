// Where the widgets put their texts and how wide texts make them, with real fonts.
#include <gtest/gtest.h>

#include <memory>

#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/engine/engine.hpp"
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
