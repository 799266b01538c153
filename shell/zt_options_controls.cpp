/*
 * Builds the controls of the options window's pages, so that their common look is set in one
 * place. Each factory creates a control with the window and its parent, sets it up and returns a
 * plain pointer, which the caller may keep or adjust further but does not delete. Events are bound
 * by the name of a handler on the window, and the grid's contents are filled in separately, after
 * it is made.
 */
#include "shell/zt_options_controls.hpp"

#include "ruk/button.hpp"
#include "ruk/checkbox.hpp"
#include "ruk/combobox.hpp"
#include "ruk/grid.hpp"
#include "ruk/label.hpp"
#include "ruk/panel.hpp"

namespace ruk {

BUTTON* ZT_MakeButton(COMPONENT* window, COMPONENT* parent, const RECT& bounds, const hvn::String& caption,
                      hvn::int32 id) {
    auto* button = new BUTTON(window, parent);
    button->SetBounds(bounds);
    button->SetGloss(false);
    button->SetCaption(caption);
    button->Id = id;
    // Buttons made here share this one handler name; the Id set above is what differs between
    // them.
    EVENT::Bind(button->ClickEvent, window, "ButtonEvent");
    return button;
}

LABEL* ZT_MakeLabel(COMPONENT* window, COMPONENT* parent, const RECT& bounds, const hvn::String& caption,
                    hvn::int32 align) {
    auto* label = new LABEL(window, parent);
    label->SetBounds(bounds);
    label->SetTextAlign(align);
    label->SetCaption(caption);
    return label;
}

COMBOBOX* ZT_MakeCombo(COMPONENT* window, COMPONENT* parent, const RECT& bounds, const std::vector<hvn::String>& items,
                       const char* event) {
    auto* combo = new COMBOBOX(window, parent);
    combo->SetBounds(bounds);
    // The items go in before the event is bound, so filling a new chooser cannot call the window's
    // handler.
    combo->SetItems(items);
    // Null and "" both mean that no handler is bound.
    if (event != nullptr && *event != '\0') {
        EVENT::Bind(combo->ItemChangeEvent, window, event);
    }
    return combo;
}

CHECKBOX* ZT_MakeCheck(COMPONENT* window, COMPONENT* parent, const RECT& bounds, const hvn::String& caption,
                       const char* event) {
    auto* check = new CHECKBOX(window, parent);
    check->SetBounds(bounds);
    // A caller that needs the width given in `bounds` turns this off afterwards, as the Effect
    // page does.
    check->SetAutoWidth(true);
    check->SetCaption(caption);
    if (event != nullptr && *event != '\0') {
        EVENT::Bind(check->CheckEvent, window, event);
    }
    return check;
}

PANEL* ZT_MakePanel(COMPONENT* window, COMPONENT* parent, const RECT& bounds, hvn::int32 align) {
    auto* panel = new PANEL(window, parent);
    panel->SetBounds(bounds);
    panel->AlignMode = align;
    return panel;
}

// `rowCount` includes the header row, and `widths` needs a value for each of the three columns.
// The column and row counts are set before ApplySize and the column widths after it.
GRID* ZT_MakeGrid(COMPONENT* window, COMPONENT* parent, const std::array<hvn::int32, 3>& widths, hvn::int32 fixedCols,
                  hvn::int32 rowCount, hvn::int32 rowHeight, bool vScroll, hvn::int32 current) {
    auto* grid = new GRID(window, parent);
    grid->AlignMode = 5;
    grid->SetBevelStyle(3);
    grid->SetReadOnly(true);
    grid->SetHScrollAllowed(false);
    grid->SetVScrollAllowed(vScroll);
    grid->SetColCount(3);
    grid->SetFixedCols(fixedCols);
    grid->SetFixedRows(1);
    grid->SetRowCount(rowCount);
    grid->SetDefaultRowHeight(rowHeight);
    grid->ApplySize();
    for (hvn::int32 col = 0; col < 3; ++col) {
        grid->SetColWidth(col, widths[static_cast<std::size_t>(col)]);
    }
    grid->SelectColumn(current);
    return grid;
}

void ZT_FillGrid(GRID* grid, const std::vector<std::array<hvn::String, 3>>& rows) {
    // With no rows the grid keeps its former size and texts; it is not cleared.
    if (grid == nullptr || rows.empty()) {
        return;
    }
    // The rows must exist before their cells are written. Ten entries need 11 rows, as rows[0] is
    // the header. Cell takes the column first, the opposite of rows[row][col].
    grid->SetRowCount(static_cast<hvn::int32>(rows.size()));
    grid->ApplySize();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (hvn::int32 col = 0; col < 3; ++col) {
            grid->Cell(col, static_cast<hvn::int32>(row)) = rows[row][static_cast<std::size_t>(col)];
        }
    }
}


} // namespace ruk
