// The common form: its update counter, the undo and redo key hook, and the events of its frame.
#include <gtest/gtest.h>

#include "ruk/button.hpp"
#include "ruk/edit.hpp"
#include "ruk/editbox.hpp"
#include "ruk/memo.hpp"
#include "ruk/event.hpp"
#include "shell/zt_common_form.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace zt_common_form_test {

using ruk::test::ToolkitTest;

// Stands in for the form's hooks: undo and redo are counted, and the last name and memo handed
// over are kept. Both store methods ignore their object pointer, so a test may use the address of
// anything as the edit target.
class CountingForm final : public ruk::UCOMMON {
public:
    using UCOMMON::UCOMMON;
    void OnUndo() override { ++undos; }
    void OnRedo() override { ++redos; }
    void* GetEditTarget() override { return target; }
    void StoreName(void*, const std::string& sjis) override { name = sjis; }
    void StoreMemo(void*, const std::string& sjis) override { memo = sjis; }
    int undos = 0, redos = 0;
    // Null until a test sets it, so a form straight from Make has no edit target.
    void* target = nullptr;
    std::string name, memo;
};

class CommonForm : public ToolkitTest {
protected:
    // No test deletes the returned form; it is handed the fixture's desktop for both arguments.
    CountingForm* Make() { return new CountingForm(desktop.get(), desktop.get()); }
};

TEST_F(CommonForm, FreshFormIsNeitherModifiedNorUpdating) {
    CountingForm* form = Make();
    EXPECT_EQ(form->Name, U"UCOMMON");
    EXPECT_FALSE(form->IsModified());
    EXPECT_FALSE(form->IsUpdating());
    EXPECT_EQ(form->GetAttachment(), nullptr);
    EXPECT_EQ(form->MinimizeButton, nullptr);
    EXPECT_EQ(form->CloseButton, nullptr);
    EXPECT_EQ(form->SaveButton->Id, ruk::UCOMMON::SaveId);
    EXPECT_EQ(form->MemoButton->ZOrder, form->GlyphButton->ZOrder - 1);
    EXPECT_EQ(form->SaveButton->ClickEvent.Id, ruk::EventId("CommonClick"));
}

TEST_F(CommonForm, NestedUpdatesNeedAsManyEnds) {
    CountingForm* form = Make();
    form->BeginUpdate();
    form->BeginUpdate();
    form->EndUpdate();
    // Two begins less one end leaves one update open, which a plain flag would have lost.
    EXPECT_TRUE(form->IsUpdating());
    form->EndUpdate();
    EXPECT_FALSE(form->IsUpdating());
}

TEST_F(CommonForm, UndoAndRedoKeysUnlessATextControlHasTheFocus) {
    struct Case {
        hvn::uint32 key;
        const char32_t* focusName; // null: no focused control
        // Kept apart from the counts because a key can be consumed with neither hook run: Ctrl+Z
        // over an EDIT gives true, 0, 0, while over a BUTTON it gives true, 1, 0.
        bool consumed;
        int undos, redos;
    };
    const Case cases[] = {
        {ruk::UCOMMON::CtrlZ, nullptr, true, 1, 0},
        {ruk::UCOMMON::CtrlShiftZ, nullptr, true, 0, 1},
        {ruk::UCOMMON::CtrlZ, U"EDIT", true, 0, 0},
        {ruk::UCOMMON::CtrlShiftZ, U"MEMO", true, 0, 0},
        {ruk::UCOMMON::CtrlZ, U"BUTTON", true, 1, 0},
        {0x0000005A, nullptr, false, 0, 0},  // Z alone
        {0x8000005A, nullptr, false, 0, 0},  // Shift+Z
    };
    for (const Case& c : cases) {
        // A new form for each case starts both counts at zero, so the expected numbers don't add
        // up over the table.
        CountingForm* form = Make();
        ruk::COMPONENT focus(form, nullptr);
        if (c.focusName != nullptr) {
            // The focus is a bare COMPONENT given only a name, so these cases hold only if the key
            // hook knows a text control by its Name, not by its C++ type.
            focus.Name = c.focusName;
            form->FocusedControl = &focus;
        }
        EXPECT_EQ(form->OnKey(c.key), c.consumed) << std::hex << c.key;
        EXPECT_EQ(form->undos, c.undos) << std::hex << c.key;
        EXPECT_EQ(form->redos, c.redos) << std::hex << c.key;
        // The focus component is a local that dies at the end of this pass while the form lives
        // on, so the form must let go of it first.
        form->FocusedControl = nullptr;
    }
}

TEST_F(CommonForm, NameAndMemoEventsReachOnlyAnEditTarget) {
    CountingForm* form = Make();
    form->NameBox->GetEdit()->SetText(U"ABC");
    form->Memo->SetMemoText(U"memo");
    form->Memo->EditChangeEvent.Fire(form->Memo);
    EXPECT_FALSE(form->IsModified()); // no edit target: the memo changes nothing
    // Fired after the memo check because it marks the form modified even without an edit target;
    // only the storing of the name is skipped.
    form->NameBox->GetEdit()->EditFinishEvent.Fire(form->NameBox->GetEdit());
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(form->name, "");

    int object = 0;
    CountingForm* editor = Make();
    editor->target = &object;
    editor->NameBox->GetEdit()->SetText(U"ABC");
    editor->Memo->SetMemoText(U"memo");
    editor->NameBox->GetEdit()->EditFinishEvent.Fire(editor->NameBox->GetEdit());
    editor->Memo->EditChangeEvent.Fire(editor->Memo);
    // ASCII letters have the same bytes in Shift-JIS, so the stored text can be compared with a
    // plain literal.
    EXPECT_EQ(editor->name, "ABC");
    EXPECT_EQ(editor->memo, "memo");
}

TEST_F(CommonForm, InformationBoxesAreLabelledEditBoxes) {
    CountingForm* form = Make();
    EXPECT_TRUE(form->GuidBox->GetEdit()->GetReadOnly());
    EXPECT_FALSE(form->NameBox->GetEdit()->GetReadOnly());
    for (ruk::EDITBOX* box : {form->GuidBox, form->NameBox}) {
        EXPECT_EQ(box->GetLabelPosition(), 2);
        EXPECT_FALSE(box->GetDotsButtonVisible());
        EXPECT_FALSE(box->GetGlyphButtonVisible());
    }
    EXPECT_EQ(form->Memo->Name, U"MEMO");
    EXPECT_FALSE(form->Memo->Shown);
}

TEST_F(CommonForm, FrameIsDetachedOnceTheClientPaneIsDeleted) {
    CountingForm* form = Make();
    // Kept in a local so that the toolbar can still be examined once its parent is gone.
    ruk::COMPONENT* toolbar = form->Toolbar;
    ASSERT_EQ(toolbar->Parent, form->Client);
    delete form->Client;
    // The delete leaves this member pointing at freed memory, and the form outlives the pane.
    form->Client = nullptr;
    EXPECT_EQ(toolbar->Parent, nullptr);
    EXPECT_EQ(toolbar->Owner, form); // still freed with the form
}

} // namespace zt_common_form_test
