#pragma once
// How the layout of both font engines treats a character: U+000A breaks the line, U+0009
// advances by the tab width, other code points below U+0020 and U+007F..U+009F are controls (no
// room, nothing drawn); everything else is drawn with its glyph record.
#include <limits>

namespace hvn::detail {

enum class CharClass { LineBreak, Tab, Control, Drawable };

constexpr CharClass Classify(char32_t ch) noexcept {
    if (ch == U'\n') return CharClass::LineBreak;
    if (ch == U'\t') return CharClass::Tab;
    if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) return CharClass::Control;
    return CharClass::Drawable;
}

// Starting values of the running boxes.
inline constexpr double SmallestNormal = std::numeric_limits<double>::min();
inline constexpr double LargestDouble = std::numeric_limits<double>::max();

} // namespace hvn::detail
