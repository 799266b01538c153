#pragma once
// Text from outside the program (a file's or a folder's name, a game's strings) made safe to show on a
// terminal: a terminal acts on the control characters in what it is sent (ESC starts a sequence that
// sets its title, clears it or writes the clipboard; BEL rings; CR goes back over the line), so each
// one is written as an escape instead, which the terminal shows as text. Escaped: C0 (U+0000 to
// U+001F), DEL (U+007F) and C1 (U+0080 to U+009F), as "\t", "\n", "\r", "\xHH" or "\u00HH"; the
// characters that show nothing yet change how the rest is shown, in a terminal or a browser that
// lays out bidirectional text (Unicode's format characters such as U+202E, which shows a name
// "txt.exe" as "exe.txt", the zero-width ones, U+00AD, U+FEFF, the line and paragraph separators,
// the other default-ignorable ones; a variation selector only where no shown symbol stands before
// it), as "\uXXXX" or "\UXXXXXXXX"; and each
// byte that is no part of well-formed UTF-8 (a C1 control's byte alone, which an 8-bit terminal
// takes as one, an overlong form, a surrogate), as "\xHH". The newlines that begin and end the text
// are kept: they are the line breaks its writer puts around it; one inside it is escaped, so that no
// name can start a line that looks like the log's own. Everything else (a backslash too) is left as
// it is.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hvn::sys::win {

// What the newlines inside a text are: escaped (a line written to a terminal), or kept as
// they are (a page whose markup a newline cannot break out of).
enum class Newlines { Escaped, Kept };

// The text with its control characters escaped. Throws std::bad_alloc.
std::string TerminalText(std::string_view text, Newlines newlines = Newlines::Escaped);

// The same into out (room bytes), without allocating (a signal handler's): its length, or nothing
// when it does not fit.
std::optional<size_t> TerminalTextInto(std::string_view text, char* out, size_t room) noexcept;

// Whether the text holds anything TerminalText escapes.
bool NeedsTerminalEscape(std::string_view text, Newlines newlines = Newlines::Escaped) noexcept;

} // namespace hvn::sys::win
