/*
 * Drives scroll bars and splitters with a simulated mouse and clock and checks the positions and
 * sizes that result. The scroll bar tests share a helper that builds a bar with a 200-pixel track
 * in an active form and records its change events, so expected values can be worked out from that
 * length. Input only takes effect when a frame runs, hence the frame after each move, press,
 * release or clock step. The splitter tests build their own form and drag a splitter beside a
 * sibling.
 */
#include <gtest/gtest.h>

#include "ruk/button.hpp"
#include "ruk/cursor.hpp"
#include "ruk/panel.hpp"
#include "ruk/scroll.hpp"
#include "ruk/splitter.hpp"
#include "tests/ruk/event_recorder.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace scroll_test {

using namespace ruk;
using ruk::test::EventRecorder;
using ruk::test::ToolkitTest;
using Log = std::vector<std::string>;

class ScrollBar : public ToolkitTest {
protected:
    // A scroll bar in an active form whose track is 200 pixels long (plus two 18-pixel arrows).
    SCROLL* MakeBar(hvn::int32 orientation) {
        form = AddTopForm({50, 50, 400, 400});
        desktop->ActivateForm(form, false);
        auto* bar = new SCROLL(form, form->Client);
        bar->SetOrientation(orientation);
        bar->SetBounds(orientation == 0 ? RECT{10, 10, 236, 18} : RECT{10, 10, 18, 236});
        form->Realign();
        // The form and recorder members refer to the bar made last; a second call replaces both.
        recorder = new EventRecorder(form);
        recorder->Listen(bar->ChangeEvent, "Change");
        return bar;
    }
    // The absolute track rectangle.
    static RECT Track(const SCROLL* bar) {
        // The client rectangle is relative to the bar and leaves out the arrows, so adding the
        // bar's origin gives the track in desktop coordinates for the mouse.
        const hvn::Point o = bar->AbsoluteOrigin();
        return RECT{o.x + bar->ClientRect.x, o.y + bar->ClientRect.y, bar->ClientRect.w, bar->ClientRect.h};
    }
    // The frame between the move and the press lets the bar become the hovered control before the
    // button goes down.
    void PressAt(hvn::Point p) {
        MoveTo(p);
        Frame();
        Press();
        Frame();
    }
    void ReleaseHere() {
        Release();
        Frame();
    }

    FORM* form = nullptr;
    EventRecorder* recorder = nullptr;
};

TEST_F(ScrollBar, ThumbLengthAndOffsetFollowRangeAndPage) {
    struct Case {
        hvn::int32 min, max, page, position;
        hvn::int32 length, offset;
    };
    // Length is track * page / range and offset is (track - length) * (position - min) / range.
    // For -50..50 with page 25 at 0 that gives 200 * 25 / 100 = 50 and (200 - 50) * 50 / 100 = 75.
    // Page 1 would give 2 pixels and is raised to the minimum of 10.
    const Case cases[] = {
        {0, 100, 1, 0, 10, 0},        // below the minimum length
        {0, 100, 50, 100, 100, 100},  // half the range, at the end
        {0, 100, 50, 50, 100, 50},
        {0, 100, 500, 30, 200, 0},    // the page is cut to the range
        {0, 100, 50, 250, 100, 100},  // the position is cut to the range
        {-50, 50, 25, 0, 50, 75},
        {7, 7, 10, 7, 10, 0},         // no range
    };
    for (const hvn::int32 orientation : {0, 1}) {
        SCROLL* bar = MakeBar(orientation);
        // Both orientations have the same track length, so one table serves both.
        ASSERT_EQ(orientation == 0 ? bar->ClientRect.w : bar->ClientRect.h, 200);
        for (const Case& c : cases) {
            bar->Min = c.min;
            bar->Max = c.max;
            bar->Page = c.page;
            bar->Position = c.position;
            EXPECT_EQ(bar->ThumbLength(bar->Page), c.length) << c.min << ".." << c.max << " page " << c.page;
            EXPECT_EQ(bar->ThumbOffset(bar->Position), c.offset) << c.min << ".." << c.max << " at " << c.position;
            const RECT thumb = bar->ThumbRect();
            // The thumb rectangle is in the bar's coordinates and includes the leading arrow, so
            // the track's start is taken off.
            EXPECT_EQ(orientation == 0 ? thumb.x - bar->ClientRect.x : thumb.y - bar->ClientRect.y, c.offset);
            EXPECT_EQ(orientation == 0 ? thumb.w : thumb.h, c.length);
        }
        // An orientation that is neither 0 nor 1 has no track to measure: the thumb falls back to
        // the minimum length at offset 0.
        bar->SetOrientation(2);
        EXPECT_EQ(bar->ThumbLength(50), 10);
        EXPECT_EQ(bar->ThumbOffset(50), 0);
    }
}

TEST_F(ScrollBar, ArrowsArePlacedAndGlyphedByOrientation) {
    SCROLL* h = MakeBar(0);
    EXPECT_EQ(h->ArrowA->Rect.x, 0);
    // The bar's 236 pixels less the 18-pixel arrow.
    EXPECT_EQ(h->ArrowB->Rect.x, 218);
    EXPECT_EQ(h->ArrowA->Glyph, 10);
    EXPECT_EQ(h->ArrowB->Glyph, 11);
    // No layout pass follows, so only the glyphs and align modes are checked here, not the
    // rectangles.
    h->SetOrientation(1);
    EXPECT_EQ(h->ArrowA->Glyph, 8);
    EXPECT_EQ(h->ArrowB->Glyph, 9);
    EXPECT_EQ(h->ArrowA->AlignMode, 1);
    EXPECT_EQ(h->ArrowB->AlignMode, 2);
}

TEST_F(ScrollBar, TrackClickJumpsAndThumbPressDrags) {
    SCROLL* bar = MakeBar(0);
    bar->Max = 50;
    bar->Page = 10;  // a 40-pixel thumb
    const RECT track = Track(bar);
    PressAt({track.x + 100, track.y + 5});
    // The thumb covers pixels 0 to 40, so pixel 100 hits the bare track; as its middle, it gives
    // half of the 0..50 range.
    EXPECT_EQ(bar->Position, 25);
    EXPECT_FALSE(bar->Dragging);
    EXPECT_EQ(recorder->log, Log{"Change"});
    ReleaseHere();

    // The thumb is now at offset (200 - 40) * 25 / 50 = 80: pressing it starts a drag.
    AdvanceMs(1000);
    recorder->log.clear();
    // The thumb now covers 80 to 120, so this grips it 10 pixels in, and the drag keeps that grip:
    // pressing alone does not move the position.
    PressAt({track.x + 90, track.y + 5});
    EXPECT_TRUE(bar->Dragging);
    EXPECT_EQ(bar->DragStart, 25);
    EXPECT_EQ(bar->Position, 25);
    struct Step {
        hvn::int32 dx;
        hvn::int32 position;
    };
    // Position = (80 + dx) * 50 / 160, cut to the range.
    for (const Step& s : {Step{32, 35}, Step{-16, 20}, Step{500, 50}, Step{-500, 0}}) {
        MoveTo({track.x + 90 + s.dx, track.y + 5});
        Frame();
        EXPECT_EQ(bar->Position, s.position) << s.dx;
    }
    EXPECT_EQ(recorder->log.size(), 5u);  // the press frame's move, then one per step
    ReleaseHere();
    EXPECT_FALSE(bar->Dragging);
}

TEST_F(ScrollBar, ArrowsStepClampAndRepeatWhileHeld) {
    SCROLL* bar = MakeBar(0);
    // An empty range: the arrow has nowhere to go.
    bar->Min = bar->Max = 5;
    bar->Position = 5;
    const RECT a = bar->ArrowA->AbsoluteRect();
    const RECT b = bar->ArrowB->AbsoluteRect();
    PressAt({a.x + 5, a.y + 5});
    ReleaseHere();
    EXPECT_EQ(bar->Position, 5);
    EXPECT_EQ(recorder->log, Log{"Change"});  // fires though nothing moved

    bar->Max = 8;
    recorder->log.clear();
    AdvanceMs(1000);
    PressAt({b.x + 5, b.y + 5});
    EXPECT_EQ(bar->Position, 6);
    struct Hold {
        hvn::int64 ms;
        hvn::int32 position;
    };
    // Times add up from the press. Nothing happens at 120 ms, the first repeat comes at 121, the
    // next only when more than 35 ms have passed since that one, at 157. The last repeat finds the
    // position already at the maximum of 8.
    for (const Hold& h : {Hold{120, 6}, Hold{1, 7}, Hold{35, 7}, Hold{1, 8}, Hold{36, 8}}) {
        AdvanceMs(h.ms);
        Frame();
        EXPECT_EQ(bar->Position, h.position) << h.ms;
    }
    ReleaseHere();
    EXPECT_EQ(recorder->log.size(), 4u);  // the press, two repeats, and one at the end that stays at 8
}

TEST_F(ScrollBar, DisabledBarIgnoresTheMouse) {
    SCROLL* bar = MakeBar(0);
    bar->SetEnabled(false);
    const RECT track = Track(bar);
    // On an enabled bar this spot on the bare track would make the position jump.
    PressAt({track.x + 150, track.y + 5});
    ReleaseHere();
    EXPECT_EQ(bar->Position, 0);
    EXPECT_TRUE(recorder->log.empty());
}

class Splitter : public ToolkitTest {};

TEST_F(Splitter, DragResizesThePreviousSiblingDownToTheMinimum) {
    struct Case {
        hvn::int32 align;
        hvn::Point move;
        hvn::int32 size;  // the sibling's height (top, bottom) or width (left, right)
    };
    // Dragging away from the sibling's aligned edge adds the distance, 50 + 30 = 80. Dragging
    // toward it subtracts: 50 - 45 = 5 and 50 - 100 = -50 are both raised to the minimum of 10.
    const Case cases[] = {
        {1, {0, 30}, 80}, {2, {0, -30}, 80}, {3, {30, 0}, 80}, {4, {-30, 0}, 80},
        {1, {0, -45}, 10}, {4, {100, 0}, 10},
    };
    for (const Case& c : cases) {
        FORM* form = AddTopForm({20, 20, 300, 300});
        auto* panel = new PANEL(form, form->Client);
        panel->SetBounds({0, 0, 200, 200});
        auto* sibling = new COMPONENT(form, panel);
        sibling->AlignMode = c.align;
        sibling->SetBounds({0, 0, 50, 50});
        // It must be created straight after the sibling, since it resizes the child before it, and
        // must share its align mode to lie along the sibling's free edge.
        auto* splitter = new SPLITTER(form, panel);
        splitter->AlignMode = c.align;
        splitter->SetBounds({0, 0, 4, 4});
        form->Realign();
        const RECT s = splitter->AbsoluteRect();
        const hvn::Point at{s.x + s.w / 2, s.y + s.h / 2};
        MoveTo(at);
        Frame();
        Press();
        Frame();
        EXPECT_TRUE(splitter->Dragging);
        MoveTo({at.x + c.move.x, at.y + c.move.y});
        Frame();
        const bool vertical = c.align == 1 || c.align == 2;
        EXPECT_EQ(vertical ? sibling->Rect.h : sibling->Rect.w, c.size) << "align " << c.align;
        // Checked during the drag: shape 4 goes with changing the height, 3 with changing the
        // width.
        EXPECT_EQ(CURSOR::Instance()->Shape, vertical ? 4 : 3);
        Release();
        Frame();
        EXPECT_FALSE(splitter->Dragging);
        DESKTOP::CloseForm(form);
        Frame();
    }
}

TEST_F(Splitter, FirstChildResizesNothing) {
    FORM* form = AddTopForm({20, 20, 300, 300});
    // As the first child it has no sibling before it to resize. The drag still starts, but the
    // component after it and the splitter itself keep their heights.
    auto* splitter = new SPLITTER(form, form->Client);  // Style 0: drawn as nothing, still drags
    splitter->AlignMode = 1;
    splitter->SetBounds({0, 0, 10, 4});
    auto* other = new COMPONENT(form, form->Client);
    other->AlignMode = 1;
    other->SetBounds({0, 0, 50, 50});
    form->Realign();
    const RECT s = splitter->AbsoluteRect();
    MoveTo({s.x + 2, s.y + 2});
    Frame();
    Press();
    Frame();
    MoveTo({s.x + 2, s.y + 40});
    Frame();
    EXPECT_TRUE(splitter->Dragging);
    EXPECT_EQ(other->Rect.h, 50);
    EXPECT_EQ(splitter->Rect.h, 4);
}

} // namespace scroll_test
