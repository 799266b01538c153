// SDFFontData: opening the faces, rendering glyphs as distance fields into the atlas, the texture.
#include "framework/font/sdf_font_data.hpp"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/font/font_data.hpp"
#include "framework/font/msdf_outline.hpp"
#include "framework/media/texture_format.hpp"

namespace hvn {
namespace {

constexpr Color kEmpty{0, 0, 0, 0};
// The atlas starts at this height and grows in multiples of it, so that not every new row of
// glyphs forces a resize.
constexpr int32 kSdfRowStep = 256;

const char32_t* BoolText(bool value) { return value ? U"true" : U"false"; }

} // namespace

// Counts as initialised although no face is open; renderGlyphs then returns false.
SDFFontData::SDFFontData() {
    m_glyphTable.max_load_factor(0.9f);
    m_initialized = true;
}

// Each early return leaves the object without m_initialized being set here; it is set only after
// all the metrics are read.
SDFFontData::SDFFontData(FontLibrary* library, const FilePath& path, const FilePath& fallbackPath, int32 baseSize,
                         int32 style) {
    m_glyphTable.max_load_factor(0.9f);
    // Lengths are divided by the base size: a size below 1 has no meaning.
    if (!library || baseSize < 1) return;

    if (!m_face.open(*library, path)) return;
    FT_Face face = m_face.face();
    // A width of 0 tells FreeType to use the height for both. units_per_EM is 0 for faces that are
    // not scalable, and m_scale would then be 0 and a divisor in renderGlyph.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(baseSize)) != 0 || face->units_per_EM == 0) return;

    // The fallback is optional: failure to open it is not an error, and renderGlyphs checks it
    // before use.
    m_fallbackFace.open(*library, fallbackPath);

    m_familyName = Unicode::Widen(face->family_name ? face->family_name : "");
    m_styleName = Unicode::Widen(face->style_name ? face->style_name : "");
    // Shape units are font units / 64, so this is the em size in shape units: 1024 units per em
    // give 16.
    m_scale = face->units_per_EM / 64.0;
    m_baseSize = baseSize;
    m_ascender = face->size->metrics.ascender / 64.0;
    // FreeType gives the descender as negative below the baseline; it is negated so that the
    // height is a plain sum.
    m_descender = -face->size->metrics.descender / 64.0;
    m_height = m_ascender + m_descender;
    m_bold = (style & 1) != 0;
    m_italic = (style & 2) != 0;
    // A tab is four space advances wide. This load is scaled to the base size, so the advance is
    // in 1/64 pixels.
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, U' '), FT_LOAD_NO_BITMAP) == 0) {
        m_tabWidth = 4.0 * face->glyph->advance.x / 64.0;
    }

    Logger.write(LogKind::Debug,
                 FormatPlaceholders(U"familyName: {}\n    styleName: {}\n    scale: {}\n    baseSize: {}\n"
                                    U"    ascender: {}\n    descender: {}\n    height: {}\n    isBold: {}\n"
                                    U"    isItalic: {}\n    tabWidth: {}",
                                    m_familyName, m_styleName, m_scale, m_baseSize, m_ascender, m_descender, m_height,
                                    BoolText(m_bold), BoolText(m_italic), m_tabWidth));
    m_initialized = true;
}

SDFFontData::~SDFFontData() = default;

// The result points into m_glyphs, which grows as glyphs are rendered, so it should not be kept
// across renderGlyphs.
const SDFGlyphInfo* SDFFontData::findGlyph(char32_t ch) const {
    const auto it = m_glyphTable.find(ch);
    if (it == m_glyphTable.end() || it->second >= m_glyphs.size()) return nullptr;
    return &m_glyphs[it->second];
}

bool SDFFontData::renderAndMap(char32_t ch, FT_Face face, uint32 glyphIndex) {
    if (!renderGlyph(face, glyphIndex)) return false;
    // renderGlyph appends exactly one entry on success, so the new glyph is the last one.
    m_glyphTable.emplace(ch, static_cast<uint32>(m_glyphs.size() - 1));
    return true;
}

bool SDFFontData::renderGlyphs(StringView text) {
    if (!m_face.isOpen()) return false;
    const size_t before = m_glyphs.size();
    for (const char32_t ch : text) {
        if (m_glyphTable.contains(ch)) continue;
        if (const FT_UInt g = FT_Get_Char_Index(m_face.face(), ch); g != 0) {
            // The result is ignored: a character that fails to render stays unmapped and is tried
            // again the next time it appears.
            renderAndMap(ch, m_face.face(), g);
            continue;
        }
        if (m_fallbackFace.isOpen()) {
            if (const FT_UInt g = FT_Get_Char_Index(m_fallbackFace.face(), ch); g != 0) {
                renderAndMap(ch, m_fallbackFace.face(), g);
                continue;
            }
        }
        // Characters found in neither face share one glyph, index 0 of the main face, which is
        // rendered once and then only mapped.
        if (m_nullCharacterIndex) {
            m_glyphTable.emplace(ch, *m_nullCharacterIndex);
        } else if (renderAndMap(ch, m_face.face(), 0)) {
            m_nullCharacterIndex.emplace(static_cast<uint32>(m_glyphs.size() - 1));
        }
    }
    // The texture is updated once for the whole text, and not at all when only mappings were
    // added.
    updateTexture(m_glyphs.size() != before);
    return true;
}

void SDFFontData::updateTexture(bool added) {
    if (!added) return;
    const HalvernEngine* engine = HalvernEngine::instance;
    // Without an engine or its texture subsystem the glyphs remain in the atlas image only.
    if (!engine || !engine->getTexture()) return;
    const bool empty = m_texture.isEmpty();
    const Point oldSize = empty ? Point(0, 0) : m_texture.size();
    // An unchanged size allows the existing texture to be refilled; a grown atlas needs a new one.
    if (!empty && oldSize == m_atlas.size()) {
        m_texture.fill(m_atlas);
        return;
    }
    m_texture = DynamicTexture(m_atlas, TextureDesc::SDF);
    if (empty) {
        Logger.write(LogKind::Debug, FormatPlaceholders(U"ℹ️ Created SDFFont texture (size: {0}x{1})", m_atlas.width(),
                                                        m_atlas.height()));
    } else {
        Logger.write(LogKind::Debug, FormatPlaceholders(U"ℹ️ SDFFont texture resized ({0}x{1} -> {2}x{3})", oldSize.x,
                                                        oldSize.y, m_atlas.width(), m_atlas.height()));
    }
}

bool SDFFontData::renderGlyph(FT_Face face, uint32 glyphIndex) {
    // FT_LOAD_NO_SCALE keeps outline and metrics in font units, which the conversions by s / 64
    // below rely on.
    if (!face || FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    // Bold and italic change the outline itself, so they must come before it is decomposed.
    if (m_bold) FT_GlyphSlot_Embolden(slot);
    if (m_italic) FT_GlyphSlot_Oblique(slot);

    if (m_atlas.isEmpty()) {
        m_atlas = Image(size_t(detail::AtlasWidthForFontSize(m_baseSize)), size_t(kSdfRowStep), kEmpty);
    }
    m_penPos.x += 1;

    msdf::Shape shape;
    if (!detail::DecomposeOutline(slot->outline, shape)) return false;
    shape.normalize();
    // The angle is in radians: sin(3.0) is about 0.141, so joints turning by more than roughly 8
    // degrees become corners.
    msdf::EdgeColoringSimple(shape, 3.0, 0);

    FT_BBox cbox;
    FT_Outline_Get_CBox(&slot->outline, &cbox);
    const FT_Glyph_Metrics& metrics = slot->metrics;
    // Pixels per shape unit. A base size of 64 with 1024 units per em gives 64 / 16 = 4, and a
    // margin of 6 pixels.
    const double s = m_baseSize / m_scale;
    const double margin = 1.5 * s;
    // Slanting leaves the metrics as they were: the outline's own box keeps a slanted glyph
    // inside its bitmap.
    const double width = std::max<double>(double(metrics.width), double(cbox.xMax - cbox.xMin));
    const double height = std::max<double>(double(metrics.height), double(cbox.yMax - cbox.yMin));
    // Margins on both sides plus the glyph, with 0.5 so that the cast below rounds. With s = 4 and
    // a width of 640 units, 12 + 40 + 0.5 becomes 52.
    const double w = 3 * s + width * s / 64 + 0.5;
    const double h = 3 * s + height * s / 64 + 0.5;
    const int32 atlasWidth = m_atlas.width();
    // A bitmap wider than a row or taller than the atlas can never be placed; refused before the
    // field is generated, so that a broken face cannot ask for a huge one.
    if (!(w >= 0 && w <= atlasWidth - 2 && h >= 0 && h <= MaxAtlasHeight)) return false;
    const int32 W = static_cast<int32>(w), H = static_cast<int32>(h);

    msdf::Bitmap3 field(W, H);
    // The translation puts the box's lower left corner 1.5 units inside the bitmap. With range 2
    // the field falls to 0 one unit outside the outline, so the margin holds the whole falloff.
    msdf::GenerateMSDF(field, shape, 2.0, Vec2(s, s), Vec2(1.5 - cbox.xMin / 64.0, 1.5 - cbox.yMin / 64.0), 1.00000001);
    const Image glyph = detail::FieldImage(field);

    if (m_penPos.x + W + 1 > atlasWidth) {
        m_penPos.x = 1;
        // A negative advance from a broken face must not move the pen upwards.
        const int64 advance = std::max<int64>(0, static_cast<int64>(metrics.vertAdvance * s / 64));
        // The sum is made in 64 bits and capped just past the limit, so it fits the pen and the
        // height check below still refuses it.
        m_penPos.y = static_cast<int32>(
            std::min<int64>(MaxAtlasHeight + 1, m_penPos.y + advance + static_cast<int64>(std::ceil(3 * s)) + 2));
    }
    if (int64(m_penPos.y) + H + 1 > m_atlas.height()) {
        // Rounds up to a multiple of 256 that is greater than y + H: 200 + 60 gives 516 / 256 *
        // 256 = 512.
        const int64 newHeight = (int64(m_penPos.y) + H + kSdfRowStep) / kSdfRowStep * kSdfRowStep;
        if (newHeight > MaxAtlasHeight) return false;
        m_atlas.resizeRows(static_cast<size_t>(newHeight), kEmpty);
    }

    SDFGlyphInfo info;
    info.bitmapRect = RectF(m_penPos.x, m_penPos.y, W, H);
    // The bitmap starts one margin left of and above the glyph, so the margin is taken off both
    // offsets. The vertical one is measured down from the top of the line, hence the ascender.
    info.offset = Vec2(metrics.horiBearingX * s / 64 - margin, m_ascender - metrics.horiBearingY * s / 64 - margin);
    info.bearingY = metrics.horiBearingY * s / 64;
    info.xAdvance = metrics.horiAdvance * s / 64;
    info.yAdvance = metrics.vertAdvance * s / 64;
    glyph.overwrite(m_atlas, m_penPos);
    m_penPos.x += W + 1;
    // Added only after every check has passed, so a refused glyph leaves no entry behind.
    m_glyphs.push_back(info);
    return true;
}

} // namespace hvn
