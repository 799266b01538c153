#pragma once
// The system clipboard's text, shaped after the Win32 calls the clipboard subsystem makes. Every
// call may come from any thread: it runs on the process thread (which owns SDL video) while the
// caller waits. Without SDL video (no window made yet) the clipboard cannot be opened.
#include <cstdint>
#include <string>
#include <string_view>

namespace hvn::sys::win {

// Changes whenever the clipboard's content changes: our own writes and every other program's
// (on X11 once StartClipboardWatch has run; elsewhere only another program taking the clipboard
// from us).
uint32_t GetClipboardSequenceNumber();
// Starts watching the clipboard's owner, once SDL video runs (later calls do nothing new).
void StartClipboardWatch();
// Whether the clipboard offers text.
bool IsClipboardTextAvailable();
// The clipboard's text as the owner sent it (UTF-8 by contract, not checked). False when the
// clipboard cannot be opened; an empty text when it holds none.
bool GetClipboardText(std::string& utf8);
// Replaces the clipboard's content with the text (up to its first NUL). False when the clipboard
// cannot be opened or written.
bool SetClipboardText(std::string_view utf8);
// Empties the clipboard. False when it cannot be opened.
bool EmptyClipboard();

} // namespace hvn::sys::win
