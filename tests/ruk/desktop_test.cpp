/*
 * Steps a DESKTOP one frame at a time on faked mouse, keys and clock, and checks what it sends to
 * the controls and what state it keeps. A test queues input with MoveTo, Press or the key sets,
 * then calls Frame; Probe controls write each message they get to a log, which is compared in
 * order. Most tests first spend a frame on moving the mouse over the probe and clear the log, so
 * that the hover message doesn't mix with the ones under test. Clicks, drags, popups, modal forms,
 * tab order, key delivery, scaling and hit tests are covered, and the pad test builds its own
 * engine and desktop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ruk/toolkit_fixture.hpp"

namespace desktop_test {

using namespace ruk;
using ruk::test::Probe;
using ruk::test::ToolkitTest;
using Log = std::vector<std::string>;

// The client pane starts 6 pixels right of and 26 below the form's corner, hence 100 + 6 + 50 =
// 156 and 100 + 26 + 50 = 176. The tests' usual point {160, 180} is thus 4 pixels inside the
// probe.
class Desktop : public ToolkitTest {
protected:
    // A form at {100, 100, 400, 300} with one probe in its client pane at {50, 50, 100, 40}
    // (absolute {156, 176, 100, 40}).
    Probe* FormWithProbe(Log* log, FORM** formOut = nullptr) {
        FORM* form = AddTopForm({100, 100, 400, 300});
        auto* probe = new Probe(form, form->Client, log);
        probe->SetBounds({50, 50, 100, 40});
        form->Realign();
        if (formOut) *formOut = form;
        return probe;
    }
    // Press and release get a frame each, so the desktop sees them as two separate steps.
    void Click(hvn::Point at) {
        MoveTo(at);
        Press();
        Frame();
        Release();
        Frame();
    }
};

// The four cases put the limits between 499 and 600 ms and between 7 and 9 pixels; missing either
// one gives two plain clicks. In a double click the second press brings CLICK and DBLCLICK ahead
// of its LBUTTONDOWN, and its release sends LBUTTONUP with no further CLICK.
TEST_F(Desktop, ClickPairsBecomeDoubleClicksOnlyWhenCloseInTimeAndPlace) {
    struct Case {
        hvn::int64 gapMs;
        hvn::int32 dx;
        Log expected;
    };
    const Log dbl{"LBUTTONDOWN", "CLICK", "LBUTTONUP", "CLICK", "DBLCLICK", "LBUTTONDOWN", "LBUTTONUP"};
    const Log two{"LBUTTONDOWN", "CLICK", "LBUTTONUP", "LBUTTONDOWN", "CLICK", "LBUTTONUP"};
    const Case cases[] = {{400, 5, dbl}, {600, 5, two}, {400, 9, two}, {499, 7, dbl}};
    for (const Case& c : cases) {
        Log log;
        FORM* form = nullptr;
        Probe* probe = FormWithProbe(&log, &form);
        MoveTo({160, 180});
        Frame();
        log.clear();
        Click({160, 180});
        AdvanceMs(c.gapMs);
        Click({160 + c.dx, 180});
        EXPECT_EQ(log, c.expected) << c.gapMs << " ms, " << c.dx << " px";
        EXPECT_FALSE(probe->States.contains(STATE_PRESSED));
        DESKTOP::CloseForm(form);
        Frame();
        // A lone click leaves ClickState at 2, waiting for a partner. Without the reset, the next
        // case's first press could pair with this case's last click.
        desktop->ClickState = 0;
    }
}

// Both button edges are queued before a single Frame, so the desktop must run the whole press and
// release in one step and leave neither the capture nor the pressed mark behind.
TEST_F(Desktop, PressAndReleaseInsideOneFrameStillClick) {
    Log log;
    Probe* probe = FormWithProbe(&log);
    MoveTo({160, 180});
    Frame();
    log.clear();
    const auto quickClick = [&] {
        Press();
        Release();
        Frame();
    };
    quickClick();
    EXPECT_EQ(log, (Log{"LBUTTONDOWN", "CLICK", "LBUTTONUP"}));
    // State 2 means one click is done and a second may still join it; after the double click below
    // the state is back to 0.
    EXPECT_EQ(desktop->ClickState, 2);
    EXPECT_EQ(desktop->Capture, nullptr);
    EXPECT_FALSE(probe->States.contains(STATE_PRESSED));
    // A second quick click soon after is a double click, and it ends released too.
    log.clear();
    AdvanceMs(100);
    quickClick();
    EXPECT_EQ(log, (Log{"CLICK", "DBLCLICK", "LBUTTONDOWN", "LBUTTONUP"}));
    EXPECT_EQ(desktop->ClickState, 0);
    EXPECT_EQ(desktop->Capture, nullptr);
    EXPECT_FALSE(probe->States.contains(STATE_PRESSED));
}

// Button 2 is the right one and button 1 the middle one. Both are down at once, and each release
// must be reported on its own, with the wheel messages in between.
TEST_F(Desktop, RightMiddleAndWheelGoToTheHover) {
    Log log;
    FormWithProbe(&log);
    MoveTo({160, 180});
    Frame();
    log.clear();
    Press(2);
    Press(1);
    Frame();
    Release(2);
    input.wheel = 1.0;   // toward the user
    input.wheelH = -1.0;
    Frame();
    Release(1);
    Frame();
    // The sideways wheel step appears in the log as the text "20", after the WHEELDOWN of the
    // vertical step in the same frame.
    EXPECT_EQ(log, (Log{"RBUTTONDOWN", "MBUTTONDOWN", "RBUTTONUP", "WHEELDOWN", "20", "MBUTTONUP"}));
}

TEST_F(Desktop, HoverEntersAndLeaves) {
    Log log;
    Probe* probe = FormWithProbe(&log);
    MoveTo({160, 180});
    Frame();
    EXPECT_TRUE(probe->States.contains(STATE_HOVER));
    MoveTo({10, 10});
    Frame();
    EXPECT_FALSE(probe->States.contains(STATE_HOVER));
    EXPECT_EQ(log, (Log{"MOUSEENTER", "MOUSELEAVE"}));
    // Over bare background the hover is the desktop itself and not null.
    EXPECT_EQ(desktop->Hover, desktop.get());
}

// The press turns into a drag in stages, one frame each: crossing the threshold ends the press,
// the next frame begins the drag, and the release drops it. The target's absolute box is {306,
// 176, 100, 40}, so {360, 180} lies inside it.
TEST_F(Desktop, DragStartsAfterThreePixelsAndDropsOnAnAcceptingTarget) {
    Log log;
    FORM* form = nullptr;
    Probe* source = FormWithProbe(&log, &form);
    source->DragMode = 1;
    Log targetLog;
    auto* target = new Probe(form, form->Client, &targetLog);
    target->SetBounds({200, 50, 100, 40});
    target->acceptDrop = true;
    form->Realign();

    MoveTo({160, 180});
    Frame();
    Press();
    Frame();
    log.clear();
    MoveTo({162, 180});  // 2 pixels: still a press
    Frame();
    EXPECT_TRUE(log.empty());
    MoveTo({163, 180});
    Frame();
    // The source gets its LBUTTONUP when the drag takes over, though the button is still held. No
    // CLICK goes with it, so a drag doesn't also count as a click.
    EXPECT_EQ(log, (Log{"LBUTTONUP"}));
    EXPECT_EQ(desktop->ClickState, 100);
    MoveTo({360, 180});  // over the target
    Frame();
    EXPECT_EQ(log, (Log{"LBUTTONUP", "DRAGBEGIN"}));
    EXPECT_EQ(desktop->DragSource, source);
    EXPECT_EQ(desktop->DropTarget, target);
    Release();
    Frame();
    EXPECT_EQ(log, (Log{"LBUTTONUP", "DRAGBEGIN", "DRAGEND"}));
    // DRAGOVER comes once in each frame spent over the target: the frame that moved there and the
    // frame of the release, where it precedes DROP.
    EXPECT_EQ(targetLog, (Log{"DRAGOVER", "DRAGOVER", "DROP"}));
    EXPECT_TRUE(source->States.contains(STATE_PRESSED)) << "the drag leaves the pressed mark";
    EXPECT_EQ(desktop->ClickState, 0);
}

// The mouse moves only to {170, 180}, still over the source, so the source is also the control
// being dragged over. It doesn't accept drops, so it hears DRAGOVER but no DROP, while DRAGEND
// arrives all the same.
TEST_F(Desktop, DropNotAcceptedStillEndsTheDrag) {
    Log log;
    FORM* form = nullptr;
    Probe* source = FormWithProbe(&log, &form);
    source->DragMode = 1;
    MoveTo({160, 180});
    Frame();
    Press();
    Frame();
    MoveTo({170, 180});
    Frame();
    // The first frame after the move only ends the press; this second one is needed to send
    // DRAGBEGIN and the first DRAGOVER.
    Frame();
    Release();
    Frame();
    EXPECT_EQ(log, (Log{"MOUSEENTER", "LBUTTONDOWN", "LBUTTONUP", "DRAGBEGIN", "DRAGOVER", "DRAGOVER", "DRAGEND"}));
}

TEST_F(Desktop, PressOutsideAPopupClosesItAndSendsNothingElse) {
    Log log;
    FORM* form = nullptr;
    Probe* under = FormWithProbe(&log, &form);
    Log popupLog;
    auto* popup = new Probe(form, form->Client, &popupLog, "popup:");
    popup->SetBounds({250, 50, 100, 100});
    form->Realign();
    OpenPopup(popup, true);
    EXPECT_EQ(DESKTOP::PopupComponent, popup);
    EXPECT_EQ(popupLog, (Log{"popup:POPUPOPEN"}));

    MoveTo({160, 180});
    Press();
    // The queued press sends nothing until Frame runs, so clearing here loses none of its
    // messages.
    log.clear();
    popupLog.clear();
    Frame();
    // The hover change comes first; then the popup closes and the press goes nowhere.
    EXPECT_EQ(log, (Log{"MOUSEENTER", "POPUPCLOSE"}));
    EXPECT_EQ(popupLog, (Log{"popup:KILLFOCUS", "popup:POPUPCLOSE"}));
    EXPECT_EQ(DESKTOP::PopupComponent, nullptr);
    EXPECT_FALSE(popup->Visible);
    EXPECT_EQ(desktop->ClickState, 0);
    (void)under;
}

TEST_F(Desktop, EscapeClosesAPopup) {
    FORM* form = AddTopForm({100, 100, 400, 300});
    desktop->ActivateForm(form, false);
    auto* popup = new COMPONENT(form, form->Client);
    popup->SetBounds({0, 0, 50, 50});
    OpenPopup(popup, false);
    // 27 is the key code of Escape.
    input.keysDown.insert(27);
    Frame();
    EXPECT_EQ(DESKTOP::PopupComponent, nullptr);
    EXPECT_FALSE(popup->Visible);
}

// The modal form doesn't cover {160, 180}, so it is its mere presence that keeps the probe from
// being hovered or clicked. The hover falls back to the desktop.
TEST_F(Desktop, ModalFormKeepsOtherFormsInactiveAndUnhovered) {
    Log log;
    FORM* other = nullptr;
    Probe* probe = FormWithProbe(&log, &other);
    FORM* modal = AddTopForm({500, 0, 200, 150});
    desktop->AddForm(modal);
    EXPECT_EQ(desktop->ActiveForm, modal);
    Click({160, 180});
    EXPECT_FALSE(other->IsActive());
    EXPECT_EQ(desktop->ActiveForm, modal);
    EXPECT_TRUE(log.empty()) << "the probe under the mouse hears nothing";
    EXPECT_EQ(desktop->Hover, desktop.get());
    // With false as the second argument the activation is refused while a modal form is up; with
    // true it goes through.
    desktop->ActivateForm(other, false);
    EXPECT_FALSE(other->IsActive());
    desktop->ActivateForm(other, true);
    EXPECT_TRUE(other->IsActive());
    (void)probe;
}

TEST_F(Desktop, ClosingTheActiveFormActivatesTheNextVisibleForm) {
    FORM* a = AddTopForm({0, 0, 200, 150});
    FORM* b = AddTopForm({300, 0, 200, 150});
    desktop->ActivateForm(b, false);
    DESKTOP::CloseForm(b);
    // The result is read after a frame has passed since CloseForm, so the test doesn't ask for the
    // next form to be active at once.
    Frame();
    EXPECT_EQ(desktop->ActiveForm, a);
    EXPECT_TRUE(a->IsActive());
}

// Four controls with a nested one between them, to show that the tab order enters containers and
// passes over controls that aren't tab stops.
class TabOrder : public Desktop {
protected:
    // Controls a (z 1), b (z 2) and, inside panel (z 3), c; d is not a tab stop.
    void SetUp() override {
        form = AddTopForm({0, 0, 400, 300});
        desktop->ActivateForm(form, false);
        a = Control(form->Client, {0, 0, 50, 20});
        b = Control(form->Client, {0, 30, 50, 20});
        COMPONENT* panel = new COMPONENT(form, form->Client);
        panel->SetBounds({100, 0, 200, 200});
        c = Control(panel, {0, 0, 50, 20});
        d = Control(form->Client, {0, 60, 50, 20});
        d->TabStop = false;
        form->Realign();
    }
    COMPONENT* Control(COMPONENT* parent, RECT r) {
        auto* c = new COMPONENT(form, parent);
        c->SetBounds(r);
        c->TabStop = c->CanFocus = true;
        return c;
    }
    // Shift is held for this one frame only, so the next call starts clean. 16 is the code of
    // Shift and 9 that of Tab.
    void Tab(bool shift) {
        if (shift) input.keysHeld.insert(16);
        input.keysDown.insert(9);
        Frame();
        input.keysHeld.erase(16);
    }

public:
    // These are public because the step table forms pointers such as &TabOrder::a. The test body
    // is a class derived from TabOrder, and C++ doesn't let it do that with a protected member
    // named through the base.
    FORM* form = nullptr;
    COMPONENT *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

TEST_F(TabOrder, TabAndShiftTabFollowZOrderDepthFirst) {
    // Starting with no focus, Tab gives a, b, c and wraps to a; Shift+Tab from there gives c, b, a
    // and wraps to c. The panel that holds c never takes the focus itself, and d is skipped.
    const struct {
        bool shift;
        COMPONENT* TabOrder::*expected;
    } steps[] = {{false, &TabOrder::a}, {false, &TabOrder::b}, {false, &TabOrder::c}, {false, &TabOrder::a},
                 {true, &TabOrder::c},  {true, &TabOrder::b},  {true, &TabOrder::a},  {true, &TabOrder::c}};
    for (const auto& step : steps) {
        Tab(step.shift);
        EXPECT_EQ(form->FocusedControl, this->*step.expected);
    }
}

TEST_F(TabOrder, ShiftTabWithNoFocusGoesToTheLast) {
    Tab(true);
    EXPECT_EQ(form->FocusedControl, c);
}

class Keys : public Desktop {
protected:
    // Keeps the key values passed to OnKey and counts the OnKeyDown calls, so a test can tell the
    // two ways apart by which a key reaches a form.
    struct KeyForm : FORM {
        using FORM::FORM;
        bool OnKey(hvn::uint32 key) override {
            keys.push_back(key);
            return true;
        }
        void OnKeyDown() override { ++downs; }
        std::vector<hvn::uint32> keys;
        int downs = 0;
    };
    KeyForm* Make() {
        auto* form = new KeyForm(desktop.get(), desktop.get());
        form->SetBounds({0, 0, 300, 200});
        desktop->ActivateForm(form, false);
        return form;
    }
};

// Ctrl sets bit 30 and Shift bit 31, so A (65) with both held arrives as 0xC0000000 | 65. Three
// keys go down in the frame, but only A is passed to OnKey, and OnKeyDown runs once although OnKey
// returned true.
TEST_F(Keys, OnKeyCarriesModifierBitsAndSkipsModifierKeys) {
    KeyForm* form = Make();
    input.keysHeld = {16, 17, 65};
    input.keysDown = {16, 17, 65};
    Frame();
    EXPECT_EQ(form->keys, (std::vector<hvn::uint32>{0xC0000000u | 65}));
    EXPECT_EQ(form->downs, 1);
    EXPECT_TRUE(desktop->ModifierKeys.contains(0));
    EXPECT_TRUE(desktop->ModifierKeys.contains(1));
}

// The frame with the composition open and the three after it swallow the key; the fourth delivers
// it. keysDown is filled again before each frame so that every one of them has a press to swallow.
TEST_F(Keys, NoKeysDuringCompositionAndThreeFramesAfter) {
    KeyForm* form = Make();
    input.editing = true;
    input.keysDown = {65};
    Frame();
    input.editing = false;
    for (int frame = 0; frame < 3; ++frame) {
        input.keysDown = {65};
        Frame();
    }
    EXPECT_TRUE(form->keys.empty());
    EXPECT_EQ(form->downs, 0);
    input.keysDown = {65};
    Frame();
    EXPECT_EQ(form->keys, (std::vector<hvn::uint32>{65}));
}

// Firing the bound event with an item whose Id is 2005 sets the scale to 1.5. Mouse positions are
// multiplied on the way in, {100, 40} to {150, 60}, and scissor boxes on the way out.
TEST_F(Desktop, UIScaleScalesCursorAndScissor) {
    EVENT menu;
    COMPONENT item(nullptr, nullptr);
    item.Id = 2005;
    EVENT::Bind(menu, desktop.get(), "MenuClick");
    menu.Fire(&item);
    EXPECT_DOUBLE_EQ(desktop->UIScale, 1.5);
    EXPECT_EQ(desktop->GuiMenuChoice, 2005);
    input.pos = {100, 40};
    Frame();
    EXPECT_EQ(desktop->CursorPos, (hvn::Point{150, 60}));
    FORM* form = AddTopForm({10, 20, 100, 80});
    auto* c = new COMPONENT(form, form->Client);
    c->SetBounds({0, 0, 10, 10});
    form->Realign();
    c->ApplyScissor();
    // Absolute {16, 46, 10, 10} at 1.5.
    EXPECT_EQ(renderer().getScissorRect(), (hvn::Rect{24, 69, 15, 15}));
}

// The form's left edge is at 100, so x = 97 is 3 pixels out and still hits, while x = 95 is 5 out
// and misses.
TEST_F(Desktop, HitTestHonoursHitMarginsAndClipping) {
    FORM* form = AddTopForm({100, 100, 400, 300});
    EXPECT_EQ(DESKTOP::HitTest(desktop.get(), {97, 150}), form) << "within the 4-pixel hit margin";
    EXPECT_EQ(DESKTOP::HitTest(desktop.get(), {95, 150}), desktop.get());
    auto* outside = new COMPONENT(form, form->Client);
    outside->SetBounds({500, 0, 50, 50});  // beyond the client pane
    form->Realign();
    // The point is inside the child's own box, which starts at {606, 126}, but outside the form,
    // which ends at x = 500. A child can't be hit where its parents clip it.
    EXPECT_EQ(DESKTOP::HitTest(desktop.get(), {100 + 6 + 500 + 5, 130}), desktop.get());
}

} // namespace desktop_test

namespace desktop_test {

using namespace ruk;

// Pads as the shell would report them, and the cursor moves they ask for.
class PadInput : public ruk::test::FakeInput {
public:
    bool PadsEnabled() override { return enabled; }
    // Only pad 0 reports anything; the other indexes give a default state.
    PAD_STATE Pad(hvn::int32 index) override { return index == 0 ? pad : PAD_STATE{}; }
    // The move is noted and not carried out, so the tests can read the exact distances asked for.
    void MoveSystemCursor(double dx, double dy) override { moves.push_back({dx, dy}); }
    bool enabled = true;
    PAD_STATE pad;
    std::vector<std::pair<double, double>> moves;
};

TEST(PadCursor, StickAndDpadMoveTheCursorAndButtonsClick) {
    hvn::HalvernEngine::Factories factories;
    factories.createRenderer2D = []() -> hvn::IHalvernRenderer2D* { return new hvn::RecordingRenderer2D; };
    // Declared before the desktop, so the engine is destroyed after it.
    hvn::HalvernEngine engine(factories);
    PadInput input;
    DESKTOP desktop(input);
    desktop.SetBounds({0, 0, 800, 600});

    input.pad.Connected = true;
    input.pad.StickX = 0.5;
    input.pad.StickY = 0.1;  // inside the dead zone
    input.pad.Down = true;
    input.pad.Button1Down = input.pad.Button1Held = true;
    desktop.Update();
    EXPECT_TRUE(input.moves.empty()) << "pads act only with the pad cursor on";

    desktop.PadCursor = true;
    desktop.Update();
    ASSERT_EQ(input.moves.size(), 1u);
    // The stick's 0.5 loses the dead zone of 0.2, and the remaining 0.3 gives 3.6 pixels, a factor
    // of 12. Vertically the 0.1 counts as 0, so the 3 pixels come from the Down button alone.
    EXPECT_NEAR(input.moves[0].first, 3.6, 1e-9);
    EXPECT_NEAR(input.moves[0].second, 3.0, 1e-9);
    // The pad's first button acts as the left mouse button and starts a normal press.
    EXPECT_TRUE(desktop.ButtonsDown.contains(0));
    EXPECT_EQ(desktop.ClickState, 1);

    // The dead zone is subtracted and not just cut off, so motion starts gently: 0.21 gives 0.01.
    // Values beyond 1 are limited first, so -1.5 becomes -1 and then -0.8.
    const struct {
        double v, offset;
    } axes[] = {{0.2, 0}, {-0.2, 0}, {0.21, 0.01}, {-1.5, -0.8}, {1.0, 0.8}};
    for (const auto& a : axes) EXPECT_NEAR(DESKTOP::PadAxis(a.v), a.offset, 1e-12) << a.v;
}

} // namespace desktop_test
