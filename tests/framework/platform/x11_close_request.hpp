#pragma once

namespace hvn::test {

// Sends the X window what a window manager sends for its close button (WM_DELETE_WINDOW).
bool SendCloseRequest(unsigned long xid);

} // namespace hvn::test
