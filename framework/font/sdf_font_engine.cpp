/*
 * Hands out numeric IDs for distance-field fonts and passes each per-font call to the SDFFontData
 * behind the ID. init has to run first, because it opens the library and finds the fallback path
 * that add gives to every new font. The create functions all end in add, which returns 0 on
 * failure. Since 0 is also the null font's ID, a failed create still yields an ID that the other
 * calls accept, and data resolves an ID it cannot find in the same way.
 */
#include "framework/font/sdf_font_engine.hpp"

#include "framework/core/base/error.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/font/font_engine.hpp"
#include "framework/font/system_font_folders.hpp"

namespace hvn {

CSDFFont::~CSDFFont() {
    detail::LogDestroyed(U"CSDFFont");
    // The fonts go before the library, because closing a FreeType library also destroys the faces
    // opened from it, and the fonts would then release dead faces.
    m_fontTable.clear();
    m_library.reset();
}

void CSDFFont::init() {
    detail::LogInitStarted(U"CSDFFont");
    m_library = std::make_unique<FontLibrary>();
    if (!m_library->isOpen()) {
        m_library.reset();
        throw EngineError(U"FT_Init_FreeType() faild");
    }
    m_emojiFallback = detail::MonochromeEmojiFallbackPath(detail::SystemFontDirectories());
    // The null font has no face and so needs nothing from the library. Stored as ID 0, it is what
    // data falls back to.
    auto nullFont = std::make_unique<SDFFontData>();
    if (!nullFont->isInitialized()) throw EngineError(U"Null SDFFont initialization failed");
    m_fontTable.setNullData(std::move(nullFont));
    detail::LogInitialized(U"CSDFFont");
}

// The font stays in a local owner until the last step, so a failed open, a refused glyph file or a
// ParseError from loadGlyphs destroys it and leaves the table unchanged.
uint32 CSDFFont::add(const FilePath& fontPath, int32 baseSize, FontStyle style, const SDFGlyphFiles* files) {
    auto data = std::make_unique<SDFFontData>(m_library.get(), fontPath, m_emojiFallback, baseSize, static_cast<int32>(style));
    if (!data->isInitialized()) return 0;
    if (files && !data->loadGlyphs(files->imagePath, files->glyphInfoPath)) return 0;
    // Built before the move below, which leaves data empty.
    const String info =
        FormatPlaceholders(U"(`{0} {1}` baseSize: {2})", data->familyName(), data->styleName(), data->baseSize());
    return m_fontTable.add(std::move(data), info);
}

uint32 CSDFFont::createWithGlyphFiles(const SDFGlyphFiles& files, const FilePath& fontPath, int32 baseSize,
                                      FontStyle style) {
    return add(fontPath, baseSize, style, &files);
}

uint32 CSDFFont::createWithGlyphFilesFromTypeface(const SDFGlyphFiles& files, Typeface typeface, int32 baseSize,
                                                  FontStyle style) {
    const int32 row = static_cast<int32>(typeface);
    // Only rows 0 to 6 are typefaces; any other value gives the null font.
    if (row < 0 || row > static_cast<int32>(Typeface::Black)) return 0;
    return add(detail::EngineFontSource(row), baseSize, style, &files);
}

uint32 CSDFFont::create(const FilePath& fontPath, int32 baseSize, FontStyle style) {
    return add(fontPath, baseSize, style, nullptr);
}

uint32 CSDFFont::createFromTypeface(Typeface typeface, int32 baseSize, FontStyle style) {
    const int32 row = static_cast<int32>(typeface);
    // Checked before the cast value reaches EngineFontSource: row 7, for example, returns 0 here.
    if (row < 0 || row > static_cast<int32>(Typeface::Black)) return 0;
    return add(detail::EngineFontSource(row), baseSize, style, nullptr);
}

void CSDFFont::release(uint32 id) { m_fontTable.erase(id); }

// Tries the ID, then the null font, then a spare null font made on first need and kept, so the
// returned reference always has an object behind it, even before init.
SDFFontData& CSDFFont::data(uint32 id) {
    if (SDFFontData* found = m_fontTable[id]) return *found;
    if (SDFFontData* null = m_fontTable[0]) return *null;
    if (!m_missing) m_missing = std::make_unique<SDFFontData>();
    return *m_missing;
}

const String& CSDFFont::familyName(uint32 id) { return data(id).familyName(); }
const String& CSDFFont::styleName(uint32 id) { return data(id).styleName(); }
int32 CSDFFont::baseSize(uint32 id) { return data(id).baseSize(); }
double CSDFFont::ascent(uint32 id) { return data(id).ascent(); }
double CSDFFont::descent(uint32 id) { return data(id).descent(); }
double CSDFFont::height(uint32 id) { return data(id).height(); }

// With the null font this returns false, as there is no face to render from.
bool CSDFFont::preload(uint32 id, StringView text) { return data(id).renderGlyphs(text); }
bool CSDFFont::saveGlyphs(uint32 id, FilePathView imagePath, FilePathView jsonPath) {
    return data(id).saveGlyphs(imagePath, jsonPath);
}
Array<SDFGlyph> CSDFFont::getGlyphs(uint32 id, StringView text) { return data(id).getGlyphs(text); }
// Holds only the glyphs rendered or loaded so far, so call preload or getGlyphs first for the text
// in question.
const Texture& CSDFFont::getTexture(uint32 id) { return data(id).getTexture(); }
RectF CSDFFont::boundingRect(uint32 id, double size, StringView text, double lineSpacing) {
    return data(id).boundingRect(size, text, lineSpacing);
}
RectF CSDFFont::region(uint32 id, double size, StringView text, double lineSpacing) {
    return data(id).region(size, text, lineSpacing);
}
Array<double> CSDFFont::getXAdvances(uint32 id, double size, StringView text) {
    return data(id).getXAdvances(size, text);
}
// The size is independent of the base size: a font made at 48 and drawn at 24 has its glyphs and
// advances scaled by 0.5.
RectF CSDFFont::draw(uint32 id, double size, StringView text, const Vec2& pos, const ColorF& color, double lineSpacing) {
    return data(id).draw(size, text, pos, color, lineSpacing);
}

} // namespace hvn
