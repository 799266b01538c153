#pragma once
// The options window's control factories: each makes a control owned by the window, placed in
// its parent, with the look the window's pages share.
#include <vector>

#include "ruk/component.hpp"

namespace ruk {

class BUTTON;
class CHECKBOX;
class COMBOBOX;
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

} // namespace ruk
