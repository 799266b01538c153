// Text layout over the distance-field glyphs: drawing by scaling the atlas regions, measuring
// and glyph lists. Every length is multiplied by size / baseSize.
//
// Characters are classed as the bitmap fonts class them (text_char_class.hpp); a character whose
// glyph could not be rendered (atlas full, broken glyph) is treated like a control.
#include <algorithm>

#include "framework/core/values/color.hpp"
#include "framework/font/sdf_font_data.hpp"
#include "framework/font/text_char_class.hpp"
#include "framework/font/text_walk.hpp"
#include "framework/media/texture_region.hpp"

namespace hvn {
namespace {

using detail::CharClass;
using detail::Classify;

// The glyphs of a font drawn k times its base size, as the text walk places them; an empty glyph
// covers its advance.
auto Boxes(double k) {
    return [k](const SDFGlyphInfo& r) {
        const RectF& b = r.bitmapRect;
        const double w = b.w == 0 && b.h == 0 ? r.xAdvance : b.w;
        return detail::GlyphBox{k * r.offset.x, k * r.offset.y, k * w, k * b.h, k * r.xAdvance};
    };
}

auto Finder(const SDFFontData& font) {
    return [&font](char32_t ch) { return font.findGlyph(ch); };
}

} // namespace

RectF SDFFontData::draw(double size, StringView text, const Vec2& pos, const ColorF& color, double lineSpacing) {
    if (!renderGlyphs(text)) return RectF(pos, 0, 0);
    const double k = size / m_baseSize;
    const detail::TextRun run = detail::PlaceText(
        text, pos, {lineSpacing * m_height * k, k * m_tabWidth}, Finder(*this), Boxes(k),
        [&](const SDFGlyphInfo& r, const detail::GlyphBox&, double x, double y) {
            const RectF& b = r.bitmapRect;
            m_texture(b.x, b.y, b.w, b.h).scaled(k).draw(x, y, color);
        });
    if (run.lines == 0) return RectF(pos, 0, 0);
    return RectF(pos.x, pos.y, run.right - pos.x, lineSpacing * m_height * k * run.lines);
}

RectF SDFFontData::region(double size, StringView text, double lineSpacing) {
    if (!renderGlyphs(text)) return RectF(0, 0, 0, 0);
    const double k = size / m_baseSize;
    const detail::TextRun run =
        detail::MeasureText(text, {lineSpacing * m_height * k, k * m_tabWidth}, Finder(*this), Boxes(k));
    if (!run.any) return RectF(0, 0, 0, 0);
    return RectF(0, 0, run.right, lineSpacing * m_height * k * run.lines);
}

RectF SDFFontData::boundingRect(double size, StringView text, double lineSpacing) {
    if (!renderGlyphs(text)) return RectF(0, 0, 0, 0);
    const double k = size / m_baseSize;
    return detail::TextBounds(text, {lineSpacing * m_height * k, k * m_tabWidth}, k * m_ascender, Finder(*this),
                              Boxes(k));
}

Array<double> SDFFontData::getXAdvances(double size, StringView text) {
    if (!renderGlyphs(text)) return {};
    const double k = size / m_baseSize;
    Array<double> advances;
    advances.reserve(text.size());
    for (const char32_t ch : text) {
        switch (Classify(ch)) {
        case CharClass::Tab: advances.push_back(k * m_tabWidth); break;
        case CharClass::Drawable: {
            const SDFGlyphInfo* r = findGlyph(ch);
            advances.push_back(r ? k * r->xAdvance : 0.0);
            break;
        }
        default: advances.push_back(0.0); break;
        }
    }
    return advances;
}

Array<SDFGlyph> SDFFontData::getGlyphs(StringView text) {
    if (!renderGlyphs(text)) return Array<SDFGlyph>(text.size());
    Array<SDFGlyph> glyphs;
    glyphs.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t ch = text[i];
        SDFGlyph& g = glyphs.emplace_back();
        g.codePoint = ch;
        g.index = static_cast<int32>(i);
        const CharClass kind = Classify(ch);
        if (kind == CharClass::Tab) {
            g.xAdvance = m_tabWidth;
        } else if (kind == CharClass::Drawable) {
            if (const SDFGlyphInfo* r = findGlyph(ch)) {
                const RectF& b = r->bitmapRect;
                g.texture = m_texture(b.x, b.y, b.w, b.h);
                g.offset = r->offset;
                g.bearingY = r->bearingY;
                g.xAdvance = r->xAdvance;
            }
        }
    }
    return glyphs;
}

} // namespace hvn
