#pragma once
// The value types of the font API: typefaces, styles and the glyph records of a text.
#include "framework/core/base/types.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/media/texture_region.hpp"

namespace hvn {

// The engine's own M+ 1 faces; only Regular and Medium (and Default) are built in, the others
// are found only when placed in the engine cache's font folder.
enum class Typeface : int32 { Thin = 0, Light = 1, Regular = 2, Medium = 3, Bold = 4, Heavy = 5, Black = 6, Default = 2 };

// Bit 0 synthesises bold, bit 1 italic (slanted outlines); bit 2 uses the face's embedded
// bitmaps (without it glyphs are always rendered from outlines).
enum class FontStyle : int32 {
    Default = 0,
    Bold = 1,
    Italic = 2,
    BoldItalic = 3,
    Bitmap = 4,
    BoldBitmap = 5,
    ItalicBitmap = 6,
    BoldItalicBitmap = 7,
};

// One character of a laid-out text. texture is the atlas region of the glyph (empty for tabs,
// line breaks and controls); offset is from the pen (line top-left) to the bitmap's top-left.
struct Glyph {
    TextureRegion texture;
    char32_t codePoint = 0;
    Point offset{0, 0};
    int32 bearingY = 0;
    int32 xAdvance = 0;
    int32 yAdvance = 0;
    // The character's position in the text.
    int32 index = 0;
};

} // namespace hvn
