/*
 * Opens message boxes on a simulated desktop and checks their layout, their answers and their hold
 * on the mouse. A test puts a key or a click into the fake input and runs a frame; the box then
 * passes the chosen button to its callback, which appends it to a list shared by the fixture, and
 * leaves the desktop. That list grows from box to box, so a test that opens several has to clear
 * it between them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ruk/button.hpp"
#include "ruk/caption.hpp"
#include "ruk/language.hpp"
#include "ruk/msgdlg.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace msgdlg_test {

using namespace ruk;
using ruk::test::ToolkitTest;

class MessageBox : public ToolkitTest {
protected:
    // Opens a box that records its answers.
    MSGDLG* Open(const std::vector<MSGDLG_BUTTON>& buttons) {
        return MSGDLG::Show(U"", buttons, [this](MSGDLG_BUTTON b) { answers.push_back(b); });
    }
    // Compares addresses only and never reads through the pointer, so it can also be asked about a
    // box that has already been destroyed.
    bool IsOpen(const MSGDLG* box) const {
        for (const COMPONENT* child : desktop->Children)
            if (child == box) return true;
        return false;
    }
    std::vector<MSGDLG_BUTTON> answers;
};

TEST_F(MessageBox, ExitConfirmationGeometry) {
    MSGDLG* box = Open({MSGDLG_BUTTON::YES, MSGDLG_BUTTON::NO});
    ASSERT_NE(box, nullptr);
    // The test engine has no fonts, so the text is 0 wide: width max(0 + 50, 0 + 20).
    const hvn::int32 w = 50;
    // Centred on (400, 300): with w = 50 this is {375, 230, 50, 140}.
    EXPECT_EQ(box->Rect, (RECT{400 - w / 2, 300 - 70, w, 140}));
    EXPECT_EQ(box->DesignRect, box->Rect);
    EXPECT_EQ(box->Name, U"MSGDLG");
    EXPECT_EQ(box->Kind, 3);
    EXPECT_EQ(box->Caption->GetCaption(), U"INFORMATION");
    EXPECT_EQ(box->GetFrameKind(), 1);
    EXPECT_EQ(box->Client, nullptr);
    EXPECT_FALSE(box->CloseButton->Visible);
    ASSERT_NE(box->TextFont, nullptr);
    ASSERT_EQ(box->Buttons.size(), 2u);
    // Button places are relative to the box. Two 60-pixel buttons with a 20-pixel gap lie around
    // its middle, here at x = -45 and x = 35, so with no text width they reach past the 50-pixel
    // box on both sides.
    EXPECT_EQ(box->Buttons[0]->Rect, (RECT{w / 2 - 70, 90, 60, 22}));
    EXPECT_EQ(box->Buttons[1]->Rect, (RECT{w / 2 + 10, 90, 60, 22}));
    EXPECT_EQ(box->Buttons[0]->Parent, box);
    EXPECT_EQ(box->Buttons[0]->GetCaption(), LANGUAGE::Instance()->GetText(U"COMMON.YES"));
    EXPECT_EQ(box->Buttons[1]->GetCaption(), LANGUAGE::Instance()->GetText(U"COMMON.NO"));
    EXPECT_EQ(box->FocusedControl, box->Buttons[0]);
    EXPECT_EQ(desktop->ModalForms, std::vector<FORM*>{box});
    EXPECT_TRUE(box->IsActive());

    // Opened while the first box is still up. A lone button is centred: 25 - 30 = -5.
    MSGDLG* single = Open({MSGDLG_BUTTON::DECIDE});
    EXPECT_EQ(single->Buttons[0]->Rect.x, w / 2 - 30);
}

TEST_F(MessageBox, AnswersByKeyAndClickAndTakesTheAnsweringKey) {
    struct Case {
        const char* how;
        std::vector<MSGDLG_BUTTON> buttons;
        std::vector<MSGDLG_BUTTON> expected;
    };
    // Enter gives YES or DECIDE and Escape gives NO or CANCEL, wherever the button stands in the
    // row: DECIDE is second, yet Enter finds it. Space presses the focused first button, and the
    // click goes to the second. A box without buttons answers neither key and stays open.
    const Case cases[] = {
        {"enter", {MSGDLG_BUTTON::YES, MSGDLG_BUTTON::NO}, {MSGDLG_BUTTON::YES}},
        {"escape", {MSGDLG_BUTTON::YES, MSGDLG_BUTTON::NO}, {MSGDLG_BUTTON::NO}},
        {"space", {MSGDLG_BUTTON::YES, MSGDLG_BUTTON::NO}, {MSGDLG_BUTTON::YES}},
        {"click", {MSGDLG_BUTTON::YES, MSGDLG_BUTTON::NO}, {MSGDLG_BUTTON::NO}},
        {"enter", {MSGDLG_BUTTON::CANCEL, MSGDLG_BUTTON::DECIDE}, {MSGDLG_BUTTON::DECIDE}},
        {"escape", {MSGDLG_BUTTON::CANCEL, MSGDLG_BUTTON::DECIDE}, {MSGDLG_BUTTON::CANCEL}},
        {"enter", {}, {}},
        {"escape", {}, {}},
    };
    for (const Case& c : cases) {
        answers.clear();
        MSGDLG* box = Open(c.buttons);
        const std::string how = c.how;
        const hvn::uint8 key = how == "enter" ? 13 : how == "escape" ? 27 : how == "space" ? 32 : 0;
        if (key != 0) input.keysDown.insert(key);
        if (how == "click") {
            MoveTo(box->Buttons[1]->AbsoluteOrigin() + hvn::Point{5, 5});
            Press();
            Frame();
            Release();
        }
        // For the click row this is the frame that sees the release; for the key rows it is the
        // first to see the key.
        Frame();
        EXPECT_EQ(answers, c.expected) << how << " with " << c.buttons.size() << " buttons";
        EXPECT_EQ(IsOpen(box), c.expected.empty()) << how;
        // The key that answered is taken for this frame: what lies under the box leaves it alone.
        if (key != 0) {
            EXPECT_EQ(desktop->KeyTaken(key), !c.expected.empty()) << how;
        }
        // Nothing can answer a box without buttons, so it is closed by hand; otherwise it would
        // stay modal into the next case.
        if (c.expected.empty()) DESKTOP::CloseForm(box);
        Frame();
        if (key != 0) {
            EXPECT_FALSE(desktop->KeyTaken(key)) << how << ": forgotten in the next frame";
        }
        EXPECT_TRUE(desktop->ModalForms.empty());
        EXPECT_EQ(desktop->ClickState, 0);
    }
}

TEST_F(MessageBox, ClosesWithoutACallbackAndHoldsTheMouse) {
    FORM* under = AddTopForm({0, 0, 800, 600});
    // The callback is empty, and an answer must still close the box.
    MSGDLG* box = MSGDLG::Show(U"", {MSGDLG_BUTTON::YES}, {});
    MoveTo({10, 300});  // over the form under the box
    Press();
    Frame();
    // The pointer is inside the form below, yet the hover falls back to the desktop itself.
    EXPECT_EQ(desktop->Hover, desktop.get()) << "only the box takes the mouse";
    Release();
    Frame();
    EXPECT_TRUE(IsOpen(box));
    input.keysDown.insert(13);
    Frame();
    EXPECT_FALSE(IsOpen(box));
    EXPECT_EQ(desktop->ActiveForm, under);
}

} // namespace msgdlg_test
