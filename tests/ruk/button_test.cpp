/*
 * Tests how the toolkit's push button paints and how it reacts to clicks and keys. The painting
 * tests set up a button with no form, clear the renderer's records, call Paint and compare the
 * recorded shapes with expected rectangles and colours. The behaviour tests put buttons on real
 * forms, then send clicks or run a frame with a key held, and read back the latch state and the
 * senders a counter collected. Small subclasses record what the toolkit hands them, so the results
 * are checked through its own callbacks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/font/font.hpp"
#include "ruk/button.hpp"
#include "tests/ruk/draw_records.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace button_test {

using namespace ruk;
using ruk::test::FilledShape;
using ruk::test::RoundRectFills;
using ruk::test::ToolkitTest;

// Records the rectangle handed to DrawFocus.
class FocusProbeButton : public BUTTON {
public:
    using BUTTON::BUTTON;
    // Stores the rectangle, then passes it to the base, so the button still draws as it would
    // without the probe. One entry is added per call, which lets a test count the calls as well.
    void DrawFocus(const RECT& absolute) override {
        focus.push_back(absolute);
        BUTTON::DrawFocus(absolute);
    }
    std::vector<RECT> focus;
};

// Counts the clicks bound to it by sender.
class ClickCounter : public COMPONENT {
public:
    ClickCounter() : COMPONENT(nullptr, nullptr) {}
    // Keeps the sender pointer and ignores the event, so the vector's size is the number of clicks
    // and its entries tell which button raised them.
    void OnEvent(EVENT&, COMPONENT* sender) override { senders.push_back(sender); }
    std::vector<COMPONENT*> senders;
};

class Button : public ToolkitTest {
protected:
    // Clears the records first, so the result holds the fills of this one Paint and none left from
    // an earlier case.
    std::vector<FilledShape> PaintFills(BUTTON& button) {
        renderer().clearRecords();
        button.Paint();
        return RoundRectFills(renderer().pending());
    }
};

TEST_F(Button, FaceGlossAndFocusOfA60By22Button) {
    struct Case {
        const char* what;
        bool enabled, hovered, held, down;
        // Pointer to the member holding the expected colours, so each case names a group that is
        // then read from its own button.
        COLORGROUP BUTTON::*colors;
    };
    // Held and latched down share the pressed colours, and the latched case needs no hover. The
    // last case sets all three states on a disabled button and still expects the plain face
    // colours.
    const Case cases[] = {
        {"plain", true, false, false, false, &BUTTON::FaceColors},
        {"hovered", true, true, false, false, &BUTTON::HoverColors},
        {"held", true, true, true, false, &BUTTON::PressedColors},
        {"latched down", true, false, false, true, &BUTTON::PressedColors},
        {"disabled and down", false, true, true, true, &BUTTON::FaceColors},
    };
    for (const Case& c : cases) {
        FocusProbeButton button(nullptr, nullptr);
        button.SetBounds({0, 0, 60, 22});
        button.SetEnabled(c.enabled);
        if (c.hovered) button.States.insert(STATE_HOVER);
        if (c.held) button.States.insert(STATE_PRESSED);
        button.SetDown(c.down);
        const COLORGROUP& colors = button.*c.colors;
        // Rectangles are position and size: the face is the 60 by 22 bounds less 1 on each side,
        // giving 58 by 20 at (1, 1). The gloss sits 2 further in, 54 wide, and is expected only
        // when enabled. It comes second because the vectors are compared in paint order.
        std::vector<FilledShape> expected{{RECT{1, 1, 58, 20}, colors[1]}};
        if (c.enabled) expected.push_back({RECT{3, 3, 54, 7}, colors[0]});
        EXPECT_EQ(PaintFills(button), expected) << c.what;
        // Stops the test unless there is exactly one entry, so reading focus[0] below stays in
        // range.
        ASSERT_EQ(button.focus.size(), 1u) << c.what;
        EXPECT_EQ(button.focus[0], (RECT{2, 2, 56, 18})) << c.what;
    }
}

TEST_F(Button, ConstructorSettingsAndNothingDrawnWhenEmpty) {
    BUTTON button(nullptr, nullptr);
    EXPECT_EQ(button.Name, U"BUTTON");
    EXPECT_EQ(button.FrameStyle, 1);
    EXPECT_EQ(button.BevelStyle, 1);
    EXPECT_EQ(button.ShadowStyle, 0);
    EXPECT_TRUE(button.TabStop && button.CanFocus && button.Gloss && button.KeyClick);
    EXPECT_EQ(button.Radius, 3);
    ASSERT_NE(button.CaptionText, nullptr);
    button.SetCaption(U"OK");
    EXPECT_EQ(button.GetCaption(), U"OK");
    EXPECT_EQ(button.CaptionText->text, U"OK");

    // One zero dimension is enough to suppress drawing, so width and height are each tried alone.
    for (const RECT r : {RECT{0, 0, 0, 22}, RECT{0, 0, 60, 0}}) {
        button.SetBounds(r);
        renderer().clearRecords();
        button.Paint();
        EXPECT_TRUE(renderer().pending().empty());
    }
}

TEST_F(Button, GlowFollowsShadowStyleHoverAndEnabled) {
    struct Case {
        hvn::int32 shadowStyle;
        bool enabled, hovered, glow;
    };
    // Style 1 glows whether or not the button is enabled; style 0 glows only when it is both
    // hovered and enabled.
    const Case cases[] = {
        {1, false, false, true}, {1, true, false, true}, {0, true, false, false},
        {0, true, true, true},   {0, false, true, false},
    };
    for (const Case& c : cases) {
        BUTTON button(nullptr, nullptr);
        button.SetBounds({0, 0, 60, 22});
        // With frame and gloss off, the face is the one other shape, so a count above 1 means a
        // glow was drawn.
        button.FrameStyle = 0;
        button.Gloss = false;
        button.ShadowStyle = c.shadowStyle;
        button.SetEnabled(c.enabled);
        if (c.hovered) button.States.insert(STATE_HOVER);
        renderer().clearRecords();
        button.Paint();
        // Everything but the face fill is the glow's mesh.
        const size_t shapes = renderer().pending().size();
        EXPECT_EQ(shapes > 1, c.glow) << "style " << c.shadowStyle << " enabled " << c.enabled << " hovered "
                                      << c.hovered;
    }
}

TEST_F(Button, RadioGroupsLatchOneButtonAmongSiblings) {
    FORM* form = AddTopForm({100, 100, 300, 200});
    FORM* other = AddTopForm({400, 100, 300, 200});
    BUTTON* group[3];
    for (BUTTON*& b : group) {
        b = new BUTTON(form, form->Client);
        b->SetGroup(1);
    }
    auto* stranger = new BUTTON(other, other->Client);  // same number, other parent
    stranger->SetGroup(1);
    stranger->SetDown(true);
    // Captures by reference, so each call reads the current state, in the order group 0, 1, 2,
    // then the stranger.
    const auto downs = [&] {
        return std::vector<bool>{group[0]->Down, group[1]->Down, group[2]->Down, stranger->Down};
    };

    Send(group[1], CLICK);
    EXPECT_EQ(downs(), (std::vector<bool>{false, true, false, true}));
    Send(group[1], CLICK);
    EXPECT_EQ(downs(), (std::vector<bool>{false, true, false, true})) << "a second click keeps it down";
    Send(group[0], CLICK);
    EXPECT_EQ(downs(), (std::vector<bool>{true, false, false, true}));

    group[2]->SetDown(true);
    EXPECT_EQ(downs(), (std::vector<bool>{true, false, true, true})) << "SetDown releases no one";

    // Button 0 is already down from its earlier click, so this click releases it. Button 2 stays
    // down, since a releasing click does not touch the siblings.
    group[0]->SetToggle(true);
    Send(group[0], CLICK);
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, true, true})) << "a toggle releases on the second click";
}

TEST_F(Button, ButtonsWithoutGroupNeverLatchButStillClick) {
    ClickCounter counter;
    BUTTON button(nullptr, nullptr);
    // Toggle alone does not latch: with no group set, Down stays false while both clicks still
    // reach the counter.
    button.SetToggle(true);
    EVENT::Bind(button.ClickEvent, &counter, "ButtonClick");
    Send(&button, CLICK);
    Send(&button, CLICK);
    EXPECT_FALSE(button.Down);
    EXPECT_EQ(counter.senders.size(), 2u);
}

TEST_F(Button, SpaceClicksTheFocusedButton) {
    struct Case {
        bool keyClick, enabled;
        size_t clicks;
    };
    const Case cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 1}};
    for (const Case& c : cases) {
        FORM* form = AddTopForm({100, 100, 300, 200});
        auto* button = new BUTTON(form, form->Client);
        button->SetBounds({10, 10, 60, 22});
        // Group and toggle are both set so that a click leaves a visible mark: Down turns true if
        // the key went through the normal click step.
        button->SetGroup(7);
        button->SetToggle(true);
        button->SetKeyClick(c.keyClick);
        ClickCounter counter;
        EVENT::Bind(button->ClickEvent, &counter, "ButtonClick");
        // Focus is given before the enabled flag is applied, so the third case presses the key on
        // a button disabled after it took focus.
        form->SetFocus(button);
        button->SetEnabled(c.enabled);
        desktop->ActivateForm(form, false);
        input.keysDown.insert(32);
        Frame();
        EXPECT_EQ(counter.senders.size(), c.clicks) << "key click " << c.keyClick << " enabled " << c.enabled;
        EXPECT_EQ(button->Down, c.clicks == 1) << "the click runs the radio and toggle step";
        // Guards the index, as the case without key clicks leaves the vector empty.
        if (c.clicks == 1) {
            EXPECT_EQ(counter.senders[0], button);
        }
        DESKTOP::CloseForm(form);
        Frame();
    }
}

TEST_F(Button, FormSystemButtonsKeepTheirGlyphsAndStayOutOfTheTabOrder) {
    FORM* form = AddTopForm({100, 50, 400, 300});
    const std::pair<BUTTON*, hvn::int32> glyphs[] = {
        {form->MinimizeButton, 13}, {form->MaximizeButton, 14}, {form->CloseButton, 12}, {form->SystemButton3, 15}};
    for (const auto& [button, glyph] : glyphs) {
        EXPECT_EQ(button->GetGlyph(), glyph);
        EXPECT_EQ(button->FrameStyle, 1);
        // Fails if either flag is set; a newly built button has both on, so the form must have
        // turned them off.
        EXPECT_FALSE(button->TabStop || button->CanFocus);
    }
}

} // namespace button_test
