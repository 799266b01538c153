// Editing grid cells in place through the grid's EDIT, with real fonts, typed characters and
// keys on a hand-driven input source.
#include <gtest/gtest.h>

#include <algorithm>

#include "ruk/edit.hpp"
#include "ruk/grid.hpp"
#include "tests/ruk/edit_fixture.hpp"
#include "ruk/virtual_keys.hpp"

namespace grid_edit_test {

using namespace ruk;
using Log = std::vector<std::string>;

class GridEdit : public test::EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // lines below would go on with a fixture that is not fully built.
        if (HasFatalFailure()) return;
        grid = new GRID(form, form->Client);
        grid->SetBounds({10, 10, 300, 200});
        grid->FrameStyle = 0;
        grid->DefaultColWidth = 60;
        grid->SetColCount(4);
        grid->SetRowCount(5);
        Activate(grid);
        // The setters above only store the counts. The cells come into being here, and the tests
        // write to them before anything is painted.
        grid->ApplySize();
        grid->SizeDirty = 0;
        recorder->Listen(grid->EditStartEvent, "EditStart");
        recorder->Listen(grid->CellChangeEvent, "CellChange");
        recorder->Listen(grid->GridCancelEvent, "GridCancel");
    }
    // Sets the selection fields directly, without a key or a press, so the caller must pass a cell
    // that exists in the 4 x 5 grid.
    void Select(hvn::int32 col, hvn::int32 row, hvn::int32 w = 1, hvn::int32 h = 1) {
        grid->CurCol = col;
        grid->CurRow = row;
        grid->SelWidth = w;
        grid->SelHeight = h;
    }
    // Whether the editor is closed and the grid has the focus back.
    void ExpectClosed() {
        EXPECT_FALSE(grid->IsEditing());
        // The editor is kept for the next edit; when closed it has an empty rect instead of being
        // deleted.
        EXPECT_EQ(grid->InplaceEdit->Rect, (RECT{0, 0, 0, 0}));
        EXPECT_FALSE(grid->InplaceEdit->Active);
        // PopupComponent is static and so not tied to one desktop; a closed editor must not stay
        // behind in it.
        EXPECT_EQ(DESKTOP::PopupComponent, nullptr);
        EXPECT_EQ(form->FocusedControl, grid);
    }

    GRID* grid = nullptr;
};

TEST_F(GridEdit, ATypedKeyOpensAnEmptyEditorOverTheCellAndEnterCommitsIt) {
    Select(2, 3);
    grid->Cell(2, 3) = U"old";
    KeyPress(vk::KeyX);
    input.typed = U"x";
    Frame();
    KeyRelease(vk::KeyX);
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_EQ(grid->EditCol, 2);
    EXPECT_EQ(grid->EditRow, 3);
    // Columns 0 and 1 of 60 pixels and rows 0 to 2 of 22 pixels lie before cell (2, 3), so the
    // editor starts at 120, 66 within the client area and is one cell large.
    EXPECT_EQ(grid->InplaceEdit->Rect, (RECT{grid->ClientRect.x + 60 + 60, grid->ClientRect.y + 22 * 3, 60, 22}));
    EXPECT_EQ(DESKTOP::PopupComponent, grid->InplaceEdit);
    EXPECT_EQ(form->FocusedControl, grid->InplaceEdit);
    EXPECT_EQ(grid->InplaceEdit->EditText, U"x");
    EXPECT_EQ(grid->Cell(2, 3), U"old") << "nothing is written before the commit";

    Tap(vk::Enter);
    EXPECT_EQ(grid->Cell(2, 3), U"x");
    ExpectClosed();
    // GridCancel also ends an edit that was committed, after CellChange, so a handler cannot take
    // it to mean that the text was discarded.
    EXPECT_EQ(recorder->log, (Log{"EditStart", "CellChange", "GridCancel"}));
}

TEST_F(GridEdit, EnterOpensTheEditorWithTheCellsTextSelected) {
    Select(1, 2);
    grid->Cell(1, 2) = U"hello";
    Tap(vk::Enter);
    ASSERT_TRUE(grid->IsEditing());
    // Unlike a typed character, Enter loads the cell's text into the editor.
    EXPECT_EQ(grid->InplaceEdit->EditText, U"hello");
    EXPECT_EQ(grid->InplaceEdit->Editor->SelStart, 0);
    EXPECT_EQ(grid->InplaceEdit->Editor->SelLength, 5);
    // Typing replaces the selected text.
    Type(U"bye");
    EXPECT_EQ(grid->InplaceEdit->EditText, U"bye");
    // Escape reaches the desktop first, which closes its popup: the editor loses the focus and
    // commits as on any focus loss.
    Tap(vk::Escape);
    EXPECT_EQ(grid->Cell(1, 2), U"bye");
    ExpectClosed();
    EXPECT_EQ(recorder->log, (Log{"EditStart", "CellChange", "GridCancel"}));
}

TEST_F(GridEdit, EnterOnAnUnchangedTextCancelsWithoutWriting) {
    Select(1, 2, 2, 2);
    grid->Cell(1, 2) = U"hello";
    Tap(vk::Enter);
    ASSERT_TRUE(grid->IsEditing());
    Tap(vk::Enter);
    EXPECT_EQ(grid->Cell(1, 2), U"hello");
    // Cell (2, 3) is inside the 2 x 2 selection and would have received "hello" if the unchanged
    // text had been committed.
    EXPECT_EQ(grid->Cell(2, 3), U"");
    ExpectClosed();
    // Only the first and the last event are fixed here, along with the absence of CellChange.
    ASSERT_FALSE(recorder->log.empty());
    EXPECT_EQ(recorder->log.front(), "EditStart");
    EXPECT_EQ(recorder->log.back(), "GridCancel");
    EXPECT_EQ(std::count(recorder->log.begin(), recorder->log.end(), "CellChange"), 0);
}

TEST_F(GridEdit, ACommittedEditGoesIntoEverySelectedCell) {
    // The selection covers rows 1 to 3; row 4 holds the same text as rows 2 and 3 and shows that
    // the commit stops at the selection's edge.
    Select(1, 1, 1, 3);
    for (hvn::int32 row = 1; row <= 4; ++row) grid->Cell(1, row) = U"same";
    grid->Cell(1, 1) = U"first";
    Tap(vk::Enter);
    Type(U"z");
    Tap(vk::Enter);
    EXPECT_EQ(grid->Cell(1, 1), U"z");
    EXPECT_EQ(grid->Cell(1, 2), U"z");
    EXPECT_EQ(grid->Cell(1, 3), U"z");
    EXPECT_EQ(grid->Cell(1, 4), U"same");
    // One event stands for the whole commit, not one for each of the three cells written.
    EXPECT_EQ(std::count(recorder->log.begin(), recorder->log.end(), "CellChange"), 1);

}

TEST_F(GridEdit, PressingElsewhereOnTheGridCommitsTheEdit) {
    Select(1, 1);
    Tap(vk::Enter);
    Type(U"typed");
    ASSERT_TRUE(grid->IsEditing());
    // Another cell of the grid: the grid takes the focus back from its editor.
    MoveTo({grid->ColLeft(3) + 30, grid->RowTop(4) + 11});
    Press();
    Frame();
    Release();
    Frame();
    // The text belongs in the cell that was being edited, not in cell (3, 4) under the press, so
    // the commit must not follow the new selection.
    EXPECT_EQ(grid->Cell(1, 1), U"typed");
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(DESKTOP::PopupComponent, nullptr);
    EXPECT_EQ(std::count(recorder->log.begin(), recorder->log.end(), "CellChange"), 1);
}

TEST_F(GridEdit, ADoubleClickOnACellOpensTheEditor) {
    // Half of a 60-pixel column and of a 22-pixel row: the middle of the cell.
    const hvn::Point at{grid->ColLeft(2) + 30, grid->RowTop(2) + 11};
    MoveTo(at);
    Frame();
    for (int click = 0; click < 2; ++click) {
        Press();
        Frame();
        Release();
        Frame();
        // Only 50 ms pass between the two presses, close enough for them to count as a double
        // click.
        AdvanceMs(50);
    }
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_EQ(grid->EditCol, 2);
    EXPECT_EQ(grid->EditRow, 2);
}

TEST_F(GridEdit, SomeCellsCannotBeEdited) {
    const struct {
        const char* what;
        hvn::int32 col, row;
        bool readOnly, enabled;
    } cases[] = {
        {"read-only", 1, 1, true, true},      {"disabled", 1, 1, false, false},
        {"header column", 0, 2, false, true}, {"header row", 2, 0, false, true},
        {"past the columns", 4, 1, false, true}, {"past the rows", 1, 5, false, true},
    };
    for (const auto& c : cases) {
        grid->ReadOnly = c.readOnly;
        // The base class version is called on purpose: the grid's own SetEnabled(false) cuts the
        // rows to one, and the later cases need all five.
        grid->COMPONENT::SetEnabled(c.enabled);
        EXPECT_FALSE(grid->StartEdit(c.col, c.row, false)) << c.what;
        EXPECT_FALSE(grid->IsEditing()) << c.what;
    }
    grid->ReadOnly = false;
    grid->COMPONENT::SetEnabled(true);
    // Cell (3, 4) is the last one of the 4 x 5 grid, so together with the refused column 4 and row
    // 5 it pins both limits.
    EXPECT_TRUE(grid->StartEdit(3, 4, false));
    EXPECT_FALSE(grid->StartEdit(1, 1, false)) << "already editing";
    // The refused calls must not fire EditStart; the single entry comes from the one that
    // succeeded.
    EXPECT_TRUE(recorder->log == Log{"EditStart"});
}

} // namespace grid_edit_test
