#pragma once
// ruk::GRID: a table of text cells. The first FixedCols columns and FixedRows rows are headers
// that never scroll; the others are shown from LeftCol and TopRow on. It keeps a rectangular
// selection, scrolls by its bars, the wheel, the keys and a drag past its edges, copies and
// pastes comma-separated text, and edits a cell in place through an EDIT opened as the
// desktop's popup.
#include <vector>

#include "ruk/component.hpp"

namespace ruk {

class EDIT;
class SCROLL;

class GRID : public COMPONENT {
public:
    // What a press hit, kept in HitKind.
    static constexpr hvn::int32 HitCell = 0;
    static constexpr hvn::int32 HitFixedColumn = 1;
    static constexpr hvn::int32 HitFixedRow = 2;
    static constexpr hvn::int32 HitCorner = 3;

    // The one-cell moves of Move.
    static constexpr hvn::int32 MoveUp = 1;
    static constexpr hvn::int32 MoveDown = 2;
    static constexpr hvn::int32 MoveLeft = 3;
    static constexpr hvn::int32 MoveRight = 4;
    static constexpr hvn::int32 MovePageUp = 5;
    static constexpr hvn::int32 MovePageDown = 6;

    struct RANGE {
        hvn::int32 LeftCol = 0;
        hvn::int32 TopRow = 0;
        hvn::int32 Cols = 0;
        hvn::int32 Rows = 0;
    };

    GRID(COMPONENT* owner, COMPONENT* parent);
    ~GRID() override;

    void OnEvent(EVENT& event, COMPONENT* sender) override;
    void Paint() override;
    void OnKillFocus() override;
    void OnMouseDown() override;
    void OnMouseMove() override;
    void OnMouseUp() override;
    void OnDblClick() override;
    void OnWheelDown() override;
    void OnWheelUp() override;
    void OnWheelLeft() override;
    void OnWheelRight() override;
    void OnKeyDown() override;
    void OnKeyHold() override;
    void OnResize() override;
    void SetEnabled(const bool& value) override;

    // Setting a count only stores it; ApplySize applies it.
    RUK_PROPERTY(hvn::int32, DefaultColWidth)
    RUK_PROPERTY(hvn::int32, DefaultRowHeight)
    RUK_PROPERTY(hvn::int32, ColCount)
    RUK_PROPERTY(hvn::int32, RowCount)
    RUK_PROPERTY(hvn::int32, FixedCols)
    RUK_PROPERTY(hvn::int32, FixedRows)
    RUK_PROPERTY(hvn::int32, AutoScrollDelay)
    RUK_PROPERTY(bool, SpareFlag)
    RUK_PROPERTY(bool, HeaderSelect)
    RUK_PROPERTY(bool, HScrollAllowed)
    RUK_PROPERTY(bool, VScrollAllowed)
    RUK_PROPERTY(bool, ReadOnly)
    RUK_PROPERTY(COLOR, LineColor)

    // Resizes the cells, widths and heights to the counts, fills zero sizes with the defaults,
    // scrolls to the first scrollable cell and updates the bars.
    void ApplySize();
    // Shows each bar when the cells do not fit and its direction may scroll, else hides it.
    void UpdateScrollBars();
    // Brings the current cell into the grid and cuts the selection at its edges.
    void ClampSelection();
    void SelectColumn(hvn::int32 col);
    // A one-cell (or ten-row) move of the current cell; true when the cell moved.
    bool Move(hvn::int32 kind);
    // Scrolls so that the cell is wholly in view.
    void EnsureVisible(hvn::int32 col, hvn::int32 row);
    // The scrollable cells in view; with `partial` the cut ones at the right and bottom count.
    RANGE VisibleRange(bool partial) const;
    void DrawCell(hvn::int32 col, hvn::int32 row);
    // Opens the in-place editor over the cell; with `typing` it starts empty so that the key
    // that started it becomes its text. False when the cell cannot be edited now.
    bool StartEdit(hvn::int32 col, hvn::int32 row, bool typing);
    // Closes the editor; with `commit` its text goes into the edited cell and, when more cells
    // are selected, into every selected cell.
    void EndEdit(bool commit);
    // Writes the clipboard's comma-separated text into the cells from the current one on.
    void Paste();

    // The text of a cell; column and row must lie within the counts last applied.
    hvn::String& Cell(hvn::int32 col, hvn::int32 row) {
        return Cells[static_cast<size_t>(row)][static_cast<size_t>(col)];
    }
    // Stores a column's width; the column must lie within the count last applied.
    void SetColWidth(hvn::int32 col, hvn::int32 width) { ColWidths[static_cast<size_t>(col)] = width; }

    // The selection as comma-separated text: every cell followed by a comma, every row by a
    // line feed.
    hvn::String SelectionText();
    // The left edge of a shown column and the top edge of a shown row, absolute.
    hvn::int32 ColLeft(hvn::int32 col) const;
    hvn::int32 RowTop(hvn::int32 row) const;
    // The column and row under an absolute point, as a press finds them.
    hvn::int32 HitColumn(hvn::int32 x) const;
    hvn::int32 HitRow(hvn::int32 y) const;
    bool IsEditing() const { return Editing; }

    SCROLL* VScroll = nullptr;
    SCROLL* HScroll = nullptr;
    EDIT* InplaceEdit = nullptr;
    std::vector<std::vector<hvn::String>> Cells;
    std::vector<hvn::int32> ColWidths;
    std::vector<hvn::int32> RowHeights;
    hvn::int32 LeftCol = 1;
    hvn::int32 TopRow = 1;
    hvn::int32 CurCol = 0;
    hvn::int32 CurRow = 0;
    hvn::int32 SelWidth = 1;
    hvn::int32 SelHeight = 1;
    hvn::Point Anchor{0, 0};
    hvn::int32 HitKind = HitCell;
    // Bit 0: the first paint applies the size.
    hvn::int32 SizeDirty = 1;
    bool Dragging = false;
    bool Editing = false;
    bool CellsChanged = false;
    hvn::int32 RealignGuard = 0;
    STOPWATCH AutoScrollStopwatch;
    hvn::int32 EditCol = 0;
    hvn::int32 EditRow = 0;

    hvn::int32 DefaultColWidth = 30;
    hvn::int32 DefaultRowHeight = 22;
    hvn::int32 ColCount = 2;
    hvn::int32 RowCount = 2;
    hvn::int32 FixedCols = 1;
    hvn::int32 FixedRows = 1;
    hvn::int32 AutoScrollDelay = 35;
    bool SpareFlag = false;
    bool HeaderSelect = false;
    bool HScrollAllowed = true;
    bool VScrollAllowed = true;
    bool ReadOnly = false;
    COLOR LineColor = hvn::Color(150, 150, 150);

    EVENT SelectEvent, EditStartEvent, CellChangeEvent, GridCancelEvent, PasteEvent;

private:
    bool IsShownCol(hvn::int32 col) const { return col < FixedCols || col >= LeftCol; }
    bool IsShownRow(hvn::int32 row) const { return row < FixedRows || row >= TopRow; }
    // The columns and rows the widths, heights and cells hold now (the last applied counts).
    hvn::int32 AppliedCols() const { return static_cast<hvn::int32>(ColWidths.size()); }
    hvn::int32 AppliedRows() const { return static_cast<hvn::int32>(RowHeights.size()); }
    // The cell's text, or null outside the cells held now.
    const hvn::String* CellText(hvn::int32 col, hvn::int32 row) const;
    // Both bars' positions follow LeftCol and TopRow; each fires its ChangeEvent.
    void SyncBars();
    // Closes the editor without writing its text.
    void CloseEditor();
    // Hands the focus back to the grid in its form.
    void TakeFocus();
    void FireCellChange();
    void RealignGuarded();
    // Makes the in-place editor; whether it is open, shown and sized.
    void CreateEditor();
    bool EditorShown() const;
    void DrawCellAt(hvn::int32 col, hvn::int32 row, hvn::int64 left, hvn::int64 top);

    // A shown column or row: its index, absolute start and size.
    struct SPAN {
        hvn::int32 Index = 0;
        hvn::int64 Start = 0;
        hvn::int32 Size = 0;
    };
    struct SPANS {
        // The shown ones that start inside `room`.
        std::vector<SPAN> Items;
        // The size of all shown ones.
        hvn::int64 Total = 0;
    };
    // The shown columns (or rows) of `sizes`: the fixed ones, then those from `first` on.
    static SPANS ShownSpans(const std::vector<hvn::int32>& sizes, hvn::int32 count, hvn::int32 fixed,
                            hvn::int32 first, hvn::int64 start, hvn::int32 room);
};

} // namespace ruk
