#pragma once
// The system clipboard, shaped after the Win32 calls the clipboard subsystem makes: text through
// SDL, other formats (named by MIME type, as X11 programs name them) over our own X11
// connection. Every call may come from any thread: it runs on the process thread (which owns SDL
// video) while the caller waits. Without SDL video (no window made yet) the clipboard cannot be
// opened.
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
// The clipboard's content in the format ("image/png", "text/uri-list"), as its owner sent it, at
// most 256 MiB. False when the clipboard does not offer it, its owner gave no answer within two
// seconds, or the video driver is not X11.
bool GetClipboardData(std::string_view format, std::string& bytes);
// Replaces the clipboard's content with the bytes in the format. False when the clipboard could
// not be taken, or the video driver is not X11.
bool SetClipboardData(std::string_view format, std::string bytes);

} // namespace hvn::sys::win
