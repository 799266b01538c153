/*
 * Turns emoji and icon descriptions into images and textures through the engine's font subsystem.
 * The bitmap forms hand the request straight on, while the distance field form borrows only the
 * icon face and builds the field here from the glyph's outline. The Image constructors unpack the
 * descriptions, and the Texture constructors go through those images.
 */
#include "framework/font/emoji_icon.hpp"

#include "framework/core/engine/engine.hpp"
#include <cmath>

#include "framework/core/interfaces/font.hpp"
#include "framework/font/font_face.hpp"
#include "framework/font/msdf_outline.hpp"
#include "framework/media/texture.hpp"

namespace hvn {
namespace {

IHalvernFont* Fonts() { return HalvernEngine::instance ? HalvernEngine::instance->getFont() : nullptr; }

} // namespace

Image Emoji::CreateImage(StringView codePoints) {
    IHalvernFont* fonts = Fonts();
    return fonts ? fonts->createColorEmojiImage(codePoints) : Image();
}

Image Emoji::CreateSilhouetteImage(StringView codePoints) {
    IHalvernFont* fonts = Fonts();
    return fonts ? fonts->createColorEmojiSilhouetteImage(codePoints) : Image();
}

Image Icon::CreateImage(uint32 code, int32 size) {
    IHalvernFont* fonts = Fonts();
    return fonts ? fonts->createIconImage(code, size) : Image();
}

Image Icon::CreateMSDFImage(uint32 code, double scale) {
    IHalvernFont* fonts = Fonts();
    const FontFace* face = fonts ? fonts->getIconFace(code) : nullptr;
    // Written as !(scale > 0) so that a NaN scale is refused along with zero and negative ones.
    if (!face || !face->isOpen() || !(scale > 0)) return {};
    FT_Face ft = face->face();
    const FT_UInt index = FT_Get_Char_Index(ft, code);
    // Index 0 is FreeType's missing glyph. FT_LOAD_NO_SCALE gives the outline in font units, so
    // the result does not depend on the size the face is set to.
    if (index == 0 || FT_Load_Glyph(ft, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0 ||
        ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return {};
    }
    msdf::Shape shape;
    if (!detail::DecomposeOutline(ft->glyph->outline, shape)) return {};
    shape.normalize();
    double left = 0, bottom = 0, right = 0, top = 0;
    if (!shape.bounds(left, bottom, right, top)) return {};
    // The 2 is a margin of one unit on both sides: an outline 20.3 units wide at scale 2 gives (21
    // + 2) * 2 = 46 pixels.
    const double w = (std::ceil(right - left) + 2) * scale;
    const double h = (std::ceil(top - bottom) + 2) * scale;
    // A huge scale or a broken outline gets no image rather than a huge allocation.
    if (!(w >= 1 && h >= 1 && w <= Image::MaxSide && h <= Image::MaxSide)) return {};
    // The edges must have their colours before the field is generated, because the colours decide
    // which channels an edge contributes to.
    msdf::EdgeColoringSimple(shape, 3.0, 0);
    msdf::Bitmap3 field(static_cast<int32>(w), static_cast<int32>(h));
    // The shift moves the outline's lower left corner to (1, 1), inside the margin: with left at
    // -3 it is 4.
    msdf::GenerateMSDF(field, shape, 4.0, Vec2(scale, scale), Vec2(1 - left, 1 - bottom), 1.00000001);
    return detail::FieldImage(field);
}

Image::Image(const Emoji& emoji) : Image(Emoji::CreateImage(emoji.codePoints)) {}

Image::Image(const Icon& icon) : Image(Icon::CreateImage(icon.code, icon.size)) {}

Texture::Texture(const Emoji& emoji, TextureDesc desc) : Texture(Image(emoji), desc) {}

Texture::Texture(const Icon& icon, TextureDesc desc) : Texture(Image(icon), desc) {}

} // namespace hvn
