#pragma once
// Plain text exchanged with the system clipboard.
#include "framework/core/text/string.hpp"

namespace hvn::Clipboard {

// The clipboard's text with every carriage return removed; true when that is not empty.
bool GetText(String& text);
void SetText(const String& text);

} // namespace hvn::Clipboard
