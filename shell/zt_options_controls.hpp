#pragma once
// The options window's control factories: each makes a control owned by the window, placed in
// its parent, with the look the window's pages share.
#include <array>
#include <vector>

#include "ruk/component.hpp"

namespace ruk {

class BUTTON;
class CHECKBOX;
class COMBOBOX;
class GRID;
class LABEL;
class PANEL;

// A push button without gloss whose click fires "ButtonEvent" to the window.
BUTTON* ZT_MakeButton(COMPONENT* window, COMPONENT* parent, const RECT& bounds, const hvn::String& caption,
                      hvn::int32 id);
LABEL* ZT_MakeLabel(COMPONENT* window, COMPONENT* parent, const RECT& bounds, const hvn::String& caption,
                    hvn::int32 align);
// A combo box whose change fires `event` to the window (none when empty).
COMBOBOX* ZT_MakeCombo(COMPONENT* window, COMPONENT* parent, const RECT& bounds, const std::vector<hvn::String>& items,
                       const char* event);
// A check box with the automatic width whose check fires `event` to the window (none when empty).
CHECKBOX* ZT_MakeCheck(COMPONENT* window, COMPONENT* parent, const RECT& bounds, const hvn::String& caption,
                       const char* event);
// A borderless panel filling its parent (a page's content, a top bar with align 1).
PANEL* ZT_MakePanel(COMPONENT* window, COMPONENT* parent, const RECT& bounds, hvn::int32 align);
// A read-only three-column list filling its parent: one header row, `fixedCols` header
// columns, rows of `rowHeight`, raised bevel, no horizontal scrolling; `current` is the column
// the selection keeps.
GRID* ZT_MakeGrid(COMPONENT* window, COMPONENT* parent, const std::array<hvn::int32, 3>& widths, hvn::int32 fixedCols,
                  hvn::int32 rowCount, hvn::int32 rowHeight, bool vScroll, hvn::int32 current);
// Sizes the grid to the rows (header included) and copies their texts into its cells.
void ZT_FillGrid(GRID* grid, const std::vector<std::array<hvn::String, 3>>& rows);

} // namespace ruk
