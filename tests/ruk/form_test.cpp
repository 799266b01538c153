/*
 * Drives forms through clicks, pointer moves and frames, and checks the resulting layout, window
 * state, closing, dragging, resizing and focus. Clicks are sent straight to a button, while
 * pointer input takes effect in the Frame that follows it. Rects of child components are relative
 * to their parent.
 */
#include <gtest/gtest.h>

#include "ruk/button.hpp"
#include "ruk/caption.hpp"
#include "ruk/cursor.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace form_test {

using namespace ruk;
using ruk::test::ToolkitTest;

class Form : public ToolkitTest {};

TEST_F(Form, BuildsCaptionButtonsAndClientPane) {
    FORM* form = AddTopForm({100, 50, 400, 300});
    ASSERT_NE(form->Caption, nullptr);
    EXPECT_EQ(form->Caption->Rect, (RECT{6, 6, 388, 20}));
    // From the right edge: close, maximise, minimise; button 3 on the left.
    EXPECT_EQ(form->CloseButton->Rect, (RECT{358, 0, 30, 20}));
    // Positions count from the caption's left edge: 388 - 30 = 358 for the close button, then 30
    // less for each step left.
    EXPECT_EQ(form->MaximizeButton->Rect, (RECT{328, 0, 30, 20}));
    EXPECT_EQ(form->MinimizeButton->Rect, (RECT{298, 0, 30, 20}));
    EXPECT_EQ(form->SystemButton3->Rect, (RECT{0, 0, 20, 20}));
    EXPECT_EQ(form->Client->Rect, (RECT{6, 26, 388, 268}));
    EXPECT_EQ(form->CloseButton->ClickEvent.Id, 0x7AB8C809u);
}

TEST_F(Form, MinimiseRestoreAndMaximiseKeepTheNormalRect) {
    FORM* form = AddTopForm({100, 50, 400, 300});
    Send(form->MinimizeButton, CLICK);
    EXPECT_EQ(form->WindowState, 1);
    EXPECT_EQ(form->Rect, (RECT{100, 50, 150, 20}));
    Send(form->MaximizeButton, CLICK);
    EXPECT_EQ(form->WindowState, 2);
    EXPECT_EQ(form->Rect, (RECT{0, 0, 800, 600}));
    // The form was maximised while minimised, yet this must bring back 400 x 300, so the 150 x 20
    // rect may not be saved as the normal one.
    Send(form->MaximizeButton, CLICK);
    EXPECT_EQ(form->WindowState, 0);
    EXPECT_EQ(form->Rect, (RECT{100, 50, 400, 300}));
}

TEST_F(Form, CloseButtonClosesNothingUnlessTheFormAgrees) {
    FORM* form = AddTopForm({100, 50, 400, 300});
    Send(form->CloseButton, CLICK);
    Frame();
    ASSERT_EQ(desktop->Children.size(), 1u);

    struct Closable : FORM {
        using FORM::FORM;
        bool CanClose() override { return true; }
    };
    auto* closable = new Closable(desktop.get(), desktop.get());
    Send(closable->CloseButton, CLICK);
    Send(closable->CloseButton, CLICK);
    // Closing is deferred: a click only queues the form, and the next Frame takes it off the
    // desktop. A second click before that must not queue it again.
    EXPECT_EQ(desktop->ClosingForms.size(), 1u) << "queued once";
    Frame();
    ASSERT_EQ(desktop->Children.size(), 1u);
    EXPECT_EQ(desktop->Children[0], form);
}

TEST_F(Form, DraggingTheCaptionMovesAndClamps) {
    FORM* form = AddTopForm({100, 50, 400, 300});
    MoveTo({200, 60});  // on the caption
    Frame();
    EXPECT_EQ(desktop->Hover, form->Caption);
    Press();
    Frame();
    EXPECT_EQ(form->DragZone, 16);
    EXPECT_TRUE(form->IsDragging());
    MoveTo({-500, 70});
    Frame();
    // The press was 100 right of and 10 below the form's corner, so the pointer asks for (-600,
    // 60); x is held at -16 and y fits.
    EXPECT_EQ(form->Rect.x, -16);
    EXPECT_EQ(form->Rect.y, 60);
    Release();
    Frame();
    EXPECT_FALSE(form->IsDragging());
}

TEST_F(Form, ResizingKeepsTheMinimumSize) {
    FORM* form = AddTopForm({100, 50, 400, 300});
    MoveTo({102, 200});  // the left edge
    Frame();
    EXPECT_EQ(form->DragZone, 4);
    EXPECT_EQ(CURSOR::Instance()->Shape, 3);
    Press();
    Frame();
    MoveTo({600, 200});
    Frame();
    EXPECT_EQ(form->Rect.w, FORM::MinWidth);
    // The left edge keeps its 2 pixels from the pointer: 600 - 2 = 598. That is past the old right
    // edge at 500, so the width is held at the minimum and the right edge moves too.
    EXPECT_EQ(form->Rect.x, 598);
    Release();
    Frame();
}

TEST_F(Form, FocusMovesOnlyWithinTheForm) {
    FORM* a = AddTopForm({0, 0, 300, 200});
    FORM* b = AddTopForm({400, 0, 300, 200});
    auto* ca = new COMPONENT(a, a->Client);
    auto* cb = new COMPONENT(b, b->Client);
    a->SetFocus(ca);
    EXPECT_EQ(a->FocusedControl, ca);
    EXPECT_TRUE(ca->Focused);
    a->SetFocus(cb);
    // The other form's control is refused, and the old focus stays.
    EXPECT_EQ(a->FocusedControl, ca);
    auto* ca2 = new COMPONENT(a, a->Client);
    a->SetFocus(ca2);
    EXPECT_FALSE(ca->Focused);
    EXPECT_TRUE(ca2->Focused);
}

} // namespace form_test
