// The single-line field and the labelled edit box, typed into through the desktop: focus,
// commit and cancel, the numeric modes, stepping, the shortcut claim and the hex rewrite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ruk/button.hpp"
#include "ruk/edit.hpp"
#include "ruk/editbox.hpp"
#include "ruk/label.hpp"
#include "ruk/virtual_keys.hpp"
#include "tests/ruk/draw_records.hpp"
#include "tests/ruk/edit_fixture.hpp"

namespace edit_test {

using namespace ruk;
using Log = std::vector<std::string>;

// Holds the field under test and a second one whose job is to take the focus away. The recorder
// listens to the first field only, so the log shows nothing from the other.
class EditTest : public test::EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        // The base set-up returns early on a fatal failure and may leave form null, so no field
        // may be built on it.
        if (HasFatalFailure()) return;
        edit = new EDIT(form, form);
        edit->SetBounds(RECT{20, 40, 120, 20});
        other = new EDIT(form, form);
        other->SetBounds(RECT{20, 80, 120, 20});
        recorder->Listen(edit->EditFinishEvent, "EditFinish");
        recorder->Listen(edit->EditChangeEvent, "EditChange");
        recorder->Listen(edit->EditCancelEvent, "EditCancel");
        AdvanceMs(1000);
    }
    // Focuses the field, types `text` over its selected text and clears the event log.
    void TypeInto(const hvn::String& text) {
        Activate(edit);
        Frame();
        Type(text);
    }
    Log& log() { return recorder->log; }

    EDIT* edit = nullptr;
    EDIT* other = nullptr;
};

// Setting the text from code raises no EditChange; typing does. Focusing selects the whole old
// text, so the typed word replaces it and isn't added to it.
TEST_F(EditTest, FocusSelectsAllAndTypingReplacesIt) {
    edit->SetText(U"old text");
    EXPECT_TRUE(log().empty());
    TypeInto(U"new");
    EXPECT_EQ(edit->GetEditText(), U"new");
    EXPECT_TRUE(edit->Modified);
    EXPECT_EQ(log(), (Log{"EditChange"}));
}

// Mode 0 leaves the text alone even when it is beyond the bounds, mode 1 limits an integer, and
// mode 2 limits a number and shows two decimals. Equal bounds still count as a range unless both
// are 0, so 5 to 5 turns 1 into 5.
TEST_F(EditTest, NumberFieldsApplyTheirModeOnEnter) {
    const struct {
        hvn::int32 mode;
        double min, max;
        const char32_t* typed;
        const char32_t* shown;
    } cases[] = {
        {1, 0, 100, U"250", U"100"},
        {1, 0, 100, U"-3", U"0"},
        {1, 0, 0, U"250", U"250"},  // both bounds 0: no range
        {1, 5, 5, U"1", U"5"},
        {1, 0, 100, U"abc", U"0"},  // not a number: 0
        {0, 0, 100, U"250", U"250"},
        {2, 0, 0, U"1", U"1.00"},
        {2, 0, 2.5, U"7.125", U"2.50"},
        {2, -1, 1, U"-0.5", U"-0.50"},
    };
    for (const auto& c : cases) {
        edit->SetMode(c.mode);
        // Each case sets both pairs of bounds, but mode 2 goes by the float pair: with an upper
        // bound of 2.5 the integer pair holds 2, and 7.125 still ends as 2.50.
        edit->SetMin(static_cast<hvn::int32>(c.min));
        edit->SetMax(static_cast<hvn::int32>(c.max));
        edit->SetFMin(static_cast<float>(c.min));
        edit->SetFMax(static_cast<float>(c.max));
        TypeInto(c.typed);
        // Drops the EditChange that the typing raised. The rewrite that Enter makes, such as 250
        // to 100, raises none of its own, so EditFinish stands alone below.
        log().clear();
        Tap(vk::Enter);
        EXPECT_EQ(edit->GetEditText(), hvn::String(c.shown)) << "mode " << c.mode << " typed " << hvn::String(c.typed).size();
        EXPECT_EQ(log(), (Log{"EditFinish"}));
        EXPECT_FALSE(edit->Modified);
        // Enter again with nothing changed cancels.
        log().clear();
        Tap(vk::Enter);
        EXPECT_EQ(log(), (Log{"EditCancel"}));
        // Moving the focus away makes the next TypeInto focus the field afresh, which selects the
        // old text for replacement.
        form->SetFocus(other);
        Frame();
    }
}

// Cancelling doesn't bring back the starting value of 10. The typed 250 is kept but limited to the
// range, so text and value both end at 100, and EditCancel takes the place of EditFinish.
TEST_F(EditTest, EscapeCancelsAndKeepsTheText) {
    edit->SetIntRange(10, 0, 100, 1);
    TypeInto(U"250");
    log().clear();
    Tap(vk::Escape);
    EXPECT_EQ(log(), (Log{"EditCancel"}));
    EXPECT_EQ(edit->GetEditText(), U"100");
    EXPECT_EQ(edit->GetValue(), 100);
    EXPECT_FALSE(edit->Modified);
}

// No frame runs between the focus change and the checks, so the commit has to happen inside
// SetFocus. Whether it finishes or cancels depends on the text having been changed since the focus
// came.
TEST_F(EditTest, LosingTheFocusCommits) {
    TypeInto(U"abc");
    log().clear();
    form->SetFocus(other);
    EXPECT_EQ(log(), (Log{"EditFinish"}));
    EXPECT_FALSE(edit->Active);
    // Focus and leave again without a change: cancel.
    log().clear();
    form->SetFocus(edit);
    form->SetFocus(other);
    EXPECT_EQ(log(), (Log{"EditCancel"}));
}

TEST_F(EditTest, WheelAndArrowsStepNumbers) {
    // The arguments are the value, the lower and upper bound and the step, so one step up gives 5
    // + 2 = 7.
    edit->SetIntRange(5, 0, 10, 2);
    EXPECT_EQ(edit->GetEditText(), U"5");
    edit->OnWheelUp();
    EXPECT_EQ(edit->GetValue(), 7);
    EXPECT_EQ(edit->GetEditText(), U"7");
    EXPECT_EQ(log(), (Log{"EditChange"}));
    // From 7 these go to 9 and then to 11, which is limited to 10.
    edit->OnWheelUp();
    edit->OnWheelUp();
    EXPECT_EQ(edit->GetValue(), 10);

    Activate(edit);
    Frame();
    // The arrow key goes through a real frame, so the field has to be focused first; the wheel
    // handlers above were called directly and needed no focus.
    Tap(vk::Down);
    EXPECT_EQ(edit->GetValue(), 8);

    // The decimal value is kept apart from the integer one: a step of 0.25 gives 0.25, not 8.25.
    edit->SetMode(2);
    edit->SetFStep(0.25f);
    edit->StepUp();
    EXPECT_EQ(edit->GetEditText(), U"0.25");

    log().clear();
    // Read-only blocks stepping as well as typing, and a blocked step raises no EditChange.
    edit->SetReadOnly(true);
    edit->StepUp();
    EXPECT_EQ(edit->GetEditText(), U"0.25");
    EXPECT_TRUE(log().empty());
    // Read-only still selects and copies but does not type.
    Type(U"x");
    EXPECT_EQ(edit->GetEditText(), U"0.25");
}

// Bounds of 0 and 0 mean no range, so only the integer type limits the step. 2147483000 + 1000
// would overflow and must stop at 2147483647.
TEST_F(EditTest, StepsSaturateAtTheIntegerRange) {
    edit->SetIntRange(2'147'483'000, 0, 0, 1000);
    edit->StepUp();
    EXPECT_EQ(edit->GetValue(), 2'147'483'647);
}

TEST_F(EditTest, ClaimsTheEditingShortcutsOnlyWhileFocused) {
    // Bit 30 stands for Ctrl and bit 31 for Shift, with the key code in the low bits: Ctrl+C, V, X
    // and Z, then Ctrl+Shift+Z. The last check below sends V without Ctrl, which is ordinary
    // typing and isn't claimed.
    const hvn::uint32 claimed[] = {0x40000043, 0x40000056, 0x40000058, 0x4000005A, 0xC000005A};
    for (const hvn::uint32 key : claimed) EXPECT_FALSE(edit->OnKey(key));
    Activate(edit);
    for (const hvn::uint32 key : claimed) EXPECT_TRUE(edit->OnKey(key)) << std::hex << key;
    EXPECT_FALSE(edit->OnKey(0x40000041));  // Ctrl+A is the field's own, not claimed
    EXPECT_FALSE(edit->OnKey(0x56));
}

// The hint is drawn as glyph quads, so the frame with it must record more textured calls than the
// frame without. Comparing two frames avoids relying on an exact count. The form is active but no
// field has the focus.
TEST_F(EditTest, HintShowsWhileEmpty) {
    edit->GetHint() = U"name";
    edit->CaptionText->text = U"name";
    Activate(nullptr);
    renderer().clearRecords();
    Frame();
    const size_t withHint = test::CountKind(renderer().pending(), hvn::DrawKind::TextureRegion);
    edit->SetText(U"");
    edit->GetHint().clear();
    renderer().clearRecords();
    Frame();
    EXPECT_GT(withHint, test::CountKind(renderer().pending(), hvn::DrawKind::TextureRegion));
}

// Builds one labelled edit box of 200 x 40 and records the five events that the box itself offers
// to its users, not those of the controls inside it.
class EditBoxTest : public test::EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        if (HasFatalFailure()) return;
        box = new EDITBOX(form, form);
        box->SetBounds(RECT{10, 10, 200, 40});
        // The pairs hold pointers, so the recorder binds to the box's own event records and not to
        // copies.
        for (auto [record, name] : {std::pair{&box->GlyphClickEvent, "GlyphClick"},
                                    std::pair{&box->GlyphDblClickEvent, "GlyphDblClick"},
                                    std::pair{&box->DotsClickEvent, "DotsClick"},
                                    std::pair{&box->DotsDblClickEvent, "DotsDblClick"},
                                    std::pair{&box->FinishEvent, "Finish"}})
            recorder->Listen(*record, name);
        Activate(nullptr);
    }
    EDITBOX* box = nullptr;
};

// The label and the panel share the box in halves: 20 pixels of height each when stacked, 100 of
// width each when side by side. Each position also sets how the label is aligned and where its
// text sits.
TEST_F(EditBoxTest, LabelPositionsPlaceTheLabel) {
    const struct {
        hvn::int32 position, align, textAlign;
        RECT label, panel;
    } cases[] = {
        {0, 1, 7, {0, 0, 200, 20}, {0, 20, 200, 20}},
        {1, 2, 1, {0, 20, 200, 20}, {0, 0, 200, 20}},
        {2, 3, 5, {0, 0, 100, 40}, {100, 0, 100, 40}},
        {3, 4, 3, {100, 0, 100, 40}, {0, 0, 100, 40}},
    };
    for (const auto& c : cases) {
        box->SetLabelPosition(c.position);
        box->Realign();
        EXPECT_EQ(box->GetLabel()->AlignMode, c.align);
        EXPECT_EQ(box->GetLabel()->TextAlign, c.textAlign);
        // The label keeps its margins of two pixels left and right.
        const RECT l = box->GetLabel()->Rect;
        // Adds the margins back before comparing: at position 0 a label of {2, 0, 196, 20} becomes
        // {0, 0, 200, 20}.
        EXPECT_EQ((RECT{l.x - 2, l.y, l.w + 4, l.h}), c.label) << "position " << c.position;
        EXPECT_EQ(box->Panel->Rect, c.panel) << "position " << c.position;
    }
    // A position outside the table is stored as given, and the label has the align mode of
    // position 3.
    box->SetLabelPosition(9);
    EXPECT_EQ(box->GetLabelPosition(), 9);
    EXPECT_EQ(box->GetLabel()->AlignMode, 4);
}

// The panel is 200 wide and a visible button takes 20, so the edit is 180 wide with either button
// shown; only its left edge moves, from 0 to 20, when the glyph button replaces the dots button.
TEST_F(EditBoxTest, ButtonsShowHideAndReport) {
    box->Realign();
    // The dots button on the right, the edit filling the rest; the glyph button hidden.
    EXPECT_EQ(box->DotsButton->Rect.w, 20);
    EXPECT_EQ(box->GlyphButton->Rect.w, 0);
    EXPECT_EQ(box->GetEdit()->Rect, (RECT{0, 0, 180, 20}));
    box->SetGlyphButtonVisible(true);
    box->SetButtonVisible(false);
    box->Realign();
    EXPECT_EQ(box->GetEdit()->Rect, (RECT{20, 0, 180, 20}));

    // Fires the inner buttons' events directly. The recorder listens to the box only, so each
    // entry in the log proves that the box passed the event on as its own.
    box->GlyphButton->ClickEvent.Fire(box->GlyphButton);
    box->GlyphButton->DblClickEvent.Fire(box->GlyphButton);
    box->DotsButton->ClickEvent.Fire(box->DotsButton);
    box->DotsButton->DblClickEvent.Fire(box->DotsButton);
    EXPECT_EQ(recorder->log, (Log{"GlyphClick", "GlyphDblClick", "DotsClick", "DotsDblClick"}));

    // Showing the box again leaves the hidden dots button hidden.
    box->SetVisible(false, 2);
    box->SetVisible(true, 2);
    EXPECT_TRUE(box->GlyphButton->Visible);
    EXPECT_FALSE(box->DotsButton->Visible);
    EXPECT_TRUE(box->GetEdit()->Visible);
}

// With a label Tag of 1 only the low 24 bits are kept and six digits shown, so 0x12345678 becomes
// 0x345678; with 0 all 32 bits stay, in eight digits. Decimal input is accepted too, and text that
// isn't a number counts as 0. The result also goes into the box's own Tag.
TEST_F(EditBoxTest, HexModeRewritesTheFinishedNumber) {
    const struct {
        hvn::int32 labelTag;
        const char32_t* typed;
        const char32_t* shown;
        hvn::int32 tag;
    } cases[] = {
        {1, U"0x12345678", U"0x345678", 0x345678},
        {0, U"0x12345678", U"0x12345678", 0x12345678},
        {0, U"255", U"0x000000FF", 255},
        {1, U"junk", U"0x000000", 0},
    };
    box->GetHexMode() = true;
    for (const auto& c : cases) {
        box->GetLabel()->Tag = c.labelTag;
        recorder->log.clear();
        form->SetFocus(box->GetEdit());
        Frame();
        Type(c.typed);
        Tap(vk::Enter);
        EXPECT_EQ(box->GetEdit()->GetEditText(), hvn::String(c.shown));
        EXPECT_EQ(box->Tag, c.tag);
        EXPECT_EQ(recorder->log, (Log{"Finish"}));
        // Taking the focus away lets the next round gain it anew, so that its typing replaces the
        // rewritten number.
        form->SetFocus(nullptr);
    }
    // Out of hex mode the text stays and Finish still fires.
    box->GetHexMode() = false;
    // The text still holds the result of the last case, junk turned into 0x000000, and must come
    // through unchanged.
    box->FormatHex();
    EXPECT_EQ(box->GetEdit()->GetEditText(), U"0x000000");
    EXPECT_EQ(recorder->log.back(), "Finish");
}

} // namespace edit_test
