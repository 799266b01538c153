#pragma once
// Editing text with what the user typed in the current frame, and the input method's composition.
#include <utility>

#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/values/color.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn {

class Font;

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

// Draws the input method's candidate list with its top-left corner near basePos (scene
// coordinates, below the edited text): a box of one row per candidate, the row equal to the
// clause under conversion highlighted, rows numbered from 1 while such a clause exists; kept
// inside the scene's width. Nothing is drawn without candidates. The window system gives none
// here: the input method shows its own list, which this places at basePos. Defined with the
// fonts (framework/font).
void DrawCandidateWindow(const Font& font, const Vec2& basePos, const ColorF& boxColor, const ColorF& selectedBackgroundColor,
                         const ColorF& frameColor, const ColorF& textColor);

namespace detail {
// The input method's own windows go next to the rectangle (scene coordinates: the edited text's
// line); they open below it.
void PlaceInputMethodWindows(const RectF& sceneRect);
} // namespace detail

} // namespace TextInput

} // namespace hvn
