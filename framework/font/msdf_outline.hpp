#pragma once
// FreeType outlines as distance-field shapes, and distance fields as images.
#include <ft2build.h>
#include FT_FREETYPE_H

#include "framework/font/msdf.hpp"
#include "framework/media/image.hpp"

namespace hvn::detail {

// The outline in shape units (font units / 64), PostScript-wound outlines turned round so the
// inside is on the right of the edges. False when FreeType cannot walk it.
bool DecomposeOutline(FT_Outline& outline, msdf::Shape& shape);

// The field as an opaque image, top row first (the field's rows run upwards); each channel is
// int(value x 256) held within 0 to 255.
Image FieldImage(const msdf::Bitmap3& field);

} // namespace hvn::detail
