#pragma once
// Editing text with what the user typed in the current frame, and the input method's composition.
#include <utility>

#include "framework/core/string.hpp"
#include "framework/core/types.hpp"

namespace hvn {

// Which control characters TextInput::UpdateText applies (bit flags).
namespace TextInputMode {
inline constexpr uint32 AllowEnter = 1;     // a carriage return inserts a line feed
inline constexpr uint32 AllowTab = 2;       // a tab is inserted
inline constexpr uint32 AllowBackSpace = 4; // backspace erases the character before the cursor
inline constexpr uint32 AllowDelete = 8;    // delete erases the character at the cursor
inline constexpr uint32 AllowEnterTabBackSpaceDelete = 15;
} // namespace TextInputMode

namespace TextInput {

// Applies this frame's characters to the text at the cursor (past the end: at the end); returns
// the new cursor. Other control characters (below 32, 127 to 159) are dropped.
size_t UpdateText(String& text, size_t cursorPos, uint32 mode);
// The same with the characters given.
size_t ApplyChars(String& text, size_t cursorPos, StringView chars, uint32 mode);

// A copy of the input method's composition; marks it as handled in this frame.
String GetEditingText();
// The clause under conversion inside the composition: start and length, in code points.
std::pair<int32, int32> GetEditingTarget();

} // namespace TextInput

} // namespace hvn
