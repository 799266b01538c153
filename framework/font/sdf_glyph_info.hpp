#pragma once
// The glyph records of a distance-field font and the reading of its glyph-info file (JSON,
// "OpenHalvern MSDF Font", version 1). Reading needs nothing but the parsed document, so that
// it can be tried on arbitrary input on its own.
#include <tsl/hopscotch_map.h>

#include "framework/core/base/array.hpp"
#include "framework/core/base/optional.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn {

class JSONValue;

// A glyph record, in pixels at the base size.
struct SDFGlyphInfo {
    RectF bitmapRect{0, 0, 0, 0};  // the distance field in the atlas
    Vec2 offset{0, 0};             // pen (x) and line top (y) to the bitmap's top-left
    double bearingY = 0;           // baseline up to the outline's top
    double xAdvance = 0;
    double yAdvance = 0;

    bool operator==(const SDFGlyphInfo&) const = default;
};

using SDFGlyphTable = tsl::hopscotch_map<char32_t, uint32>;

namespace detail {

inline constexpr const char32_t* SDFGlyphInfoFormat = U"OpenHalvern MSDF Font";
inline constexpr int32 SDFGlyphInfoVersion = 1;

struct SDFGlyphInfoContents {
    Point penPos{0, 0};
    Optional<uint32> nullCharacterIndex;
    SDFGlyphTable glyphTable;
    Array<SDFGlyphInfo> glyphs;
};

// The contents of a glyph-info document made for the font named by family, style and baseSize,
// whose atlas image has the given size. None when the document is of another format, a later
// version or another font, or when an index names no record or the packing position lies
// outside the atlas. A code point name that is not a number throws ParseError.
Optional<SDFGlyphInfoContents> ReadSDFGlyphInfo(const JSONValue& root, StringView family, StringView style,
                                                int32 baseSize, Point atlasSize);

// "(x, y)" / "(x, y, w, h)" reading: single non-blank characters around the numbers.
Optional<Point> ReadPointText(const String& text);
Optional<Vec2> ReadVec2Text(const String& text);
Optional<RectF> ReadRectFText(const String& text);

} // namespace detail

} // namespace hvn
