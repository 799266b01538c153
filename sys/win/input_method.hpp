#pragma once
// The input method (IME), shaped after the IMM32 calls the text input makes. SDL2 reports the
// composition (WM_IME_* messages) but no candidate list: the input method shows its own windows,
// placed at the area given here.
#include "sys/win/window.hpp"

namespace hvn::sys::win {

// Attaches (true) or detaches (false) the input method from the program's windows, as
// ImmAssociateContext does: detached, no composition starts and keys type their plain characters
// (WM_CHAR). Detaching needs X11 (the plain characters come from the window system's own key
// events); elsewhere the input method stays attached. Attached at start. Any thread; returns
// once done.
void AssociateInputMethod(bool attach);
// Whether the input method is detached (as the last AssociateInputMethod left it, where it can).
bool IsInputMethodDetached();
// Where the edited text is, in client coordinates of the window with the keyboard focus: the
// input method opens its own windows (the candidate list) there. Any thread; returns at once,
// applied by the process thread's next pass.
void SetInputMethodArea(const RECT& client);
// The area given last ((0, 0, 0, 0) before any).
RECT GetInputMethodArea();

} // namespace hvn::sys::win
