// Text layout over the cached glyphs: drawing through the 2D renderer, measuring, wrapping into
// an area, glyph lists, and painting text into images straight from FreeType.
//
// Character classes: U+000A breaks the line, U+0009 advances by the tab width, other code points
// below U+0020 and U+007F..U+009F are controls (no room, nothing drawn); everything else is drawn
// with its cached record. A character whose glyph could not be cached (atlas full, broken
// glyph) is treated like a control.
#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/renderer2d.hpp"
#include "framework/font/font_data.hpp"
#include "framework/font/text_char_class.hpp"
#include "framework/font/glyph_bitmap.hpp"
#include "framework/font/text_walk.hpp"

namespace hvn {
namespace {

using detail::CharClass;
using detail::Classify;
constexpr double kSmallestNormal = detail::SmallestNormal;

// The atlas texture's region of a record, as Texture::operator()(x, y, w, h) makes it.
FloatRect AtlasUV(const GlyphInfo& r, const Point& textureSize) {
    // A record at x 128 and 16 wide in a texture 512 wide spans 0.25 to 0.28125. The size must be
    // that of the current texture, as growth of the atlas changes every v.
    const double tw = textureSize.x, th = textureSize.y;
    return FloatRect{float(r.x / tw), float(r.y / th), float((r.x + r.width) / tw), float((r.y + r.height) / th)};
}

// A record as the text walk places it; an empty glyph covers its advance.
detail::GlyphBox Box(const GlyphInfo& r) {
    // A space with an advance of 6 becomes a box 6 wide and 0 high, so it still counts towards the
    // width of a line.
    const bool empty = r.width == 0 && r.height == 0;
    return {double(r.offsetX), double(r.offsetY), double(empty ? r.xAdvance : r.width), double(r.height),
            double(r.xAdvance)};
}

// The line spacing scales the step between lines only: a height of 24 at 1.5 gives 36, while the
// tab width stays as it is.
detail::TextStep Step(const FontData& font, double lineSpacing) {
    return {font.height() * lineSpacing, double(font.tabWidth())};
}

// Looks up plain code points, so it finds horizontal forms only. The lambda refers to the font and
// must not outlive it.
auto Finder(const FontData& font) {
    return [&font](char32_t ch) { return font.findGlyph(ch); };
}

} // namespace

// The texture must be up to date and the renderer present; the callers run updateTexture first.
void FontData::drawGlyph(const GlyphInfo& r, double x, double y, const Float4& color) {
    const Point textureSize = m_texture.size();
    HalvernEngine::instance->getRenderer2D()->addTextureRegion(
        m_texture, FloatRect{float(x), float(y), float(x + r.width), float(y + r.height)}, AtlasUV(r, textureSize), color);
}

RectF FontData::draw(const String& text, const Vec2& pos, const ColorF& color, double lineSpacing) {
    if (!renderGlyphs(text)) return RectF(pos, 0, 0);
    // The order matters: glyphs are cached, the atlas uploaded, and only then the texture size
    // read, since the upload may have made a taller texture.
    updateTexture();
    IHalvernRenderer2D* renderer = HalvernEngine::instance->getRenderer2D();
    const Point textureSize = m_texture.size();
    const Float4 color4 = color.toFloat4();
    const detail::TextRun run = detail::PlaceText(
        text, pos, Step(*this, lineSpacing), Finder(*this), Box, [&](const GlyphInfo& r, const detail::GlyphBox&, double x, double y) {
            renderer->addTextureRegion(m_texture, FloatRect{float(x), float(y), float(x + r.width), float(y + r.height)},
                                       AtlasUV(r, textureSize), color4);
        });
    // Two lines at a height of 24 and a spacing of 1.5 give a rectangle 72 high.
    if (run.lines > 0) return RectF(pos.x, pos.y, run.right - pos.x, run.lines * m_height * lineSpacing);
    return RectF(pos, 0, 0);
}

// Measuring needs the cached records alone, so the glyphs are rendered but no texture is uploaded.
RectF FontData::region(const String& text, double lineSpacing) {
    if (!renderGlyphs(text)) return RectF(0, 0, 0, 0);
    const detail::TextRun run = detail::MeasureText(text, Step(*this, lineSpacing), Finder(*this), Box);
    if (!run.any) return RectF(0, 0, 0, 0);
    return RectF(0, 0, run.right, run.lines * m_height * lineSpacing);
}

RectF FontData::boundingRect(const String& text, double lineSpacing) {
    if (!renderGlyphs(text)) return RectF(0, 0, 0, 0);
    return detail::TextBounds(text, Step(*this, lineSpacing), m_ascent, Finder(*this), Box);
}

// Expects the glyphs of text to be cached and uploaded already; it does neither itself.
void FontData::drawLaidOut(const String& text, const Vec2& pos, const ColorF& color, double lineSpacing) {
    const Float4 color4 = color.toFloat4();
    detail::PlaceText(text, pos, Step(*this, lineSpacing), Finder(*this), Box,
                      [&](const GlyphInfo& r, const detail::GlyphBox&, double x, double y) { drawGlyph(r, x, y, color4); });
}

// Works in two passes: the text is first copied into laid with line breaks put in where it must
// wrap, then drawn in one go. If the height runs out, the last line is shortened to make room for
// three dots. True only when the whole text fitted.
bool FontData::drawInArea(const String& text, const RectF& area, const ColorF& color, double lineSpacing) {
    if (!renderGlyphs(text)) return false;
    updateTexture();
    if (area.h < m_height) return false;

    String laid;
    laid.reserve(text.size() + 8);
    double x = 0, used = 0;
    const double step = m_height * lineSpacing;
    bool overflow = false;
    for (const char32_t ch : text) {
        const CharClass kind = Classify(ch);
        if (kind == CharClass::Control) continue;
        if (kind == CharClass::LineBreak) {
            used += step;
            // used is the distance from the first line's top to this one's. With a height of 24, a
            // spacing of 1 and an area 50 high, the second line fits (48) and the third does not
            // (72).
            if (m_height + used > area.h) {
                overflow = true;
                break;
            }
            laid.push_back(ch);
            x = 0;
            continue;
        }
        const GlyphInfo* r = nullptr;
        // A character without a cached glyph is left out of laid and takes no room.
        if (kind == CharClass::Drawable && !(r = findGlyph(ch))) continue;
        // Room this character needs on the line, and the pen advance it adds.
        const double need = r ? r->offsetX + r->width : m_tabWidth;
        const double advance = r ? r->xAdvance : m_tabWidth;
        // The bitmap's right edge decides, not the advance. In an area 100 wide with x at 90, a
        // glyph needing 9 fits even if its advance of 11 takes x to 101.
        if (x + need <= area.w) {
            laid.push_back(ch);
            x += advance;
            continue;
        }
        used += step;
        if (m_height + used > area.h) {
            overflow = true;
            break;
        }
        // A character wider than the area would not fit on a line of its own either. Nothing has
        // been drawn at this point, so the lines laid so far are dropped too.
        if (advance > area.w) return false;
        laid.push_back(U'\n');
        laid.push_back(ch);
        x = advance;
    }

    if (!overflow) {
        drawLaidOut(laid, area.pos(), color, lineSpacing);
        return true;
    }

    // The dot may not be in the text, so it is cached only now, and the atlas may need another
    // upload before drawing.
    if (!renderGlyphs(U".")) return false;
    updateTexture();
    const GlyphInfo* dot = findGlyph(U'.');
    // Room for three dots: two advances and the extent of the last one. An offset of 1, a width of
    // 2 and an advance of 5 give 13.
    const double need = dot ? dot->offsetX + dot->width + 2.0 * dot->xAdvance : 0.0;
    // Takes characters off the end of the last line, giving back the advance each had added, until
    // the dots fit. It stops at a line break, so earlier lines stay whole.
    while (!laid.empty() && laid.back() != U'\n' && area.w - x < need) {
        const char32_t last = laid.back();
        laid.pop_back();
        if (last == U'\t') {
            x -= m_tabWidth;
        } else if (const GlyphInfo* r = findGlyph(last)) {
            x -= r->xAdvance;
        }
    }
    // When even the emptied line is too narrow, the text is drawn without dots.
    if (dot && area.w - x >= need) laid.append(U"...");
    drawLaidOut(laid, area.pos(), color, lineSpacing);
    return false;
}

Array<Glyph> FontData::getGlyphs(const String& text) {
    // Without a face the array still has one default entry per character, so indices into the text
    // stay valid.
    if (!renderGlyphs(text)) return Array<Glyph>(text.size());
    return glyphList(text, false);
}

Array<Glyph> FontData::getVerticalGlyphs(const String& text) {
    if (!renderVerticalGlyphs(text)) return Array<Glyph>(text.size());
    return glyphList(text, true);
}

Array<Glyph> FontData::glyphList(const String& text, bool vertical) {
    // The glyphs receive regions of m_texture below, so the atlas must be uploaded before the
    // loop.
    updateTexture();
    Array<Glyph> glyphs(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        Glyph& g = glyphs[i];
        g.codePoint = text[i];
        g.index = static_cast<int32>(i);
        // Line breaks, controls and characters without a record keep the default metrics; only
        // their code point and index are set.
        const CharClass kind = Classify(text[i]);
        if (kind == CharClass::Tab) {
            g.xAdvance = m_tabWidth;
            if (vertical) g.yAdvance = m_tabWidth;
        } else if (kind == CharClass::Drawable) {
            // The vertical form of U+3042 is looked up as 0x80003042.
            if (const GlyphInfo* r = findGlyph(uint32(text[i]) | (vertical ? VerticalKeyBit : 0u))) {
                g.texture = m_texture(r->x, r->y, r->width, r->height);
                g.offset = Point(r->offsetX, r->offsetY);
                g.bearingY = r->bearingY;
                g.xAdvance = r->xAdvance;
                if (vertical) g.yAdvance = r->yAdvance;
            }
        }
    }
    return glyphs;
}

Array<int32> FontData::getXAdvances(const String& text) {
    // Unlike getGlyphs, this gives an empty array without a face. Otherwise there is one entry per
    // character, 0 for line breaks, controls and uncached glyphs.
    if (!renderGlyphs(text)) return {};
    Array<int32> advances(text.size(), 0);
    for (size_t i = 0; i < text.size(); ++i) {
        const CharClass kind = Classify(text[i]);
        if (kind == CharClass::Tab) {
            advances[i] = m_tabWidth;
        } else if (kind == CharClass::Drawable) {
            if (const GlyphInfo* r = findGlyph(text[i])) advances[i] = r->xAdvance;
        }
    }
    return advances;
}

// Goes round the atlas: each drawn character is loaded and rendered by FreeType again, and no
// record or texture is used. The atlas's size bounds still apply, through loadStyled.
Rect FontData::paint(Image& dst, bool overwrite, const String& text, const Point& pos, const Color& color,
                     double lineSpacing) {
    Vec2 pen(pos.x, pos.y);
    int32 lines = 0;
    double right = kSmallestNormal;
    Image glyphImage;
    for (const char32_t ch : text) {
        const CharClass kind = Classify(ch);
        if (kind == CharClass::LineBreak) {
            ++lines;
            pen.x = pos.x;
            pen.y += m_height * lineSpacing;
            continue;
        }
        if (kind == CharClass::Tab) {
            pen.x += m_tabWidth;
            right = std::max(right, pen.x);
            continue;
        }
        if (kind == CharClass::Control || !m_face.isOpen()) continue;
        // The first drawn character opens line one and each line break adds one, so "a\nb" counts
        // two lines.
        if (lines == 0) lines = 1;
        uint32 glyphIndex = 0;
        FontFace* face = faceFor(ch, glyphIndex);
        if (!face) face = &m_face;  // glyph 0: the face's .notdef
        // A glyph that fails is skipped without moving the pen.
        if (!loadStyled(*face, glyphIndex)) continue;
        const FT_GlyphSlot slot = face->face()->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const bool coverage = detail::IsCoverageBitmap(bitmap);
        // An empty bitmap, such as a space's, is not painted but still advances the pen below.
        if (coverage && bitmap.width > 0 && bitmap.rows > 0 && bitmap.width <= Image::MaxSide &&
            bitmap.rows <= Image::MaxSide) {
            // One image serves all characters; the loop sets every pixel, so nothing of the
            // previous glyph remains.
            glyphImage.resize(bitmap.width, bitmap.rows);
            for (uint32 y = 0; y < bitmap.rows; ++y) {
                Color* out = glyphImage[y];
                for (uint32 x = 0; x < bitmap.width; ++x) out[x] = Color(255, 255, 255, detail::BitmapCoverage(bitmap, x, y));
            }
            // With an ascent of 19, a bitmap top of 14 and the pen at y 24 the bitmap lands at row
            // 29. The pen keeps fractions from the line spacing, which are cut off only here.
            const Point at(slot->bitmap_left + static_cast<int32>(pen.x),
                           m_ascent - slot->bitmap_top + static_cast<int32>(pen.y));
            if (overwrite) glyphImage.overwrite(dst, at, color);
            else glyphImage.paint(dst, at, color);
        }
        right = std::max(right, pen.x + (coverage ? bitmap.width : 0));
        pen.x += static_cast<int32>(slot->metrics.horiAdvance / 64);
    }
    if (lines > 0) {
        return Rect(pos.x, pos.y, static_cast<int32>(right - pos.x), static_cast<int32>(lines * m_height * lineSpacing));
    }
    return Rect(pos.x, pos.y, 0, 0);
}

} // namespace hvn
