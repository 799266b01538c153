// Text layout over the distance-field glyphs: drawing by scaling the atlas regions, measuring
// and glyph lists. Every length is multiplied by size / baseSize.
//
// Characters are classed as the bitmap fonts class them (text_char_class.hpp); a character whose
// glyph could not be rendered (atlas full, broken glyph) is treated like a control.
#include <algorithm>

#include "framework/core/values/color.hpp"
#include "framework/font/sdf_font_data.hpp"
#include "framework/font/text_char_class.hpp"
#include "framework/media/texture_region.hpp"

namespace hvn {
namespace {

using detail::CharClass;
using detail::Classify;
constexpr double kSdfSmallestNormal = detail::SmallestNormal;
constexpr double kSdfLargest = detail::LargestDouble;

} // namespace

RectF SDFFontData::draw(double size, StringView text, const Vec2& pos, const ColorF& color, double lineSpacing) {
    if (!renderGlyphs(text)) return RectF(pos, 0, 0);
    const double k = size / m_baseSize;
    Vec2 pen = pos;
    int32 lines = 0;
    double right = kSdfSmallestNormal;
    for (const char32_t ch : text) {
        switch (Classify(ch)) {
        case CharClass::LineBreak:
            ++lines;
            pen.x = pos.x;
            pen.y += lineSpacing * m_height * k;
            break;
        case CharClass::Tab:
            pen.x += k * m_tabWidth;
            right = std::max(right, pen.x);
            break;
        case CharClass::Control: break;
        case CharClass::Drawable: {
            const SDFGlyphInfo* r = findGlyph(ch);
            if (!r) break;
            const RectF& b = r->bitmapRect;
            const RectF d = m_texture(b.x, b.y, b.w, b.h).scaled(k).draw(pen.x + k * r->offset.x, pen.y + k * r->offset.y,
                                                                         color);
            right = std::max(right, d.x + k * r->xAdvance);
            if (lines == 0) lines = 1;
            pen.x += k * r->xAdvance;
            break;
        }
        }
    }
    if (lines == 0) return RectF(pos, 0, 0);
    return RectF(pos.x, pos.y, right - pos.x, lineSpacing * m_height * k * lines);
}

RectF SDFFontData::region(double size, StringView text, double lineSpacing) {
    if (!renderGlyphs(text)) return RectF(0, 0, 0, 0);
    const double k = size / m_baseSize;
    double x = 0;
    int32 lines = 0;
    double right = kSdfSmallestNormal;
    bool any = false;
    for (const char32_t ch : text) {
        switch (Classify(ch)) {
        case CharClass::LineBreak:
            ++lines;
            x = 0;
            break;
        case CharClass::Tab:
            any = true;
            x += k * m_tabWidth;
            right = std::max(right, x);
            break;
        case CharClass::Control: break;
        case CharClass::Drawable: {
            const SDFGlyphInfo* r = findGlyph(ch);
            if (!r) break;
            any = true;
            if (lines == 0) lines = 1;
            x += k * r->xAdvance;
            right = std::max(right, x);
            break;
        }
        }
    }
    if (!any) return RectF(0, 0, 0, 0);
    return RectF(0, 0, right, lineSpacing * m_height * k * lines);
}

RectF SDFFontData::boundingRect(double size, StringView text, double lineSpacing) {
    if (!renderGlyphs(text)) return RectF(0, 0, 0, 0);
    const double k = size / m_baseSize;
    double x = 0, y = 0;
    double left = kSdfLargest, top = kSdfLargest, right = kSdfSmallestNormal, bottom = kSdfSmallestNormal;
    for (const char32_t ch : text) {
        switch (Classify(ch)) {
        case CharClass::LineBreak:
            x = 0;
            y += lineSpacing * m_height * k;
            break;
        case CharClass::Tab:
            left = std::min(left, x);
            top = std::min(top, y + k * m_ascender);
            bottom = std::max(bottom, y);
            x += k * m_tabWidth;
            right = std::max(right, x);
            break;
        case CharClass::Control: break;
        case CharClass::Drawable: {
            const SDFGlyphInfo* r = findGlyph(ch);
            if (!r) break;
            double w = r->bitmapRect.w;
            const double h = r->bitmapRect.h;
            if (w == 0 && h == 0) w = r->xAdvance;
            const double gx = x + k * r->offset.x, gy = y + k * r->offset.y;
            left = std::min(left, gx);
            top = std::min(top, gy);
            right = std::max(right, gx + k * w);
            bottom = std::max(bottom, gy + k * h);
            x += k * r->xAdvance;
            break;
        }
        }
    }
    if (left == kSdfLargest && top == kSdfLargest) return RectF(0, 0, 0, 0);
    return RectF(left, top, right - left, bottom - top);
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
