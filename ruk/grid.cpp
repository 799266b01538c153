/*
 * Lays out, scrolls, selects, edits and draws a table of text cells held as texts, column widths
 * and row heights. Setting a count only stores it; ApplySize brings these stores up to it, at the
 * first paint if not before, so loops over the sizes also stop at what is held. Input changes the
 * current cell, the selection and the first scrolled column and row, which Paint reads afterwards.
 * Scroll moves go through the bars, whose change events come back to OnEvent. An edit opens in
 * StartEdit, and EndEdit writes its text before CloseEditor hides the shared editor.
 */
#include "ruk/grid.hpp"

#include <algorithm>

#include "framework/font/font.hpp"
#include "framework/math/line.hpp"
#include "ruk/desktop.hpp"
#include "ruk/edit.hpp"
#include "ruk/listbox.hpp"
#include "ruk/scroll.hpp"
#include "ruk/virtual_keys.hpp"
#include "ruk/widget_draw.hpp"

namespace ruk {

namespace {

// These names must match the ones given to EVENT::Bind in the constructor and CreateEditor, or
// OnEvent no longer recognises the event.
const hvn::uint32 OutOfFocusId = EventId("OutOfFocus");
const hvn::uint32 EditCancelId = EventId("EditCancel");
const hvn::uint32 GridScrollChangeId = EventId("ScrollChange");
const hvn::uint32 CellEditFinishId = EventId("EditFinish");

// A page move is this many rows whatever the height of the view.
constexpr hvn::int32 PageRows = 10;

// The navigation keys by priority, with the move each makes.
constexpr struct {
    hvn::uint8 Key;
    hvn::int32 Kind;
} NavigationKeys[] = {
    {vk::PageDown, GRID::MovePageDown}, {vk::PageUp, GRID::MovePageUp}, {vk::Right, GRID::MoveRight},
    {vk::Left, GRID::MoveLeft},           {vk::Down, GRID::MoveDown},     {vk::Up, GRID::MoveUp},
};

bool GridKeyDown(hvn::uint8 code) {
    const DESKTOP* desktop = DESKTOP::Instance();
    return desktop && desktop->Input().KeyDown(code);
}

bool GridKeyHeld(hvn::uint8 code) {
    const DESKTOP* desktop = DESKTOP::Instance();
    return desktop && desktop->Input().KeyHeld(code);
}

bool ControlHeld() {
    const DESKTOP* desktop = DESKTOP::Instance();
    return desktop && desktop->ModifierKeys.contains(1);
}

// The caller picks the set of buttons just pressed or just released through a pointer to member;
// button 0 is the left one.
bool LeftButton(const std::unordered_set<hvn::int32> DESKTOP::*edges) {
    const DESKTOP* desktop = DESKTOP::Instance();
    return desktop && (desktop->*edges).contains(0);
}

// When hi lies below lo the result is lo.
hvn::int32 ClampTo(hvn::int32 v, hvn::int32 lo, hvn::int32 hi) { return std::max(lo, std::min(v, hi)); }

// A bar's position at `value`, kept inside its range, and its change announced.
void MoveBar(SCROLL& bar, hvn::int32 value) {
    // The bounds are ordered here because ClampTo needs the lower one first. The event fires even
    // when the position stays the same, so OnEvent writes the clamped value back to LeftCol or
    // TopRow.
    bar.Position = ClampTo(value, std::min(bar.Min, bar.Max), std::max(bar.Min, bar.Max));
    bar.ChangeEvent.Fire(&bar);
}

// Hiding a bar also disables it, and OnEvent ignores a disabled sender, so a hidden bar cannot
// overwrite the scroll position when SyncBars moves it.
void ShowBar(SCROLL& bar, bool show) {
    bar.SetVisible(show, 2);
    bar.SetEnabled(show);
}

// A vertical gradient over `r`.
void FillGradient(const RECT& r, const hvn::ColorF& top, const hvn::ColorF& bottom) {
    const hvn::ColorF corners[4] = {top, top, bottom, bottom};
    r.draw(corners);
}

} // namespace

GRID::GRID(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    Name = U"GRID";
    VScroll = new SCROLL(this, this);
    VScroll->SetOrientation(1);
    VScroll->SetBounds(RECT{0, 0, 18, 60});
    VScroll->AlignMode = 4;
    HScroll = new SCROLL(this, this);
    HScroll->SetOrientation(0);
    HScroll->SetBounds(RECT{0, 0, 60, 18});
    HScroll->AlignMode = 2;
    // Keeps the corner free for the vertical bar, which is 18 wide.
    HScroll->Margins.right = 18;
    CreateEditor();
    TabStop = true;
    CanFocus = true;
    EVENT::Bind(VScroll->ChangeEvent, this, "ScrollChange");
    EVENT::Bind(HScroll->ChangeEvent, this, "ScrollChange");
}

GRID::~GRID() = default;

const hvn::String* GRID::CellText(hvn::int32 col, hvn::int32 row) const {
    // Negative indexes are refused before the casts, since they would turn into huge unsigned
    // values. The check is against the cells held now, so it also covers a count that was raised
    // but not yet applied.
    if (row < 0 || col < 0 || static_cast<size_t>(row) >= Cells.size()) return nullptr;
    const std::vector<hvn::String>& line = Cells[static_cast<size_t>(row)];
    return static_cast<size_t>(col) < line.size() ? &line[static_cast<size_t>(col)] : nullptr;
}

// Keeps the sizes and texts that still fit and adds or drops the rest at the end. With widths 50
// and 30, a default of 30 and ColCount raised to 4, the widths become 50, 30, 30, 30. A negative
// count acts as zero, and a size of zero is replaced by the default at each call.
void GRID::ApplySize() {
    ShowBar(*HScroll, HScrollAllowed);
    ShowBar(*VScroll, VScrollAllowed);
    const size_t cols = static_cast<size_t>(std::max(ColCount, 0));
    const size_t rows = static_cast<size_t>(std::max(RowCount, 0));
    ColWidths.resize(cols);
    RowHeights.resize(rows);
    Cells.resize(rows);
    for (std::vector<hvn::String>& line : Cells) line.resize(cols);
    for (hvn::int32& h : RowHeights)
        if (h == 0) h = DefaultRowHeight;
    for (hvn::int32& w : ColWidths)
        if (w == 0) w = DefaultColWidth;
    // The scroll position is reset before the bars are updated, so it is right even when a bar
    // stays hidden and its event is ignored.
    LeftCol = FixedCols;
    TopRow = FixedRows;
    UpdateScrollBars();
}

void GRID::UpdateScrollBars() {
    const auto total = [](const std::vector<hvn::int32>& sizes) {
        hvn::int64 sum = 0;
        for (const hvn::int32 s : sizes) sum += s;
        return sum;
    };
    // A needed bar runs from the first scrollable index to the last one and goes back to its
    // start, and through its event so does the view.
    const auto update = [](SCROLL& bar, bool needed, hvn::int32 first, hvn::int32 count) {
        if (!needed) {
            ShowBar(bar, false);
            return;
        }
        ShowBar(bar, true);
        bar.Min = first;
        bar.Max = count - 1;
        // With no scrollable cells the last index lies below the first: one fixed column and
        // ColCount 1 give Min 1 and Max 0, which are swapped to 0 and 1.
        if (bar.Max < bar.Min) std::swap(bar.Min, bar.Max);
        bar.Page = 1;
        MoveBar(bar, first);
    };
    // The comparison includes equality, so cells that fill the client area exactly still get a
    // bar. The sums are 64-bit so that many large sizes do not overflow.
    update(*HScroll, total(ColWidths) >= ClientRect.w && HScrollAllowed, FixedCols, ColCount);
    update(*VScroll, total(RowHeights) >= ClientRect.h && VScrollAllowed, FixedRows, RowCount);
    RealignGuarded();
}

// While the guard is set, a nested call returns at once and OnEvent drops scroll changes, so
// laying out the bars does not scroll the grid.
void GRID::RealignGuarded() {
    if (RealignGuard) return;
    RealignGuard = 1;
    Realign();
    RealignGuard = 0;
}

void GRID::ClampSelection() {
    CurCol = std::max(0, std::min(CurCol, ColCount - 1));
    CurRow = std::max(0, std::min(CurRow, RowCount - 1));
    // Clamps the end of the selection, then takes the start off again. From column 3 with width 5
    // in a grid of 6 columns the end is min(8, 6), so the width becomes 3.
    SelWidth = std::max(0, std::min(CurCol + SelWidth, ColCount)) - CurCol;
    SelHeight = std::max(0, std::min(CurRow + SelHeight, RowCount)) - CurRow;
}

void GRID::SelectColumn(hvn::int32 col) {
    CurCol = std::max(0, std::min(col, ColCount - 1));
    // The row becomes 1, or 0 when the grid has a single row. The selection's size and the scroll
    // position stay as they were, and no event fires.
    CurRow = RowCount - 1 <= 0 ? RowCount - 1 : 1;
}

GRID::RANGE GRID::VisibleRange(bool partial) const {
    const hvn::int32 cols = std::min(ColCount, AppliedCols()), rows = std::min(RowCount, AppliedRows());
    // Without a scrollable cell the range is empty, and Paint then draws headers alone.
    if (cols < 1 || rows < 1 || cols <= FixedCols || rows <= FixedRows) return {};
    // Adds sizes to the fixed ones until the room is used up. With room 100, a fixed 30 and
    // columns of 30, the sums are 60, 90 and 120: two columns count as whole, three with
    // `partial`. A cell that ends exactly at the edge does not count as whole.
    const auto count = [partial](const std::vector<hvn::int32>& sizes, hvn::int32 fixed, hvn::int32 first,
                                 hvn::int32 end, hvn::int32 room) {
        hvn::int64 s = 0;
        for (hvn::int32 i = 0; i < fixed; ++i) s += sizes[static_cast<size_t>(i)];
        hvn::int32 n = 0;
        for (hvn::int32 i = std::max(first, 0); i < end && s < room; ++i) {
            const hvn::int32 size = sizes[static_cast<size_t>(i)];
            if (!partial && s + size >= room) break;
            s += size;
            ++n;
        }
        // At least one is reported even if the first cell is larger than the room, so
        // EnsureVisible stops with that cell first in view instead of scrolling past it.
        return std::max(n, 1);
    };
    return RANGE{LeftCol, TopRow, count(ColWidths, FixedCols, LeftCol, cols, ClientRect.w),
                 count(RowHeights, FixedRows, TopRow, rows, ClientRect.h)};
}

void GRID::EnsureVisible(hvn::int32 col, hvn::int32 row) {
    RANGE range = VisibleRange(false);
    if (col < LeftCol) LeftCol = col;
    if (row < TopRow) TopRow = row;
    // Sizes differ, so the range is measured again after each step. With LeftCol 1, two whole
    // columns in view and column 4 wanted, LeftCol goes to 2 and then 3, which shows columns 3 and
    // 4. The bars are not touched here; Move calls SyncBars afterwards.
    while (col >= LeftCol + range.Cols) {
        ++LeftCol;
        range = VisibleRange(false);
    }
    while (row >= TopRow + range.Rows) {
        ++TopRow;
        range = VisibleRange(false);
    }
}

void GRID::SyncBars() {
    MoveBar(*HScroll, LeftCol);
    MoveBar(*VScroll, TopRow);
}

bool GRID::Move(hvn::int32 kind) {
    bool moved = false;
    // An empty selection at the origin is what a press on a header leaves when HeaderSelect is
    // off. The next move of any kind then goes to the first scrollable cell and returns false.
    if (CurCol == 0 && CurRow == 0 && SelWidth == 0 && SelHeight == 0) {
        CurCol = FixedCols;
        CurRow = FixedRows;
    } else {
        const hvn::int32 col = CurCol, row = CurRow;
        switch (kind) {
        case MoveUp:
            if (CurRow > FixedRows) --CurRow;
            break;
        case MoveDown:
            if (CurRow < RowCount - 1) ++CurRow;
            break;
        case MoveLeft:
            if (CurCol > FixedCols) --CurCol;
            break;
        case MoveRight:
            if (CurCol < ColCount - 1) ++CurCol;
            break;
        case MovePageUp:
            if (CurRow > FixedRows) CurRow = std::max(CurRow - PageRows, FixedRows);
            break;
        case MovePageDown:
            // Stops at the last row: from row 5 of 12 a page down gives min(15, 11), so row 11.
            if (CurRow < RowCount - 1) CurRow = std::min(CurRow + PageRows, RowCount - 1);
            break;
        default: break;
        }
        moved = col != CurCol || row != CurRow;
    }
    // A move collapses a larger selection to one cell, and SelectEvent fires even when the cell
    // was already at the edge.
    SelWidth = SelHeight = 1;
    EnsureVisible(CurCol, CurRow);
    SyncBars();
    SelectEvent.Fire(this);
    return moved;
}

// The wheel moves the current cell, and the view follows only when that cell would leave it.
// Nothing moves while a cell is being edited.
void GRID::OnWheelDown() {
    if (Enabled && !Editing) Move(MoveDown);
}

void GRID::OnWheelUp() {
    if (Enabled && !Editing) Move(MoveUp);
}

void GRID::OnWheelLeft() {
    if (Enabled && !Editing) Move(MoveLeft);
}

void GRID::OnWheelRight() {
    if (Enabled && !Editing) Move(MoveRight);
}

hvn::String GRID::SelectionText() {
    // Needed because Ctrl+A and a drag past the last cell can leave a selection that reaches
    // beyond the grid.
    ClampSelection();
    hvn::String text;
    for (hvn::int32 row = CurRow; row < CurRow + SelHeight; ++row) {
        for (hvn::int32 col = CurCol; col < CurCol + SelWidth; ++col) {
            if (const hvn::String* cell = CellText(col, row)) text.append(*cell);
            text.append(U",");
        }
        text.append(U"\n");
    }
    return text;
}

// Fires no event itself; OnKeyDown fires PasteEvent after it.
void GRID::Paste() {
    DESKTOP* desktop = DESKTOP::Instance();
    hvn::String text;
    if (!desktop || !desktop->Input().GetClipboardText(text)) return;
    ClampSelection();
    // A single selected cell is only the starting point, and the text may spread to the grid's
    // edges; a larger selection limits what is written. Three fields per line pasted at one cell
    // fill three columns, but in a selection two columns wide the third field is dropped.
    const bool oneCell = SelWidth == 1 && SelHeight == 1;
    const hvn::Array<hvn::String> lines = text.splitLines();
    const size_t lineCount = oneCell ? lines.size() : std::min(lines.size(), static_cast<size_t>(std::max(SelHeight, 0)));
    for (size_t i = 0; i < lineCount; ++i) {
        if (lines[i].empty()) continue;
        const hvn::Array<hvn::String> fields = lines[i].split(U',');
        const size_t fieldCount =
            oneCell ? fields.size() : std::min(fields.size(), static_cast<size_t>(std::max(SelWidth, 0)));
        // Rows and columns are counted from the line and field index, so a skipped empty line or
        // field still takes its place and leaves the cells there unchanged.
        const hvn::int64 row = static_cast<hvn::int64>(CurRow) + static_cast<hvn::int64>(i);
        if (row >= RowCount) break;
        for (size_t j = 0; j < fieldCount; ++j) {
            const hvn::int64 col = static_cast<hvn::int64>(CurCol) + static_cast<hvn::int64>(j);
            if (col >= ColCount) break;
            if (fields[j].empty()) continue;
            if (CellText(static_cast<hvn::int32>(col), static_cast<hvn::int32>(row)))
                Cell(static_cast<hvn::int32>(col), static_cast<hvn::int32>(row)) = fields[j];
        }
    }
}

void GRID::OnKeyDown() {
    if (!Enabled) return;
    if (Editing) {
        if (GridKeyDown(vk::Enter)) CloseEditor();
        return;
    }
    // Only the first pressed key in the table moves the cell. The loop is left with break, not
    // return, so the shortcuts below are still checked.
    for (const auto& key : NavigationKeys) {
        if (!GridKeyDown(key.Key)) continue;
        Move(key.Kind);
        StartKeyRepeat(*this);
        break;
    }
    if (ControlHeld()) {
        // Copy and paste both work only when PasteEvent has a target bound.
        if (GridKeyDown(vk::KeyC) && PasteEvent.Target) {
            if (DESKTOP* desktop = DESKTOP::Instance()) desktop->Input().SetClipboardText(SelectionText());
        } else if (GridKeyDown(vk::KeyV) && PasteEvent.Target) {
            Paste();
            PasteEvent.Fire(this);
        } else if (GridKeyDown(vk::KeyA)) {
            // The selection starts at cell 1, 1 but takes the full counts, so it reaches one past
            // the end. ClampSelection cuts it later: with 6 columns the width 6 becomes 5.
            CurCol = CurRow = 1;
            SelWidth = ColCount;
            SelHeight = RowCount;
        }
        // Returning here keeps a letter pressed with Ctrl from opening the editor as typed text.
        return;
    }
    if (GridKeyDown(vk::Enter)) {
        StartEdit(CurCol, CurRow, false);
        return;
    }
    if (const DESKTOP* desktop = DESKTOP::Instance()) {
        for (const hvn::uint8 code : desktop->TextKeys) {
            if (!GridKeyDown(code)) continue;
            StartEdit(CurCol, CurRow, true);
            return;
        }
    }
}

// Repeats the move begun in OnKeyDown at the pace of KeyRepeatDue. The first held key ends the
// search even when its repeat is not due, so a key of lower priority cannot step in between.
void GRID::OnKeyHold() {
    if (!Enabled) return;
    for (const auto& key : NavigationKeys) {
        if (!GridKeyHeld(key.Key)) continue;
        if (KeyRepeatDue(*this)) Move(key.Kind);
        return;
    }
}

// Adds up the shown columns before this one and skips those scrolled out. With widths 30, 50, 60,
// 40, one fixed column and LeftCol 2, column 3 starts 30 + 60 = 90 from the client edge.
hvn::int32 GRID::ColLeft(hvn::int32 col) const {
    hvn::int64 x = AbsoluteOrigin().x + ClientRect.x;
    for (hvn::int32 c = 0; c < std::min(col, AppliedCols()); ++c)
        if (IsShownCol(c)) x += ColWidths[static_cast<size_t>(c)];
    return static_cast<hvn::int32>(x);
}

hvn::int32 GRID::RowTop(hvn::int32 row) const {
    hvn::int64 y = AbsoluteOrigin().y + ClientRect.y;
    for (hvn::int32 r = 0; r < std::min(row, AppliedRows()); ++r)
        if (IsShownRow(r)) y += RowHeights[static_cast<size_t>(r)];
    return static_cast<hvn::int32>(y);
}

GRID::SPANS GRID::ShownSpans(const std::vector<hvn::int32>& sizes, hvn::int32 count, hvn::int32 fixed,
                             hvn::int32 first, hvn::int64 start, hvn::int32 room) {
    SPANS spans;
    hvn::int64 edge = start;
    const hvn::int32 n = std::min(count, static_cast<hvn::int32>(sizes.size()));
    for (hvn::int32 i = 0; i < n; ++i) {
        if (i >= fixed && i < first) continue;
        const hvn::int32 size = sizes[static_cast<size_t>(i)];
        // Items stop at the room, but the total goes on to the last shown one, so Paint can tell
        // whether the cells end before the client area does.
        if (edge - start < room) spans.Items.push_back(SPAN{i, edge, size});
        edge += size;
        spans.Total += size;
    }
    return spans;
}

namespace {

// The index among `sizes` (shown from `start`, those before `first` skipped unless below
// `fixed`) whose span holds `p`, the last one when two touch; `before` when p lies before
// `start`, `after` when past the last.
hvn::int32 HitIndex(const std::vector<hvn::int32>& sizes, hvn::int32 count, hvn::int32 fixed, hvn::int32 first,
                    hvn::int64 start, hvn::int32 p, hvn::int32 before, hvn::int32 after) {
    if (p < start) return before;
    hvn::int32 hit = after;
    hvn::int64 edge = start;
    const hvn::int32 n = std::min(count, static_cast<hvn::int32>(sizes.size()));
    for (hvn::int32 i = 0; i < n; ++i) {
        if (i >= fixed && i < first) continue;
        const hvn::int64 next = edge + sizes[static_cast<size_t>(i)];
        // The search goes on after a hit so that a shared edge goes to the later cell. With two
        // sizes of 30 from 0, point 30 first hits index 0 and then 1, point 60 hits 1, and 61
        // gives `after`.
        if (edge <= p && p <= next) hit = i;
        else if (edge > p) break;
        edge = next;
    }
    return hit;
}

} // namespace

// Left of the grid gives -1, which OnMouseDown treats as a header column; past the last column
// gives ColCount, which StartEdit refuses.
hvn::int32 GRID::HitColumn(hvn::int32 x) const {
    return HitIndex(ColWidths, ColCount, FixedCols, LeftCol, AbsoluteOrigin().x + ClientRect.x, x, -1, ColCount);
}

hvn::int32 GRID::HitRow(hvn::int32 y) const {
    return HitIndex(RowHeights, RowCount, FixedRows, TopRow, AbsoluteOrigin().y + ClientRect.y, y, -1, RowCount);
}

void GRID::OnMouseDown() {
    if (!Enabled || Editing || !LeftButton(&DESKTOP::ButtonsDown)) return;
    const hvn::Point& at = DESKTOP::Instance()->CursorPos;
    // The old selection is dropped before the hit is judged, so a press on a header with
    // HeaderSelect off leaves nothing selected. SelectEvent waits for the release in OnMouseUp.
    CurCol = CurRow = SelWidth = SelHeight = 0;
    const hvn::Point hit{HitColumn(at.x), HitRow(at.y)};
    const bool fixedCol = hit.x < FixedCols, fixedRow = hit.y < FixedRows;
    if (!fixedCol && !fixedRow) {
        Anchor = hit;
        Dragging = true;
        CurCol = hit.x;
        CurRow = hit.y;
        SelWidth = SelHeight = 1;
        HitKind = HitCell;
        // Auto-scroll is timed from the press, so a drag does not scroll at once.
        AutoScrollStopwatch.Restart();
        return;
    }
    if (!HeaderSelect) return;
    Anchor = hit;
    CurCol = hit.x;
    CurRow = hit.y;
    SelWidth = SelHeight = 1;
    HitKind = fixedCol && fixedRow ? HitCorner : fixedRow ? HitFixedRow : HitFixedColumn;
}

void GRID::OnMouseMove() {
    if (!Enabled) return;
    const DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop) return;
    // The editor is no longer drawable although an edit is still marked open, so the edit ends
    // here without writing its text.
    if (Editing && !EditorShown()) {
        ClosePopup(nullptr);
        Editing = false;
    }
    if (!Dragging) return;
    const hvn::Point& at = desktop->CursorPos;
    const hvn::Point o = AbsoluteOrigin();
    const hvn::int32 x0 = o.x + ClientRect.x, y0 = o.y + ClientRect.y;
    // Scrolls at most one column and one row per AutoScrollDelay milliseconds, while the cursor is
    // beyond the client area. SyncBars then passes the new position to the bars.
    if (AutoScrollStopwatch.ElapsedMs() > AutoScrollDelay) {
        if (HScrollAllowed) {
            if (at.x < x0 && LeftCol > FixedCols) --LeftCol;
            else if (at.x > x0 + ClientRect.w && LeftCol < ColCount - 1) ++LeftCol;
        }
        if (VScrollAllowed) {
            if (at.y < y0 && TopRow > FixedRows) --TopRow;
            else if (at.y > y0 + ClientRect.h && TopRow < RowCount - 1) ++TopRow;
        }
        SyncBars();
        AutoScrollStopwatch.Restart();
    }
    // Only the scrollable cells count while dragging: left of them is the first of them.
    hvn::int64 fixedWidth = 0, fixedHeight = 0;
    for (hvn::int32 c = 0; c < std::min(FixedCols, AppliedCols()); ++c) fixedWidth += ColWidths[static_cast<size_t>(c)];
    for (hvn::int32 r = 0; r < std::min(FixedRows, AppliedRows()); ++r) fixedHeight += RowHeights[static_cast<size_t>(r)];
    // The start lies after the headers and the fixed count is 0, so header columns are not hit and
    // the search begins at LeftCol.
    const hvn::int32 col = HitIndex(ColWidths, ColCount, 0, LeftCol, x0 + fixedWidth, at.x, FixedCols, ColCount);
    const hvn::int32 row = HitIndex(RowHeights, RowCount, 0, TopRow, y0 + fixedHeight, at.y, FixedRows, RowCount);
    // The selection spans from the anchor to the cursor in either direction: anchor 4 and column 2
    // give CurCol 2 and SelWidth 3. Past the last column it reaches one too far, which
    // ClampSelection cuts before the selection is used for text.
    CurCol = std::min(Anchor.x, col);
    SelWidth = std::max(Anchor.x, col) - CurCol + 1;
    CurRow = std::min(Anchor.y, row);
    SelHeight = std::max(Anchor.y, row) - CurRow + 1;
}

void GRID::OnMouseUp() {
    if (!Enabled || !LeftButton(&DESKTOP::ButtonsUp)) return;
    Dragging = false;
    SelectEvent.Fire(this);
}

void GRID::OnDblClick() {
    if (Enabled && !Editing) StartEdit(CurCol, CurRow, false);
}

void GRID::OnKillFocus() {
    // The edit is committed first, because that is what sets CellsChanged for the event after it.
    EndEdit(true);
    FireCellChange();
}

// Tells of a committed edit once: EndEdit sets the flag, and the several paths that end an edit
// can all call this without a second event.
void GRID::FireCellChange() {
    if (!CellsChanged) return;
    CellChangeEvent.Fire(this);
    CellsChanged = false;
}

void GRID::OnResize() {
    if (Visible) UpdateScrollBars();
}

// Disabling cuts the grid to one row at once, and the texts of the other rows are lost. Enabling
// it again does not bring them or the old RowCount back.
void GRID::SetEnabled(const bool& value) {
    COMPONENT::SetEnabled(value);
    if (value) return;
    RowCount = 1;
    ApplySize();
}

void GRID::TakeFocus() {
    if (FORM* form = EnclosingForm()) form->SetFocus(this);
}

void GRID::OnEvent(EVENT& event, COMPONENT* sender) {
    if (event.Id == OutOfFocusId) {
        EndEdit(true);
        FireCellChange();
        return;
    }
    if (event.Id == EditCancelId) {
        // Editing is already false when the cancel follows a commit, so the editor is not closed
        // twice, but GridCancelEvent still fires.
        if (Editing) CloseEditor();
        TakeFocus();
        GridCancelEvent.Fire(this);
        return;
    }
    if (event.Id == GridScrollChangeId) {
        // A disabled bar is a hidden one, and a change during a realign comes from layout, not
        // from scrolling; neither may move the view.
        if (!sender || !sender->Enabled || RealignGuard) return;
        const auto* bar = static_cast<const SCROLL*>(sender);
        if (bar == VScroll) TopRow = bar->Position;
        else if (bar == HScroll) LeftCol = bar->Position;
        return;
    }
    if (event.Id == CellEditFinishId) {
        EndEdit(true);
        // The change is told before the focus returns: taking the focus back makes the closed
        // editor report a cancel, and a commit reads as the change and then that cancel.
        FireCellChange();
        TakeFocus();
        return;
    }
    COMPONENT::OnEvent(event, sender);
}

void GRID::Paint() {
    // Comes before the drawable check so that the stores match the counts even if nothing is
    // drawn.
    if (SizeDirty & 1) {
        ApplySize();
        SizeDirty &= ~1;
    }
    if (!IsDrawable()) return;
    COMPONENT::Paint();
    ApplyClientScissor();
    const hvn::Point o = AbsoluteOrigin();
    const hvn::int32 x0 = o.x + ClientRect.x, y0 = o.y + ClientRect.y;
    const hvn::int32 cols = std::min(ColCount, AppliedCols()), rows = std::min(RowCount, AppliedRows());

    const SPANS shownCols = ShownSpans(ColWidths, cols, FixedCols, LeftCol, x0, ClientRect.w);
    const SPANS shownRows = ShownSpans(RowHeights, rows, FixedRows, TopRow, y0, ClientRect.h);

    if (BevelStyle != 0) {
        const hvn::ColorF ink = Opaque(LineColor);
        // Grid lines end at the last shown cell or at the client edge, whichever is nearer. With a
        // client height of 200 and rows totalling 132, they stop at y0 + 131.
        const double bottom = static_cast<double>(y0 + std::min<hvn::int64>(ClientRect.h, shownRows.Total) - 1);
        const double right = static_cast<double>(x0 + std::min<hvn::int64>(ClientRect.w, shownCols.Total) - 1);
        for (const SPAN& c : shownCols.Items) {
            // Runs through the middle of the cell's last pixel column: start 30 and size 30 give
            // 59.5. DrawCellAt fills one pixel less than the cell's size, so the line stays
            // visible.
            const double x = static_cast<double>(c.Start + c.Size) - 0.5;
            hvn::Line(x, y0, x, bottom).draw(1.0, ink);
        }
        for (const SPAN& r : shownRows.Items) {
            const double y = static_cast<double>(r.Start + r.Size) - 0.5;
            hvn::Line(x0, y, right, y).draw(1.0, ink);
        }
    }

    // The header cells and the cells of the visible range; the others are out of view.
    const RANGE range = VisibleRange(true);
    for (const SPAN& r : shownRows.Items) {
        const bool headerRow = r.Index < FixedRows;
        const bool rowInRange = r.Index >= range.TopRow && r.Index < range.TopRow + range.Rows;
        for (const SPAN& c : shownCols.Items) {
            const bool header = headerRow || c.Index < FixedCols;
            const bool inRange = rowInRange && c.Index >= range.LeftCol && c.Index < range.LeftCol + range.Cols;
            if (header || inRange) DrawCellAt(c.Index, r.Index, c.Start, r.Start);
        }
    }
    // Drawn last so that the cells do not cover it.
    DrawFocus(RECT{x0 + 1, y0 + 1, ClientRect.w - 2, ClientRect.h - 2});
}

void GRID::DrawCell(hvn::int32 col, hvn::int32 row) { DrawCellAt(col, row, ColLeft(col), RowTop(row)); }

void GRID::DrawCellAt(hvn::int32 col, hvn::int32 row, hvn::int64 left, hvn::int64 top) {
    const hvn::String* text = CellText(col, row);
    if (!text || col >= AppliedCols() || row >= AppliedRows()) return;
    const hvn::int32 w = ColWidths[static_cast<size_t>(col)], h = RowHeights[static_cast<size_t>(row)];
    const RECT r{static_cast<hvn::int32>(left), static_cast<hvn::int32>(top), w - 1, h - 1};
    // A selection reaching past the grid does no harm here, since only existing cells are tested
    // against it.
    const bool selected = col >= CurCol && col < CurCol + SelWidth && row >= CurRow && row < CurRow + SelHeight;
    const bool header = col < FixedCols || row < FixedRows;
    // The order sets the priority: a selected header has its own colours, then come plain headers,
    // selected cells and the rest. With BevelStyle 0, unselected cells get no fill of their own.
    if (header && selected) {
        FillGradient(r, hvn::ColorF(0.9, 0.8, 0.9, 1.0), hvn::ColorF(1.0, 0.9, 1.0, 1.0));
    } else if (header && BevelStyle != 0) {
        FillGradient(r, Opaque(ColorScheme()[21]), Opaque(ColorScheme()[22]));
    } else if (selected) {
        FillGradient(r, hvn::ColorF(0.2, 0.4, 1.0, 1.0), hvn::ColorF(0.0, 0.3, 0.9, 1.0));
    } else if (BevelStyle != 0) {
        r.draw(Opaque(FaceColors[1]));
    }
    if (text->empty()) return;
    // The disabled colour wins over the selected one.
    const COLOR& ink = !Enabled ? DisabledTextColor : selected ? SelectedTextColor : TextColor;
    (*GetFont())(*text).drawLeftCenter(hvn::Vec2(r.x + 2, r.y + h / 2), Opaque(ink));
}

} // namespace ruk

namespace ruk {

// One hidden editor serves all edits; StartEdit moves it over the cell. Its three events come back
// through OnEvent.
void GRID::CreateEditor() {
    InplaceEdit = new EDIT(this, this);
    InplaceEdit->SetVisible(false, 2);
    EVENT::Bind(InplaceEdit->EditFinishEvent, this, "EditFinish");
    EVENT::Bind(InplaceEdit->EditCancelEvent, this, "EditCancel");
    EVENT::Bind(InplaceEdit->KillFocusEvent, this, "OutOfFocus");
}

bool GRID::EditorShown() const { return InplaceEdit && InplaceEdit->IsDrawable(); }

bool GRID::StartEdit(hvn::int32 col, hvn::int32 row, bool typing) {
    if (ReadOnly || !Enabled || Editing || col < FixedCols || row < FixedRows || col >= ColCount || row >= RowCount)
        return false;
    const hvn::String* text = CellText(col, row);
    if (!text || col >= AppliedCols() || row >= AppliedRows()) return false;
    // Must come before the bounds are set, because ColLeft and RowTop depend on LeftCol and
    // TopRow.
    EnsureVisible(col, row);
    const hvn::Point o = AbsoluteOrigin();
    // The cell's edges are absolute, while the editor is a child of the grid, so the grid's origin
    // is taken off.
    InplaceEdit->SetBounds(RECT{ColLeft(col) - o.x, RowTop(row) - o.y, ColWidths[static_cast<size_t>(col)],
                                RowHeights[static_cast<size_t>(row)]});
    InplaceEdit->Active = true;
    InplaceEdit->SetVisible(true, 2);
    if (typing) {
        // The key that started the edit is typed into the empty editor at its first paint.
        InplaceEdit->SetText(hvn::String{});
    } else {
        InplaceEdit->SetText(*text);
        TEXTEDITOR& editor = *InplaceEdit->Editor;
        // The whole text is selected with the caret at its end, so typing replaces it.
        editor.SelStart = 0;
        editor.SelLength = editor.Caret = static_cast<hvn::int32>(InplaceEdit->EditText.size());
        // The double click that opened the editor must not start a drag selection in it.
        editor.IgnoreMouseUntilRelease = true;
    }
    if (FORM* form = EnclosingForm()) form->SetFocus(InplaceEdit);
    OpenPopup(InplaceEdit, false);
    RealignGuarded();
    // Kept apart from CurCol and CurRow, so the text returns to the edited cell even if the
    // selection changes meanwhile.
    EditCol = col;
    EditRow = row;
    // Set only after the focus has gone to the editor. If that change reaches OnKillFocus, EndEdit
    // finds no edit open and does not close the new editor.
    Editing = true;
    EditStartEvent.Fire(this);
    return true;
}

void GRID::EndEdit(bool commit) {
    if (!Editing) return;
    if (commit) {
        ClampSelection();
        const hvn::String& text = InplaceEdit->EditText;
        const hvn::String* cell = CellText(EditCol, EditRow);
        // Unchanged text writes nothing, even with several cells selected, and leaves CellsChanged
        // alone. Changed text in a selection of 2 by 3 cells goes into all six.
        if (cell && text != *cell) {
            Cell(EditCol, EditRow) = text;
            if (SelWidth * static_cast<hvn::int64>(SelHeight) > 1)
                for (hvn::int32 row = CurRow; row < CurRow + SelHeight; ++row)
                    for (hvn::int32 col = CurCol; col < CurCol + SelWidth; ++col)
                        if (CellText(col, row)) Cell(col, row) = text;
            CellsChanged = true;
        }
    }
    CloseEditor();
}

void GRID::CloseEditor() {
    InplaceEdit->Active = false;
    ClosePopup(InplaceEdit);
    // The editor keeps empty bounds until StartEdit sizes it for the next cell.
    InplaceEdit->SetBounds(RECT{0, 0, 0, 0});
    Editing = false;
}

} // namespace ruk
