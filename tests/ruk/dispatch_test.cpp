/*
 * Sends messages straight to components with Send, without stepping a desktop, and checks who
 * reacts. Two things are told apart: the virtual handler that a message runs and the bound event
 * that it may fire. The tests then follow key messages up to the enclosing form and popup messages
 * down through the children, and use the fake clock to time the repeats of a held button.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ruk/toolkit_fixture.hpp"

namespace dispatch_test {

using namespace ruk;
using ruk::test::Probe;
using ruk::test::ToolkitTest;

// Counts the events bound to it and the key handlers that reach it.
class Listener : public FORM {
public:
    // Has neither owner nor parent. Being a FORM, it can both receive bound events and stand as
    // the enclosing form in the key test.
    Listener() : FORM(nullptr, nullptr) {}
    void OnEvent(EVENT& event, COMPONENT* sender) override {
        events.push_back(event.Name);
        FORM::OnEvent(event, sender);
    }
    void OnKeyDown() override { ++keyDowns; }
    std::vector<std::string> events;
    int keyDowns = 0;
};

class CountingDown : public COMPONENT {
public:
    using COMPONENT::COMPONENT;
    void OnMouseDown() override { ++downs; }
    int downs = 0;
};

// A disabled component keeps its input events silent, while focus and resize events still fire.
// Listener and target are made anew for each case, so the counts run 0 then 1 for input and 1 then
// 2 for the others.
TEST(Dispatch, InputEventsFireOnlyWhileEnabled) {
    struct Case {
        hvn::int32 type;
        EVENT COMPONENT::*record;
        bool firesWhenDisabled;
    };
    const Case cases[] = {
        {LBUTTONDOWN, &COMPONENT::MouseDownEvent, false}, {CLICK, &COMPONENT::ClickEvent, false},
        {WHEELUP, &COMPONENT::WheelUpEvent, false},       {KEYDOWN, &COMPONENT::KeyDownEvent, false},
        {SETFOCUS, &COMPONENT::SetFocusEvent, true},      {KILLFOCUS, &COMPONENT::KillFocusEvent, true},
        {RESIZE, &COMPONENT::ResizeEvent, true},
    };
    for (const Case& c : cases) {
        Listener listener;
        CountingDown target(nullptr, nullptr);
        EVENT::Bind(target.*c.record, &listener, "Heard");
        target.SetEnabled(false);
        Send(&target, c.type);
        EXPECT_EQ(listener.events.size(), c.firesWhenDisabled ? 1u : 0u) << c.type;
        target.SetEnabled(true);
        Send(&target, c.type);
        EXPECT_EQ(listener.events.size(), c.firesWhenDisabled ? 2u : 1u) << c.type;
    }
    // The handler runs whether or not the event fires.
    CountingDown target(nullptr, nullptr);
    target.SetEnabled(false);
    Send(&target, LBUTTONDOWN);
    EXPECT_EQ(target.downs, 1);
}

class Painting : public ToolkitTest {};

// The component needs both a size and the shown state: the first send fails on size, the second on
// being hidden, and only the third fires.
TEST_F(Painting, PaintEventOnlyForADrawableComponent) {
    Listener listener;
    COMPONENT c(nullptr, nullptr);
    EVENT::Bind(c.PaintEvent, &listener, "Painted");
    Send(&c, PAINT);  // zero size
    EXPECT_TRUE(listener.events.empty());
    c.SetBounds({0, 0, 10, 10});
    c.SetShown(false, 0);
    Send(&c, PAINT);
    EXPECT_TRUE(listener.events.empty());
    c.SetShown(true, 0);
    Send(&c, PAINT);
    EXPECT_EQ(listener.events.size(), 1u);
}

TEST(Dispatch, KeyMessagesReachTheEnclosingFormSkippingCaptionless) {
    Listener outer;
    // Made without an owner and joined to outer by InsertChild, then deleted by hand at the end
    // while outer still exists.
    auto* inner = new Listener;
    COMPONENT::InsertChild(&outer, inner);
    auto* control = new COMPONENT(inner, inner);
    Send(control, KEYDOWN);
    EXPECT_EQ(inner->keyDowns, 1);
    EXPECT_EQ(outer.keyDowns, 0);

    inner->SetWindowState(1);  // minimised still takes its controls' keys
    Send(control, KEYDOWN);
    EXPECT_EQ(inner->keyDowns, 2);

    // In state 3 the inner form is passed over: its count stays at 2 and the outer form gets the
    // key.
    inner->SetWindowState(3);
    Send(control, KEYDOWN);
    EXPECT_EQ(inner->keyDowns, 2);
    EXPECT_EQ(outer.keyDowns, 1);
    delete inner;
}

// The message goes to a parent before its children and finishes one branch before the next. Being
// hidden doesn't exclude b.
TEST(Dispatch, PopupMessagesReachTheWholeSubtree) {
    std::vector<std::string> log;
    Probe root(nullptr, nullptr, &log, "root:");
    auto* a = new Probe(&root, &root, &log, "a:");
    new Probe(&root, a, &log, "a1:");
    auto* b = new Probe(&root, &root, &log, "b:");
    b->SetVisible(false, 2);
    Send(&root, POPUPCLOSE);
    EXPECT_EQ(log, (std::vector<std::string>{"root:POPUPCLOSE", "a:POPUPCLOSE", "a1:POPUPCLOSE", "b:POPUPCLOSE"}));
}

class AutoRepeat : public ToolkitTest {};

// The wait must be exceeded, not just reached: nothing happens at 120 ms, the first repeat comes
// at 121, and the next ones 36 ms after the last, as in 20 + 16. No timer is involved; a repeat is
// noticed when a MOUSEMOVE arrives, which is why each step sends one. LBUTTONUP ends it.
TEST_F(AutoRepeat, HeldButtonRepeatsAfter120ThenEvery35Ms) {
    CountingDown c(nullptr, nullptr);
    c.AutoRepeat = true;
    Send(&c, LBUTTONDOWN);
    EXPECT_EQ(c.downs, 1);
    const struct {
        hvn::int64 advanceMs;
        int downs;
    } steps[] = {{120, 1}, {1, 2}, {35, 2}, {1, 3}, {20, 3}, {16, 4}};
    for (const auto& step : steps) {
        AdvanceMs(step.advanceMs);
        Send(&c, MOUSEMOVE);
        EXPECT_EQ(c.downs, step.downs) << "after " << step.advanceMs;
    }
    Send(&c, LBUTTONUP);
    AdvanceMs(500);
    Send(&c, MOUSEMOVE);
    EXPECT_EQ(c.downs, 4);
}

TEST_F(AutoRepeat, OffMeansOneMouseDown) {
    CountingDown c(nullptr, nullptr);
    Send(&c, LBUTTONDOWN);
    AdvanceMs(1000);
    Send(&c, MOUSEMOVE);
    EXPECT_EQ(c.downs, 1);
}

} // namespace dispatch_test
