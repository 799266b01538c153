/*
 * Exercises a grid without comparing pixels: applying its size, moving and dragging the selection,
 * scrolling, the wheel, shortcuts and the selection's text. MakeGrid builds a focused grid in an
 * active form, with a recorder on its events; the tests then feed it input frame by frame on a
 * clock they advance themselves, or call its methods directly. Row 0 and column 0 are headers by
 * default, so the scrollable cells start at (1, 1). New counts and widths take hold only when
 * ApplySize runs, directly or through the first paint.
 */
#include <gtest/gtest.h>

#include "ruk/grid.hpp"
#include "ruk/scroll.hpp"
#include "tests/ruk/event_recorder.hpp"
#include "tests/ruk/toolkit_fixture.hpp"
#include "ruk/virtual_keys.hpp"

namespace grid_test {

using namespace ruk;
using ruk::test::EventRecorder;
using ruk::test::ToolkitTest;
using Log = std::vector<std::string>;

class Grid : public ToolkitTest {
protected:
    // A focused grid of `cols` x `rows` cells of 40 x 20 pixels in an active form, `w` x `h`
    // pixels, its size applied.
    GRID* MakeGrid(hvn::int32 cols, hvn::int32 rows, hvn::int32 w = 300, hvn::int32 h = 200) {
        // Another call adds a further form and points `form` and `recorder` at the new objects, so
        // a test that calls this in a loop works on the latest grid.
        form = AddTopForm({50, 50, 500, 400});
        desktop->ActivateForm(form, false);
        auto* grid = new GRID(form, form->Client);
        grid->SetBounds({10, 10, w, h});
        grid->FrameStyle = 0;
        grid->BevelStyle = 1;
        grid->DefaultColWidth = 40;
        grid->DefaultRowHeight = 20;
        grid->SetColCount(cols);
        grid->SetRowCount(rows);
        form->Realign();
        // The grid needs its bounds before this call, because whether the scroll bars appear
        // depends on how the cells fit into them.
        grid->ApplySize();
        grid->SizeDirty = 0;
        form->SetFocus(grid);
        // The recorder is bound last, so nothing the setup fires gets into the log.
        recorder = new EventRecorder(form);
        recorder->Listen(grid->SelectEvent, "Select");
        recorder->Listen(grid->EditStartEvent, "EditStart");
        recorder->Listen(grid->CellChangeEvent, "CellChange");
        recorder->Listen(grid->GridCancelEvent, "GridCancel");
        return grid;
    }
    // Writes the fields directly, with no clamping. Tests rely on that to set selections outside
    // the grid or with no cells at all.
    void Select(GRID* grid, hvn::int32 col, hvn::int32 row, hvn::int32 w = 1, hvn::int32 h = 1) {
        grid->CurCol = col;
        grid->CurRow = row;
        grid->SelWidth = w;
        grid->SelHeight = h;
    }
    // Control is held only for this one tap; left in the set, it would turn later keys into
    // shortcuts.
    void ControlTap(hvn::uint8 code) {
        input.keysHeld.insert(vk::Control);
        Tap(code);
        input.keysHeld.erase(vk::Control);
    }
    // The middle of a shown cell, absolute.
    static hvn::Point CellCentre(const GRID* grid, hvn::int32 col, hvn::int32 row) {
        // The cell must exist in ColWidths and RowHeights, as the indexes are not checked. For the
        // 40 x 20 cells of MakeGrid the centre is 20 right of and 10 below the corner.
        return {grid->ColLeft(col) + grid->ColWidths[static_cast<size_t>(col)] / 2,
                grid->RowTop(row) + grid->RowHeights[static_cast<size_t>(row)] / 2};
    }
    void PressAt(hvn::Point p) {
        // A second of pause keeps this press from pairing with an earlier one as a double click,
        // which would open the editor.
        AdvanceMs(1000);
        MoveTo(p);
        // The pointer gets a frame of its own before the button goes down, so that the press finds
        // it already over its target.
        Frame();
        Press();
        Frame();
    }

    FORM* form = nullptr;
    EventRecorder* recorder = nullptr;
};

TEST_F(Grid, NewGridShowsOneEditableCellAfterItsFirstPaint) {
    form = AddTopForm({50, 50, 500, 400});
    auto* grid = new GRID(form, form->Client);
    grid->SetBounds({10, 10, 200, 100});
    form->Realign();
    EXPECT_TRUE(grid->Cells.empty());
    // The first paint applies the pending size, so a caller that never calls ApplySize still gets
    // its cells: one header and one ordinary row and column.
    desktop->PaintPass();
    ASSERT_EQ(grid->Cells.size(), 2u);
    EXPECT_EQ(grid->Cells[1].size(), 2u);
    EXPECT_EQ(grid->ColWidths, (std::vector<hvn::int32>{30, 30}));
    EXPECT_EQ(grid->RowHeights, (std::vector<hvn::int32>{22, 22}));
    EXPECT_EQ(grid->SizeDirty & 1, 0);
    const GRID::RANGE range = grid->VisibleRange(false);
    EXPECT_EQ(range.LeftCol, 1);
    EXPECT_EQ(range.TopRow, 1);
    EXPECT_EQ(range.Cols, 1);
    EXPECT_EQ(range.Rows, 1);
    EXPECT_FALSE(grid->HScroll->Visible);
    EXPECT_FALSE(grid->VScroll->Visible);
}

TEST_F(Grid, SettersOnlyStoreUntilTheSizeIsApplied) {
    GRID* grid = MakeGrid(3, 4);
    grid->SetColCount(6);
    grid->SetRowCount(2);
    EXPECT_EQ(grid->ColWidths.size(), 3u);
    EXPECT_EQ(grid->Cells.size(), 4u);
    // The cells are still 3 x 4 here although the counts already say 6 x 2, so row 3 exists until
    // ApplySize drops it.
    grid->Cell(2, 1) = U"kept";
    grid->Cell(1, 3) = U"dropped";
    grid->SetColWidth(0, 55);
    grid->ApplySize();
    ASSERT_EQ(grid->Cells.size(), 2u);
    for (const auto& row : grid->Cells) EXPECT_EQ(row.size(), 6u);
    EXPECT_EQ(grid->Cell(2, 1), U"kept");
    // The width set before ApplySize survives it, and the added columns get the default of 40.
    EXPECT_EQ(grid->ColWidths, (std::vector<hvn::int32>{55, 40, 40, 40, 40, 40}));
    // Painting with counts set but not applied reads only the cells that exist.
    grid->SetRowCount(50);
    grid->SetColCount(50);
    // Clearing the mark keeps the paint from applying the new size, so the counts of 50 stand
    // against 2 rows of 6 cells. Painting must therefore take its limits from the stored cells and
    // not from the counts.
    grid->SizeDirty = 0;
    desktop->PaintPass();
}

TEST_F(Grid, KeysMoveTheCurrentCellWithinTheScrollableCells) {
    struct Case {
        hvn::int32 col, row;
        hvn::uint8 key;
        hvn::int32 toCol, toRow;
    };
    const Case cases[] = {
        {1, 2, vk::PageDown, 1, 12}, {1, 25, vk::PageDown, 1, 29}, {1, 29, vk::PageDown, 1, 29},
        {1, 12, vk::PageUp, 1, 2},   {1, 5, vk::PageUp, 1, 1},     {1, 1, vk::Up, 1, 1},
        {1, 29, vk::Down, 1, 29},    {2, 3, vk::Down, 2, 4},       {1, 3, vk::Left, 1, 3},
        {2, 3, vk::Left, 1, 3},      {4, 3, vk::Right, 4, 3},      {3, 3, vk::Right, 4, 3},
    };
    // A page is ten rows: 2 goes to 12, while 25 would go to 35 and stops at the last row, 29.
    // Upwards, 5 stops at 1, since the header row cannot be reached by keys.
    GRID* grid = MakeGrid(5, 30);
    for (const Case& c : cases) {
        Select(grid, c.col, c.row, 2, 3);
        recorder->log.clear();
        Tap(c.key);
        EXPECT_EQ(grid->CurCol, c.toCol) << c.col << "," << c.row << " key " << int(c.key);
        EXPECT_EQ(grid->CurRow, c.toRow) << c.col << "," << c.row << " key " << int(c.key);
        EXPECT_EQ(grid->SelWidth, 1);
        EXPECT_EQ(grid->SelHeight, 1);
        // Select fires once for each key, even where the current cell was at the edge and did not
        // move.
        EXPECT_EQ(recorder->log, Log{"Select"});
    }
}

TEST_F(Grid, TheFirstMoveAfterAnEmptySelectionLandsOnTheFirstScrollableCell) {
    GRID* grid = MakeGrid(5, 30);
    grid->FixedCols = 2;
    grid->FixedRows = 3;
    Select(grid, 0, 0, 0, 0);
    // The result is false although the current cell changed: the move only enters the scrollable
    // area at (FixedCols, FixedRows) and takes no step down. The next call makes the first real
    // step.
    EXPECT_FALSE(grid->Move(GRID::MoveDown));
    EXPECT_EQ(grid->CurCol, 2);
    EXPECT_EQ(grid->CurRow, 3);
    EXPECT_TRUE(grid->Move(GRID::MoveDown));
    EXPECT_EQ(grid->CurRow, 4);
}

TEST_F(Grid, AHeldKeyMovesAtOnceThenAfter120MsThenEvery35Ms) {
    GRID* grid = MakeGrid(3, 30);
    Select(grid, 1, 1);
    KeyPress(vk::Down);
    EXPECT_EQ(grid->CurRow, 2);
    // Counted from the key press, the checks fall at 100, 120, 121, 156, 157 and 193 ms. Each
    // limit must be exceeded, not just reached: nothing moves at exactly 120 ms, nor at 156, which
    // is 35 after the move at 121.
    const struct {
        hvn::int64 ms;
        hvn::int32 row;
    } steps[] = {{100, 2}, {20, 2}, {1, 3}, {35, 3}, {1, 4}, {36, 5}};
    for (const auto& step : steps) {
        AdvanceMs(step.ms);
        Frame();
        EXPECT_EQ(grid->CurRow, step.row) << "after " << step.ms << " ms more";
    }
}

TEST_F(Grid, MovingPastTheViewScrollsAndTheBarsFollow) {
    // 200 x 100: the bars take 18 pixels, leaving 182 x 82: three whole rows of 20 below the
    // header row, three whole columns of 40 beside the header column.
    GRID* grid = MakeGrid(10, 30, 200, 100);
    ASSERT_TRUE(grid->VScroll->Visible);
    ASSERT_TRUE(grid->HScroll->Visible);
    EXPECT_EQ(grid->ClientRect.w, 182);
    EXPECT_EQ(grid->ClientRect.h, 82);
    EXPECT_EQ(grid->VScroll->Min, 1);
    // The bar counts rows, not pixels, and runs from the first scrollable row to the last.
    EXPECT_EQ(grid->VScroll->Max, 29);
    Select(grid, 1, 1);
    for (int i = 0; i < 4; ++i) grid->Move(GRID::MoveDown);
    EXPECT_EQ(grid->CurRow, 5);
    // The view scrolls no further than it must: with three whole rows in sight, row 5 becomes the
    // lowest one and 5 - 3 + 1 = 3 the top one.
    EXPECT_EQ(grid->TopRow, 3);
    EXPECT_EQ(grid->VScroll->Position, 3);
    grid->Move(GRID::MovePageDown);
    // The page step stays ten rows even though only three fit: the current row goes from 5 to 15,
    // and the top row to 13.
    EXPECT_EQ(grid->TopRow, 13);
    for (int i = 0; i < 4; ++i) grid->Move(GRID::MoveRight);
    EXPECT_EQ(grid->LeftCol, 3);
    EXPECT_EQ(grid->HScroll->Position, 3);
    grid->Move(GRID::MovePageUp);
    grid->Move(GRID::MovePageUp);
    EXPECT_EQ(grid->TopRow, 1);

    // The user's bar moves scroll the grid.
    grid->VScroll->Position = 7;
    // Setting Position does not tell the grid anything, so the test fires the event that reports a
    // change of the bar.
    grid->VScroll->ChangeEvent.Fire(grid->VScroll);
    EXPECT_EQ(grid->TopRow, 7);
}

TEST_F(Grid, BarsShowExactlyWhenTheCellsDoNotFit) {
    struct Case {
        hvn::int32 cols, rows;
        bool hAllowed, vAllowed;
        bool hShown, vShown;
    };
    const Case cases[] = {
        {5, 5, true, true, false, false},   // 200 x 100 in 300 x 200
        {8, 5, true, true, true, false},    // 320 wide
        {5, 10, true, true, false, true},   // 200 high
        {8, 10, true, true, true, true},
        {8, 10, false, true, false, true},
        {8, 10, true, false, true, false},
    };
    for (const Case& c : cases) {
        GRID* grid = MakeGrid(c.cols, c.rows);
        grid->HScrollAllowed = c.hAllowed;
        grid->VScrollAllowed = c.vAllowed;
        // The two flags are plain fields that take effect when the size is applied again.
        grid->ApplySize();
        EXPECT_EQ(grid->HScroll->Visible, c.hShown) << c.cols << " x " << c.rows;
        EXPECT_EQ(grid->HScroll->Enabled, c.hShown) << c.cols << " x " << c.rows;
        EXPECT_EQ(grid->VScroll->Visible, c.vShown) << c.cols << " x " << c.rows;
        // Each bar that is shown takes 18 pixels from the other direction: 200 - 18 = 182 in
        // height, 300 - 18 = 282 in width. Ten rows of 20 fill the height of 200 exactly, and that
        // already brings up the vertical bar.
        EXPECT_EQ(grid->ClientRect.h, c.hShown ? 182 : 200);
        EXPECT_EQ(grid->ClientRect.w, c.vShown ? 282 : 300);
    }
}

TEST_F(Grid, ResizingAGridWithBarsScrollsBackToTheFirstScrollableCell) {
    GRID* grid = MakeGrid(10, 30, 200, 100);
    Select(grid, 6, 20);
    grid->EnsureVisible(6, 20);
    ASSERT_GT(grid->TopRow, 1);
    ASSERT_GT(grid->LeftCol, 1);
    grid->SetBounds({10, 10, 220, 120});
    // The 400 x 600 pixels of cells still do not fit into 220 x 120, so it is the resize itself
    // that resets the scroll position, not a lack of anything to scroll.
    form->Realign();
    EXPECT_EQ(grid->TopRow, 1);
    EXPECT_EQ(grid->LeftCol, 1);
}

TEST_F(Grid, APressSelectsACellAndADragARectangleFromIt) {
    GRID* grid = MakeGrid(5, 8);
    PressAt(CellCentre(grid, 2, 3));
    EXPECT_EQ(grid->HitKind, GRID::HitCell);
    EXPECT_EQ(grid->CurCol, 2);
    EXPECT_EQ(grid->CurRow, 3);
    EXPECT_TRUE(grid->Dragging);
    MoveTo(CellCentre(grid, 1, 5));
    Frame();
    // CurCol and CurRow are the selection's upper left corner, not the cell pressed. Dragging left
    // from column 2 to 1 moves CurCol to 1 with a width of 2, while rows 3 to 5 keep CurRow at 3.
    EXPECT_EQ(grid->CurCol, 1);
    EXPECT_EQ(grid->SelWidth, 2);
    EXPECT_EQ(grid->CurRow, 3);
    EXPECT_EQ(grid->SelHeight, 3);
    // Over the fixed column the drag stops at the first scrollable one.
    MoveTo({grid->ColLeft(0) + 5, CellCentre(grid, 1, 2).y});
    Frame();
    EXPECT_EQ(grid->CurCol, 1);
    EXPECT_EQ(grid->SelWidth, 2);
    // Now the pointer is above the pressed row, so the rectangle turns over and spans rows 2 to 3.
    EXPECT_EQ(grid->CurRow, 2);
    EXPECT_EQ(grid->SelHeight, 2);
    Release();
    Frame();
    EXPECT_FALSE(grid->Dragging);
    // The whole drag adds no further Select to the one fired by the press.
    EXPECT_EQ(recorder->log, Log{"Select"});
}

TEST_F(Grid, PressingRightOfTheLastColumnSelectsPastItUntilClamped) {
    GRID* grid = MakeGrid(3, 4);
    PressAt({grid->ColLeft(2) + 60, CellCentre(grid, 1, 2).y});
    Release();
    Frame();
    EXPECT_EQ(recorder->log, Log{"Select"});
    // The press was 20 pixels past the right edge of column 2. Until ClampSelection runs, CurCol
    // equals the column count and is not a valid index.
    EXPECT_EQ(grid->CurCol, 3);
    grid->ClampSelection();
    EXPECT_EQ(grid->CurCol, 2);
    EXPECT_EQ(grid->CurRow, 2);
    EXPECT_EQ(grid->SelWidth, 1);
}

TEST_F(Grid, HeaderPressesSelectOnlyWhenAllowed) {
    struct Case {
        bool headerSelect;
        hvn::int32 col, row;
        hvn::int32 kind, curCol, curRow, selWidth;
    };
    // -1: the press left HitKind as it was.
    const Case cases[] = {
        {false, 0, 2, -1, 0, 0, 0},
        {true, 0, 2, GRID::HitFixedColumn, 0, 2, 1},
        {true, 2, 0, GRID::HitFixedRow, 2, 0, 1},
        {true, 0, 0, GRID::HitCorner, 0, 0, 1},
    };
    // All cases share this grid, and their order matters: the first expects the untouched
    // selection of a new grid, with a width of 0.
    GRID* grid = MakeGrid(4, 4);
    for (const Case& c : cases) {
        grid->HeaderSelect = c.headerSelect;
        grid->HitKind = -1;
        PressAt(CellCentre(grid, c.col, c.row));
        EXPECT_EQ(grid->HitKind, c.kind);
        EXPECT_EQ(grid->CurCol, c.curCol);
        EXPECT_EQ(grid->CurRow, c.curRow);
        EXPECT_EQ(grid->SelWidth, c.selWidth);
        // A header press may select, but it starts no drag.
        EXPECT_FALSE(grid->Dragging);
        Release();
        Frame();
    }
}

TEST_F(Grid, ADragPastTheEdgeScrollsOnceTheDelayHasPassed) {
    GRID* grid = MakeGrid(10, 30, 200, 100);
    PressAt(CellCentre(grid, 1, 2));
    const hvn::Point o = grid->AbsoluteOrigin();
    // The point is 10 pixels below the client area, and its 50 pixels from the left lie within
    // column 1.
    MoveTo({o.x + 50, o.y + grid->ClientRect.y + grid->ClientRect.h + 10});
    Frame();
    EXPECT_EQ(grid->TopRow, 1) << "within the delay";
    for (int i = 1; i <= 3; ++i) {
        // One millisecond more than the 35 ms between steps, so each frame scrolls by exactly one
        // row.
        AdvanceMs(36);
        Frame();
        EXPECT_EQ(grid->TopRow, 1 + i);
        EXPECT_EQ(grid->VScroll->Position, 1 + i);
    }
    EXPECT_EQ(grid->CurRow, 2);
    // The selection keeps its first row and grows downwards along with the scrolling.
    EXPECT_GT(grid->SelHeight, 3);
    grid->VScrollAllowed = false;
    AdvanceMs(36);
    Frame();
    // Without permission for the vertical bar the drag no longer scrolls, so the view stays at the
    // row reached before.
    EXPECT_EQ(grid->TopRow, 4);
}

TEST_F(Grid, TheWheelMovesOneCell) {
    GRID* grid = MakeGrid(5, 8);
    Select(grid, 2, 2);
    MoveTo(CellCentre(grid, 2, 2));
    const struct {
        double wheel, wheelH;
        hvn::int32 col, row;
    } steps[] = {{1, 0, 2, 3}, {-1, 0, 2, 2}, {0, 1, 3, 2}, {0, -1, 2, 2}};
    for (const auto& step : steps) {
        // Both wheel values are set in every step, so nothing left from the previous one can add a
        // second move.
        input.wheel = step.wheel;
        input.wheelH = step.wheelH;
        Frame();
        EXPECT_EQ(grid->CurCol, step.col);
        EXPECT_EQ(grid->CurRow, step.row);
    }
    // The grid's own SetEnabled would cut away the rows, and the current row could then change for
    // a reason other than the wheel.
    grid->COMPONENT::SetEnabled(false);
    input.wheel = 1;
    Frame();
    EXPECT_EQ(grid->CurRow, 2);
}

TEST_F(Grid, ControlShortcutsNeedAPasteReceiverExceptSelectAll) {
    GRID* grid = MakeGrid(4, 5);
    grid->Cell(1, 1) = U"a";
    Select(grid, 1, 1);
    // No receiver: neither copy nor paste reaches the clipboard.
    input.clipboard = U"x,y,\n";
    ControlTap(vk::KeyC);
    ControlTap(vk::KeyV);
    EXPECT_EQ(input.clipboard, U"x,y,\n");
    EXPECT_EQ(grid->Cell(1, 1), U"a");
    EXPECT_EQ(grid->Cell(2, 1), U"");
    ControlTap(vk::KeyA);
    EXPECT_EQ(grid->CurCol, 1);
    EXPECT_EQ(grid->CurRow, 1);
    // Select all takes the full counts, headers included, but starts at (1, 1), so it reaches one
    // past the last column and row. ClampSelection cuts it to 3 x 4.
    EXPECT_EQ(grid->SelWidth, 4);
    EXPECT_EQ(grid->SelHeight, 5);
    grid->ClampSelection();
    EXPECT_EQ(grid->SelWidth, 3);
    EXPECT_EQ(grid->SelHeight, 4);
}

TEST_F(Grid, TheSelectionTextHasACommaAfterEveryCellAndALineFeedAfterEveryRow) {
    GRID* grid = MakeGrid(4, 4);
    grid->Cell(1, 1) = U"a";
    grid->Cell(2, 1) = U"b";
    grid->Cell(1, 2) = U"c";
    grid->Cell(2, 2) = U"d";
    Select(grid, 1, 1, 2, 2);
    EXPECT_EQ(grid->SelectionText(), U"a,b,\nc,d,\n");
    // A selection past the edge is cut first.
    Select(grid, 2, 2, 5, 1);
    // Five columns from column 2 are cut to columns 2 and 3; the empty cell in column 3 still adds
    // its comma.
    EXPECT_EQ(grid->SelectionText(), U"d,,\n");
}

TEST_F(Grid, ADisabledGridKeepsOnlyItsFirstRow) {
    GRID* grid = MakeGrid(4, 6);
    grid->Cell(1, 0) = U"header";
    grid->SetEnabled(false);
    EXPECT_EQ(grid->RowCount, 1);
    // The cells are gone at once, with no ApplySize from the caller, unlike after SetRowCount. The
    // texts below the first row go with them.
    ASSERT_EQ(grid->Cells.size(), 1u);
    EXPECT_EQ(grid->Cell(1, 0), U"header");
    EXPECT_FALSE(grid->VScroll->Enabled);
    Select(grid, 1, 0);
    Tap(vk::Down);
    EXPECT_EQ(grid->CurRow, 0);
}

TEST_F(Grid, ClampSelectionAndSelectColumnStayInsideTheGrid) {
    GRID* grid = MakeGrid(4, 6);
    const struct {
        hvn::int32 col, row, w, h;
        hvn::int32 toCol, toRow, toW, toH;
    } cases[] = {
        {-3, -1, 2, 2, 0, 0, 2, 2},
        {9, 9, 1, 1, 3, 5, 1, 1},
        {2, 4, 5, 5, 2, 4, 2, 2},
    };
    for (const auto& c : cases) {
        Select(grid, c.col, c.row, c.w, c.h);
        // The corner is brought inside first and the size is cut to what remains: from (2, 4) in a
        // 4 x 6 grid, 5 x 5 becomes 2 x 2. A negative corner moves to 0 and keeps its size.
        grid->ClampSelection();
        EXPECT_EQ(grid->CurCol, c.toCol);
        EXPECT_EQ(grid->CurRow, c.toRow);
        EXPECT_EQ(grid->SelWidth, c.toW);
        EXPECT_EQ(grid->SelHeight, c.toH);
    }
    grid->SelectColumn(7);
    EXPECT_EQ(grid->CurCol, 3);
    EXPECT_EQ(grid->CurRow, 1);
    grid->SetRowCount(1);
    grid->ApplySize();
    grid->SelectColumn(-2);
    EXPECT_EQ(grid->CurCol, 0);
    // With a single row there is no row 1 to start from, so the column's selection falls back to
    // row 0.
    EXPECT_EQ(grid->CurRow, 0);
}

} // namespace grid_test

namespace grid_test {

TEST_F(Grid, DeletingAGridLeavesNothingBehind) {
    FORM* f = AddTopForm({50, 50, 500, 400});
    const hvn::int64 before = OBJECT::LiveCount();
    auto* grid = new GRID(f, f->Client);
    grid->SetBounds({0, 0, 100, 100});
    grid->ApplySize();
    // The grid itself accounts for one object, so a count above before + 1 shows that it created
    // others, which its deletion has to free as well.
    EXPECT_GT(OBJECT::LiveCount(), before + 1);
    delete grid;
    EXPECT_EQ(OBJECT::LiveCount(), before);
}

} // namespace grid_test
