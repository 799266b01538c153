// FontData: opening the faces, the glyph cache and its atlas, the texture upload, outlines.
#include "framework/font/font_data.hpp"

#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/font/glyph_bitmap.hpp"
#include "framework/media/texture_format.hpp"

namespace hvn {
namespace {

// Fully transparent white. renderGlyph writes only the alpha of a glyph's pixels, so every atlas
// pixel stays white and the text colour can be applied when drawing.
constexpr Color kBackground{255, 255, 255, 0};
// The atlas height is kept a multiple of this: its first height and the step it grows by.
constexpr int32 kRowStep = 256;

// A strike is a bitmap stored in the font for one size. With noBitmap set FreeType ignores strikes
// and loads the outline.
FT_Int32 LoadFlags(bool noBitmap) { return noBitmap ? FT_LOAD_NO_BITMAP : FT_LOAD_DEFAULT; }

} // namespace

namespace detail {
int32 AtlasWidthForFontSize(int32 fontSize) {
    if (fontSize <= 16) return 512;
    if (fontSize <= 32) return 768;
    if (fontSize <= 48) return 1024;
    if (fontSize <= 64) return 1536;
    return 2048;
}
} // namespace detail

FontData::FontData() {
    m_glyphTable.max_load_factor(0.9f);
    m_verticalMap.max_load_factor(0.9f);
    // Initialised although no face is open: renderGlyphs then returns false, and the layout calls
    // answer with empty results.
    m_initialized = true;
}

FontData::FontData(FontLibrary* library, const FilePath& path, const FilePath& fallbackPath, int32 fontSize, int32 style,
                   std::shared_ptr<const std::vector<Byte>> checked) {
    m_glyphTable.max_load_factor(0.9f);
    m_verticalMap.max_load_factor(0.9f);
    // Each early return from here on leaves m_initialized false, which is how the caller learns
    // that opening failed.
    if (fontSize < 1 || fontSize > 256 || !library) return;

    if (!(checked ? m_face.open(*library, std::move(checked), path) : m_face.open(*library, path))) return;
    FT_Face face = m_face.face();
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(fontSize)) != 0) return;

    if (m_fallbackFace.open(*library, fallbackPath)) {
        FT_Set_Pixel_Sizes(m_fallbackFace.face(), 0, static_cast<FT_UInt>(fontSize));
    }

    m_familyName = Unicode::Widen(face->family_name ? face->family_name : "");
    m_styleName = Unicode::Widen(face->style_name ? face->style_name : "");
    m_fontSize = fontSize;
    // FreeType gives these metrics in 1/64 pixel, with the descender negative below the baseline.
    // An ascender of 1216 and a descender of -320 give an ascent of 19, a descent of 5 and a
    // height of 24.
    m_ascent = static_cast<int32>(face->size->metrics.ascender / 64);
    m_descent = -static_cast<int32>(face->size->metrics.descender / 64);
    m_height = m_ascent + m_descent;
    m_bold = (style & 1) != 0;
    m_italic = (style & 2) != 0;
    // The sense is inverted: strikes are used only when bit 4 of the style is set.
    m_noBitmap = (style & 4) == 0;

    // The space's advance alone: its bitmap is neither needed nor decoded.
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, 32), LoadFlags(m_noBitmap) | FT_LOAD_BITMAP_METRICS_ONLY) == 0) {
        // A tab is four spaces wide. Multiplying before dividing keeps the fraction: an advance of
        // 352 (5.5 pixels) gives 22, where truncating first would give 20.
        m_tabWidth = static_cast<int32>(face->glyph->metrics.horiAdvance * 4 / 64);
    } else {
        m_tabWidth = fontSize * 4;
    }
    m_initialized = true;
}

FontData::~FontData() = default;

// The table maps a key to an index into m_glyphs, so several keys can share one record. Don't hold
// the pointer across a call that renders glyphs, since m_glyphs may grow and move its records.
const GlyphInfo* FontData::findGlyph(uint32 key) const {
    const auto it = m_glyphTable.find(key);
    return it == m_glyphTable.end() ? nullptr : &m_glyphs[it->second];
}

// Glyph index 0 is the face's .notdef, so 0 from FT_Get_Char_Index means the face lacks the
// character. On a null return glyphIndex is 0 if the main face is open, and untouched if it is
// not.
FontFace* FontData::faceFor(char32_t ch, uint32& glyphIndex) {
    if (!m_face.isOpen()) return nullptr;
    glyphIndex = FT_Get_Char_Index(m_face.face(), ch);
    if (glyphIndex != 0) return &m_face;
    if (m_fallbackFace.isOpen()) {
        glyphIndex = FT_Get_Char_Index(m_fallbackFace.face(), ch);
        if (glyphIndex != 0) return &m_fallbackFace;
    }
    glyphIndex = 0;
    return nullptr;
}

// All characters that no face has share one record, rendered from the main face on first need. A
// failure is remembered too, so later missing characters don't load it again.
bool FontData::enterNotdef(uint32 key) {
    if (!m_notdefRendered) {
        if (m_notdefFailed) return false;
        if (!renderGlyph(m_face, 0)) {
            m_notdefFailed = true;
            return false;
        }
        m_atlasDirty = true;
        // renderGlyph appends its record last, so the index must be taken before another glyph is
        // rendered.
        m_notdefIndex = static_cast<uint32>(m_glyphs.size() - 1);
        m_notdefRendered = true;
    }
    m_glyphTable.emplace(key, m_notdefIndex);
    return true;
}

// True means that there is a face, not that every glyph was cached: a character that failed is in
// m_failedKeys and findGlyph returns null for it.
bool FontData::renderGlyphs(StringView text) {
    if (!m_face.isOpen()) return false;
    for (const char32_t ch : text) {
        // Repeated characters and earlier failures stop here, before FreeType is asked for
        // anything.
        if (m_glyphTable.contains(ch) || m_failedKeys.contains(ch)) continue;
        uint32 glyphIndex = 0;
        if (FontFace* face = faceFor(ch, glyphIndex)) {
            if (renderGlyph(*face, glyphIndex)) {
                m_atlasDirty = true;
                m_glyphTable.emplace(ch, static_cast<uint32>(m_glyphs.size() - 1));
            } else {
                m_failedKeys.insert(ch);
            }
            continue;
        }
        if (!enterNotdef(ch)) m_failedKeys.insert(ch);
    }
    return true;
}

bool FontData::renderVerticalGlyphs(StringView text) {
    if (!m_face.isOpen()) return false;
    // The substitution table is built once, on the first vertical text, and must be there before
    // the lookups in m_verticalMap below.
    if (!m_verticalTableGenerated) generateVerticalGlyphTable();
    for (const char32_t ch : text) {
        const uint32 key = uint32(ch) | VerticalKeyBit;
        if (m_glyphTable.contains(key) || m_failedKeys.contains(key)) continue;
        // Enters the glyph just rendered. With bothKeys it also serves the plain code point,
        // because the glyph is the same in horizontal text and would otherwise take atlas space
        // twice.
        const auto entered = [&](bool bothKeys) {
            m_atlasDirty = true;
            const uint32 index = static_cast<uint32>(m_glyphs.size() - 1);
            m_glyphTable.emplace(key, index);
            if (bothKeys) m_glyphTable.emplace(ch, index);
        };
        const auto horizontal = m_glyphTable.find(ch);
        uint32 glyphIndex = FT_Get_Char_Index(m_face.face(), ch);
        if (glyphIndex != 0) {
            // The map's keys are 16-bit glyph indices. Without the range check index 0x10005 would
            // be cut to 5 and find another glyph's substitute.
            const auto vertical = glyphIndex <= 0xFFFF ? m_verticalMap.find(static_cast<uint16>(glyphIndex))
                                                       : m_verticalMap.end();
            if (vertical != m_verticalMap.end()) {
                // A substituted form is a different picture, so it gets its own record under the
                // vertical key alone.
                if (renderGlyph(m_face, vertical->second)) entered(false);
                else m_failedKeys.insert(key);
            } else if (horizontal != m_glyphTable.end()) {
                // No vertical form exists and the horizontal one is cached already, so the
                // vertical key points at the same record.
                m_glyphTable.emplace(key, horizontal->second);
            } else if (renderGlyph(m_face, glyphIndex)) {
                entered(true);
            } else {
                m_failedKeys.insert(key);
            }
            continue;
        }
        // m_verticalMap holds glyph indices of the main face, so it is not consulted for the
        // fallback face, whose ordinary glyph is used.
        if (m_fallbackFace.isOpen() && (glyphIndex = FT_Get_Char_Index(m_fallbackFace.face(), ch)) != 0) {
            if (horizontal != m_glyphTable.end()) {
                m_glyphTable.emplace(key, horizontal->second);
            } else if (renderGlyph(m_fallbackFace, glyphIndex)) {
                entered(true);
            } else {
                m_failedKeys.insert(key);
            }
            continue;
        }
        if (!enterNotdef(key)) m_failedKeys.insert(key);
    }
    return true;
}

// Two columns stay free on each side of a glyph that fills a row: at font size 16 the atlas is 512
// wide and the widest bitmap is 508.
int64 FontData::rowRoom() const { return detail::AtlasWidthForFontSize(m_fontSize) - 4; }

bool FontData::fitsAtlas(int64 width, int64 rows) const { return width <= rowRoom() && rows <= MaxAtlasHeight; }

bool FontData::loadStyled(FontFace& face, uint32 glyphIndex) {
    ++m_glyphLoads;
    // A strike's bitmap is refused before FreeType decodes it, by the bound the atlas sets.
    if (!face.loadGlyph(glyphIndex, LoadFlags(m_noBitmap), rowRoom(), MaxAtlasHeight)) return false;
    FT_GlyphSlot slot = face.face()->glyph;
    // Styling comes before the outline is measured below, because both calls change its extent.
    // Emboldening can also widen a strike's bitmap, which renderGlyph measures again.
    if (m_bold) FT_GlyphSlot_Embolden(slot);
    if (m_italic) FT_GlyphSlot_Oblique(slot);
    if (slot->format == FT_GLYPH_FORMAT_BITMAP) return true; // a strike's, measured before it was decoded
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    // Refused before FreeType allocates its bitmap, by the bound the atlas sets afterwards.
    const detail::BitmapSides sides = detail::OutlineBitmapSides(slot);
    return fitsAtlas(sides.width, sides.rows) && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0;
}

// On success the new record is the last of m_glyphs, which the callers rely on. On failure no
// record is added, though the pen may have moved already.
bool FontData::renderGlyph(FontFace& face, uint32 glyphIndex) {
    if (!loadStyled(face, glyphIndex)) return false;
    const FT_GlyphSlot slot = face.face()->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // An empty bitmap (a space) has no pixel mode worth checking.
    if (bitmap.width != 0 && bitmap.rows != 0 && !detail::IsCoverageBitmap(bitmap)) return false;
    const int32 width = static_cast<int32>(bitmap.width);
    const int32 rows = static_cast<int32>(bitmap.rows);

    // A bitmap wider than a row (only a broken face gives one) would be written outside the atlas.
    if (!fitsAtlas(width, rows)) return false;
    // The atlas is created with the first glyph. Its width depends on the font size alone and
    // stays fixed, as records hold pixel positions; only the height grows.
    if (m_atlas.isEmpty()) m_atlas = Image(size_t(detail::AtlasWidthForFontSize(m_fontSize)), size_t(kRowStep), kBackground);
    const int32 atlasWidth = m_atlas.width();

    m_penX += 2;
    // In a 512-wide atlas with the pen at 502, a glyph 20 wide would need 524 columns, so it
    // starts a new row at column 2. With a vertical advance of 20 pixels the pen moves down 24.
    if (m_penX + 2 + width > atlasWidth) {
        m_penX = 2;
        // A negative advance from a broken face must not move the pen upwards.
        m_penY += std::max<int32>(0, static_cast<int32>(slot->metrics.vertAdvance / 64)) + 4;
    }
    const int64 needed = int64(m_penY) + rows + 2;
    if (needed > m_atlas.height()) {
        // Rounds the needed height up to a whole step. With the pen at row 240 and 20 rows, 262
        // are needed, and 517 / 256 * 256 gives 512.
        const int64 newHeight = (int64(m_penY) + rows + 257) / kRowStep * kRowStep;
        // The atlas is full for this glyph. The caller records the failure, so it is not tried
        // again.
        if (newHeight > MaxAtlasHeight) return false;
        m_atlas.resizeRows(static_cast<size_t>(newHeight), kBackground);
    }

    GlyphInfo info;
    info.x = m_penX;
    info.y = m_penY;
    info.width = width;
    info.height = rows;
    info.offsetX = slot->bitmap_left;
    // Measured from the top of the line: an ascent of 19 and a bitmap top 14 above the baseline
    // put the bitmap 5 pixels down.
    info.offsetY = m_ascent - slot->bitmap_top;
    info.bearingY = slot->bitmap_top;
    info.xAdvance = static_cast<int32>(slot->metrics.horiAdvance / 64);
    info.yAdvance = static_cast<int32>(slot->metrics.vertAdvance / 64);

    for (int32 y = 0; y < rows; ++y) {
        Color* row = m_atlas[static_cast<size_t>(m_penY + y)] + m_penX;
        for (int32 x = 0; x < width; ++x) row[x].a = detail::BitmapCoverage(bitmap, uint32(x), uint32(y));
    }
    // Together with the 2 added before the next glyph this leaves four clear columns between
    // neighbours: a glyph at column 2, 10 wide, is followed by one at column 16.
    m_penX += width + 2;
    m_glyphs.push_back(info);
    return true;
}

void FontData::updateTexture() {
    if (!m_atlasDirty) return;
    const HalvernEngine* engine = HalvernEngine::instance;
    if (!engine || !engine->getTexture()) return;  // nothing to upload to; stays dirty
    const bool empty = m_texture.isEmpty();
    const Point oldSize = empty ? Point(0, 0) : m_texture.size();
    // At an unchanged size the texture is refilled in place; when the atlas has grown, or on the
    // first upload, a new texture is made.
    if (!empty && oldSize == m_atlas.size()) {
        m_texture.fill(m_atlas);
    } else {
        m_texture = DynamicTexture(m_atlas, TextureFormat::R8G8B8A8_Unorm, TextureDesc::Unmipped);
        if (empty) {
            Logger.write(LogKind::Debug, FormatPlaceholders(U"ℹ️ Created font texture (size: {0}x{1})", m_atlas.width(),
                                                            m_atlas.height()));
        } else {
            Logger.write(LogKind::Debug,
                         FormatPlaceholders(U"ℹ️ Font texture resized ({0}x{1} -> {2}x{3})", oldSize.x, oldSize.y,
                                            m_atlas.width(), m_atlas.height()));
        }
    }
    m_atlasDirty = false;
}

// Uploads pending glyphs first, so the reference shows the atlas as it is now. A later growth of
// the atlas replaces the texture behind it.
const Texture& FontData::getTexture() {
    updateTexture();
    return m_texture;
}

namespace {

// Collects what FT_Outline_Decompose reports. Each move opens a contour, and each segment is
// stored with its start point first: two points for a line, three for a quadratic curve, four for
// a cubic one. FreeType passes only end and control points, so current carries the start over. The
// callbacks return 0 because any other value stops the walk.
struct OutlineSink {
    OutlineGlyph contours;
    Vec2 current;

    static Vec2 P(const FT_Vector* v) { return Vec2(double(v->x), double(v->y)); }
    void add(std::initializer_list<Vec2> points) {
        if (contours.empty()) contours.emplace_back();  // a segment before any move starts one
        contours.back().emplace_back(points);
    }
    static int MoveTo(const FT_Vector* to, void* user) {
        auto* s = static_cast<OutlineSink*>(user);
        s->contours.emplace_back();
        s->current = P(to);
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user) {
        auto* s = static_cast<OutlineSink*>(user);
        s->add({s->current, P(to)});
        s->current = P(to);
        return 0;
    }
    static int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
        auto* s = static_cast<OutlineSink*>(user);
        s->add({s->current, P(c), P(to)});
        s->current = P(to);
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* s = static_cast<OutlineSink*>(user);
        s->add({s->current, P(c1), P(c2), P(to)});
        s->current = P(to);
        return 0;
    }
};

} // namespace

// Only the main face is asked, and the bold and italic styling is not applied. A missing character
// gives an empty result rather than .notdef.
OutlineGlyph FontData::getOutlineGlyph(char32_t ch) {
    if (!m_face.isOpen()) return {};
    const FT_UInt index = FT_Get_Char_Index(m_face.face(), ch);
    if (index == 0) return {};
    // Without NO_BITMAP the slot could hold a strike, which has no outline to walk.
    if (FT_Load_Glyph(m_face.face(), index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT) != 0) return {};
    FT_Outline_Funcs funcs{};
    funcs.move_to = &OutlineSink::MoveTo;
    funcs.line_to = &OutlineSink::LineTo;
    funcs.conic_to = &OutlineSink::ConicTo;
    funcs.cubic_to = &OutlineSink::CubicTo;
    OutlineSink sink;
    FT_Outline_Decompose(&m_face.face()->glyph->outline, &funcs, &sink);
    // Turns 1/64 pixels with y upwards into pixels with y downwards, the baseline at 0: (640,
    // 1280) becomes (10, -20).
    for (auto& contour : sink.contours)
        for (auto& segment : contour)
            for (Vec2& p : segment) p = Vec2(p.x / 64, -p.y / 64);
    // A member of a local is not moved by a plain return, so without std::move the contours would
    // be copied.
    return std::move(sink.contours);
}

} // namespace hvn
