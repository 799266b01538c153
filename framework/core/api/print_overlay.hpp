#pragma once
// Public print-overlay functions, forwarding to the engine's print subsystem; without one they
// do nothing.
#include "framework/core/text/string.hpp"

namespace hvn {

// Removes every printed line.
void ClearPrint();

namespace detail {
// Adds the text as a new line ('\n' starts further lines).
void WritePrint(const String& text);
} // namespace detail

} // namespace hvn
