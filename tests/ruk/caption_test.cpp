/*
 * Checks which colours a caption bar paints with and that its setters store what they are given.
 * Painted colours are read back from the recorded draw calls: the bar is painted into the
 * recording renderer and the corners of the first rectangle give the gradient. The nested forms
 * show that a bar's activity is decided by the forms above it, not by the bar.
 */
#include <gtest/gtest.h>

#include "framework/font/font.hpp"
#include "ruk/caption.hpp"
#include "tests/ruk/draw_records.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace caption_test {

using namespace ruk;
using ruk::test::ToolkitTest;

class Caption : public ToolkitTest {
protected:
    // The top and bottom colours of the bar's gradient as painted.
    std::pair<hvn::Color, hvn::Color> Gradient(CAPTION& bar) {
        // The loop takes the first rectangle it finds, so draws from before this paint must be out
        // of the list.
        renderer().clearRecords();
        bar.Paint();
        for (const hvn::DrawCall& call : renderer().pending()) {
            if (call.kind != hvn::DrawKind::Rect) continue;
            const float* c = call.args.data() + 4;  // edges, then top-left, top-right, bottom-right, bottom-left
            EXPECT_EQ(ruk::test::ToColor(c), ruk::test::ToColor(c + 4));
            EXPECT_EQ(ruk::test::ToColor(c + 8), ruk::test::ToColor(c + 12));
            return {ruk::test::ToColor(c), ruk::test::ToColor(c + 8)};
        }
        ADD_FAILURE() << "no gradient";
        return {};
    }
    static hvn::Color Rgb(int r, int g, int b) { return hvn::Color(r, g, b, 255); }
};

TEST_F(Caption, ColoursFollowTheNearestFormThatHasACaption) {
    FORM* outer = AddTopForm({100, 100, 400, 300});
    auto* inner = new FORM(outer, outer->Client);
    inner->SetBounds({10, 10, 200, 150});
    // Owned by the outer form but placed inside the inner one, so the search for a form starts at
    // the inner form.
    auto* bar = new CAPTION(outer, inner);
    bar->SetBounds({0, 0, 100, 20});
    const auto active = std::make_pair(Rgb(240, 240, 240), Rgb(208, 224, 192));
    const auto inactive = std::make_pair(Rgb(224, 224, 224), Rgb(176, 192, 160));

    EXPECT_EQ(Gradient(*outer->Caption), inactive);
    desktop->ActivateForm(outer, false);
    EXPECT_EQ(Gradient(*outer->Caption), active);
    EXPECT_EQ(Gradient(*bar), inactive) << "the inner form is not active";
    inner->SetWindowState(3);
    EXPECT_EQ(Gradient(*bar), active) << "a captionless form passes the question up";
    EXPECT_EQ(bar->FaceColors, bar->ActiveColors) << "the copy stays after painting";

    CAPTION orphan(nullptr, nullptr);
    orphan.SetBounds({0, 0, 100, 20});
    EXPECT_EQ(Gradient(orphan), inactive);
    // Mouse messages on a bar with no parent go nowhere.
    orphan.OnMouseDown();
    orphan.OnMouseMove();
    orphan.OnMouseUp();
}

TEST_F(Caption, ColourSettersCopyAllThree) {
    CAPTION bar(nullptr, nullptr);
    // Nine different components, so a colour left out or swapped in the copy would show.
    const COLORGROUP colors{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    bar.SetActiveColors(colors);
    bar.SetInactiveColors(colors);
    EXPECT_EQ(bar.GetActiveColors(), colors);
    EXPECT_EQ(bar.GetInactiveColors(), colors);
    bar.SetCaption(U"Title");
    EXPECT_EQ(bar.GetCaption(), U"Title");
    EXPECT_EQ(bar.CaptionText->text, U"Title");
}

} // namespace caption_test
