/*
 * Checks how LABEL and CHECKBOX measure, place, paint and react. Most tests build a control
 * without a parent, set its properties and read the resulting rectangles, offsets or draw records
 * straight away. The toggle test needs the whole path: it puts a check box in a form and feeds
 * mouse and key states through the desktop frame by frame. Input, desktop and renderer come from
 * the toolkit fixture and carry their state from step to step.
 */
#include <gtest/gtest.h>

#include "framework/font/font.hpp"
#include "ruk/checkbox.hpp"
#include "ruk/label.hpp"
#include "tests/ruk/draw_records.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace label_test {

using namespace ruk;
using ruk::test::ToolkitTest;

class Label : public ToolkitTest {
protected:
    // Counts the check events bound to it.
    struct CheckCounter : COMPONENT {
        CheckCounter() : COMPONENT(nullptr, nullptr) {}
        void OnEvent(EVENT&, COMPONENT*) override { ++events; }
        int events = 0;
    };
    // Press and release each get a frame of their own, so the desktop sees the button go down and
    // then up; without the frame between them it would find no change.
    void ClickAt(hvn::Point p) {
        MoveTo(p);
        Press();
        Frame();
        Release();
        Frame();
        desktop->ClickState = 0;  // no double clicks between the steps of a test
    }
};

TEST_F(Label, AutoWidthCoversMarginsPaddingAndTheBox) {
    LABEL label(nullptr, nullptr);
    label.SetBounds({5, 6, 100, 20});
    label.SetAutoWidth(true);
    // Setting the caption is what triggers the measuring, so automatic width must be on by now.
    // Width 100 shrinks to 6, while position and height stay.
    label.SetCaption(U"");  // the test engine has no fonts: the text is 0 wide
    EXPECT_EQ(label.Rect, (RECT{5, 6, 6, 20}));
    EXPECT_EQ(label.DesignRect, label.Rect);
    label.SetPadding(4);
    // Assigning the same caption again measures the label with the new padding.
    label.SetCaption(label.Caption);
    EXPECT_EQ(label.Rect.w, 12);

    CHECKBOX box(nullptr, nullptr);
    box.SetAutoWidth(true);
    box.SetCaption(U"");
    // The label's 6 pixels plus 19 for the 16-pixel box and its gap of 3.
    EXPECT_EQ(box.Rect.w, 25);

    LABEL fixed(nullptr, nullptr);
    fixed.SetBounds({0, 0, 100, 20});
    fixed.SetCaption(U"text");
    EXPECT_EQ(fixed.Rect.w, 100);
    EXPECT_EQ(fixed.CaptionText->text, U"text");
}

TEST_F(Label, CheckBoxAlignmentMovesTextAndBox) {
    struct Case {
        hvn::int32 align;
        hvn::Point textOffset;
        hvn::Point box;  // in a 100 x 30 check box with the 16-pixel box
    };
    // Alignments 0 to 8 form a grid, row = align / 3 and column = align % 3. The box keeps 1 pixel
    // from the edges: right is 100 - 16 - 1 = 83, bottom 30 - 16 - 1 = 13, and the middle is (100
    // - 16) / 2 = 42 and (30 - 16) / 2 = 7. The text moves 19 pixels away from the box, sideways
    // in the outer columns, vertically in the middle one, and not at all at 4.
    const Case cases[] = {
        {0, {19, 0}, {1, 1}},   {1, {0, 19}, {42, 1}},  {2, {-19, 0}, {83, 1}},
        {3, {19, 0}, {1, 7}},   {4, {0, 0}, {42, 7}},   {5, {-19, 0}, {83, 7}},
        {6, {19, 0}, {1, 13}},  {7, {0, -19}, {42, 13}}, {8, {-19, 0}, {83, 13}},
        {9, {5, 5}, {0, 0}},    {-1, {5, 5}, {0, 0}},
    };
    for (const Case& c : cases) {
        CHECKBOX box(nullptr, nullptr);
        box.SetBounds({0, 0, 100, 30});
        // A recognisable offset, so that alignments outside 0 to 8 can be seen to leave it alone.
        box.SetTextOffset({5, 5});
        box.SetTextAlign(c.align);
        EXPECT_EQ(box.TextOffset, c.textOffset) << "align " << c.align;
        EXPECT_EQ(box.BoxOffset(), c.box) << "align " << c.align;
    }

    CHECKBOX box(nullptr, nullptr);
    EXPECT_EQ(box.TextOffset, (hvn::Point{19, 0}));
    box.SetTextAlign(2);
    box.SetBoxSize(30);
    box.SetBoxGap(10);
    EXPECT_EQ(box.TextOffset, (hvn::Point{-19, 0})) << "size and gap wait for the next SetTextAlign";
    box.SetTextAlign(2);
    // Now the new values count: 30 for the box plus 10 for the gap, negative because the box is on
    // the right.
    EXPECT_EQ(box.TextOffset, (hvn::Point{-40, 0}));
}

TEST_F(Label, CheckBoxPaintsTwoRingsAndTheGlyphOfItsState) {
    struct Case {
        hvn::int32 checked;
        hvn::int32 bevel;
        bool enabled;
        size_t fills;     // rounded rectangles of the box
        size_t glyphs;    // filled polygons
    };
    // Without a bevel the rings vanish but the glyph stays, and the indeterminate state -1 draws a
    // glyph just as 1 does.
    const Case cases[] = {
        {0, 1, true, 3, 0}, {1, 1, true, 3, 1}, {-1, 1, true, 3, 1}, {1, 0, true, 0, 1}, {1, 1, false, 3, 1},
    };
    for (const Case& c : cases) {
        CHECKBOX box(nullptr, nullptr);
        box.SetBounds({10, 20, 100, 30});
        box.BevelStyle = c.bevel;
        box.SetChecked(c.checked);
        box.SetEnabled(c.enabled);
        // Hover is put in by hand for every case, which shows that a disabled box keeps its
        // FaceColors even under the mouse.
        box.States.insert(STATE_HOVER);
        renderer().clearRecords();
        box.Paint();
        const auto fills = ruk::test::RoundRectFills(renderer().pending());
        // ASSERT, because the checks below index into fills.
        ASSERT_EQ(fills.size(), c.fills) << "checked " << c.checked << " bevel " << c.bevel;
        if (c.fills == 3) {
            const COLORGROUP& colors = c.enabled ? box.HoverColors : box.FaceColors;
            // The box sits at offset {1, 7} of a control at {10, 20}, hence {11, 27}. Each later
            // fill is inset by 1 pixel and covers the middle of the one before, so the order of
            // the fills matters.
            EXPECT_EQ(fills[0], (ruk::test::FilledShape{RECT{11, 27, 16, 16}, colors[2]}));
            EXPECT_EQ(fills[1], (ruk::test::FilledShape{RECT{12, 28, 14, 14}, colors[1]}));
            EXPECT_EQ(fills[2], (ruk::test::FilledShape{RECT{13, 29, 12, 12}, colors[0]}));
        }
        EXPECT_EQ(ruk::test::CountKind(renderer().pending(), hvn::DrawKind::Polygon), c.glyphs)
            << "checked " << c.checked;
    }
}

TEST_F(Label, UserTogglesCycleThroughTheStatesAndFireTheEvent) {
    FORM* form = AddTopForm({100, 100, 300, 200});
    auto* box = new CHECKBOX(form, form->Client);
    box->SetBounds({10, 10, 120, 24});
    // Lays the form out before the click point is derived from the box's absolute origin.
    form->Realign();
    CheckCounter counter;
    EVENT::Bind(box->CheckEvent, &counter, "CheckClick");
    box->SetChecked(-1);
    EXPECT_EQ(counter.events, 0) << "setting in code fires nothing";
    const hvn::Point at = box->AbsoluteOrigin() + hvn::Point{5, 5};

    ClickAt(at);
    EXPECT_EQ(box->Checked, 0) << "indeterminate becomes unchecked";
    ClickAt(at);
    EXPECT_EQ(box->Checked, 1);
    EXPECT_EQ(counter.events, 2);
    // The click also moved the focus to the box, which the Space step below depends on.
    EXPECT_EQ(form->FocusedControl, box);

    desktop->ActivateForm(form, false);
    input.keysDown.insert(32);
    Frame();
    EXPECT_EQ(box->Checked, 0) << "Space toggles";
    EXPECT_EQ(counter.events, 3);

    box->SetEnabled(false);
    ClickAt(at);
    input.keysDown.insert(32);
    Frame();
    EXPECT_EQ(box->Checked, 0);
    EXPECT_EQ(counter.events, 3) << "a disabled box ignores clicks and Space";
}

TEST_F(Label, FrameBackgroundAndFocusRectangles) {
    struct FocusLabel : LABEL {
        using LABEL::LABEL;
        // Both overrides record the rectangle instead of painting, so Paint's layout can be
        // checked without looking at draw calls.
        void DrawFrame(const RECT& a) override { frames.push_back(a); }
        void DrawFocus(const RECT& a) override { focus.push_back(a); }
        std::vector<RECT> frames, focus;
    };
    struct Case {
        hvn::int32 frameStyle;
        bool transparent;
        std::vector<RECT> frames;
        RECT focus;
    };
    // A transparent label without a frame style never calls DrawFrame; an opaque one calls it with
    // its full bounds. Style 1 moves the frame in by 1 pixel, and the focus rectangle lies 1 pixel
    // further in: {10, 20, 100, 30} gives {11, 21, 98, 28}, then {12, 22, 96, 26}.
    const Case cases[] = {
        {0, true, {}, {11, 21, 98, 28}},
        {0, false, {{10, 20, 100, 30}}, {11, 21, 98, 28}},
        {1, false, {{11, 21, 98, 28}}, {12, 22, 96, 26}},
    };
    for (const Case& c : cases) {
        FocusLabel label(nullptr, nullptr);
        label.SetBounds({10, 20, 100, 30});
        label.SetFrameStyle(c.frameStyle);
        label.SetTransparent(c.transparent);
        label.SetTextAlign(9);
        label.Paint();
        EXPECT_EQ(label.frames, c.frames) << "frame " << c.frameStyle << " transparent " << c.transparent;
        EXPECT_EQ(label.focus, std::vector<RECT>{c.focus});
    }
}

} // namespace label_test
