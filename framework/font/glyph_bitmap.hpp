#pragma once
// Reading a rendered FreeType glyph bitmap as coverage (internal to the font library).
#include <cstddef>

#include <ft2build.h>
#include FT_FREETYPE_H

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

} // namespace hvn::detail
