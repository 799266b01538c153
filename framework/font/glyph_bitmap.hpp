#pragma once
// Reading a rendered FreeType glyph bitmap as coverage, and its size before it is rendered
// (internal to the font library).
#include <cstddef>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "framework/core/base/types.hpp"

namespace hvn::detail {

// 8-bit grey or 1-bit (most significant bit first) bitmaps are coverage; colour bitmaps are not.
inline bool IsCoverageBitmap(const FT_Bitmap& bitmap) {
    return bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
}

// Coverage 0..255 of pixel (x, y) of a coverage bitmap; rows are pitch bytes apart.
inline uint8 BitmapCoverage(const FT_Bitmap& bitmap, uint32 x, uint32 y) {
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    return row[x];
}

// The sides of the bitmap FreeType's normal rendering makes of the outline in the slot, from the
// outline's box (its control points, whole pixels around them), before anything is rendered:
// FreeType allocates the whole bitmap first, and a glyph of 32,767 units at 16 units per em asks
// for hundreds of megabytes.
struct BitmapSides {
    int64 width = 0, rows = 0;
};
inline BitmapSides OutlineBitmapSides(const FT_GlyphSlot slot) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    const auto floor = [](FT_Pos v) { return int64(v) & ~int64{63}; };
    const auto ceil = [](FT_Pos v) { return (int64(v) + 63) & ~int64{63}; };
    return {(ceil(box.xMax) - floor(box.xMin)) / 64, (ceil(box.yMax) - floor(box.yMin)) / 64};
}

} // namespace hvn::detail
