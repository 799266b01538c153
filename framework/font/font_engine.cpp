/*
 * Turns rows of EngineFontNames and caller paths into open fonts, and renders emoji and icons into
 * images. The path helpers choose between the cached copy, the program's packed copy and the
 * system's font folders. init has to come before create: it opens the library, fills the cache and
 * m_checked, opens the emoji and icon faces, then stores the null font. create hands the library,
 * the fallback path and any checked bytes to a FontData and returns its ID, which the per-font
 * calls resolve through data(). The image functions draw into the face's one glyph slot, so they
 * copy its pixels out before another load replaces them.
 */
#include "framework/font/font_engine.hpp"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/io/embedded_files.hpp"
#include "framework/core/io/engine_cache.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/path_failure.hpp"
#include "framework/core/io/zstd.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/font/font_cache.hpp"
#include "framework/font/glyph_bitmap.hpp"
#include "framework/font/system_font_folders.hpp"

namespace hvn {

namespace detail {

// The trailing slash matters: EngineFontPath appends a name straight after it.
FilePath EngineFontDirectory() { return EngineCacheDirectory() + U"font/"; }

FilePath EngineFontPath(int32 index) {
    if (index < 0 || index >= EngineFontCount) return {};
    return EngineFontDirectory() + EngineFontNames[index];
}

// The result starts with a slash, as a resource path does; FindEmbeddedFile is asked without it,
// so callers drop the first character with substr(1).
String PackedFontPath(int32 index) {
    if (index < 0 || index >= EngineFontCount) return {};
    return U"/engine/font/" + String(EngineFontNames[index]) + U".zstdcmp";
}

// An index out of range makes both paths empty; the embedded lookup is then skipped and the empty
// cached path is returned.
FilePath EngineFontSource(int32 index) {
    const FilePath cached = EngineFontPath(index);
    const String packedPath = PackedFontPath(index);
    const EmbeddedFile* packed = packedPath.empty() ? nullptr : FindEmbeddedFile(StringView(packedPath).substr(1));
    if (!packed) return cached;
    // Init left the copy the program's own when it could; a copy that is no regular file of the
    // stated size is not one.
    const std::optional<PackedContent> content = StatedContent(packed->data, packed->size);
    // lstat looks at the name itself and does not follow a link, so a symbolic link fails S_ISREG
    // even when its target is a font of the right size. When the frame states no content there is
    // no size to compare, and being a regular file is enough. Only the size is compared here; the
    // bytes are compared in extractFontFiles.
    struct stat info {};
    const bool copied = ::lstat(Unicode::ToUTF8(cached).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                        (!content || static_cast<uint64>(info.st_size) == content->size);
    return copied ? cached : packedPath;
}

FilePath EngineFontPathOrSystem(int32 index, const Array<FilePath>& systemFolders) {
    const FilePath cached = EngineFontPath(index);
    // A cache that cannot be looked into holds nothing (init has said why).
    std::error_code looked;
    if (cached.empty() || FileSystem::Exists(cached, looked)) return cached;
    const std::u32string_view name(EngineFontNames[index]);
    // System folders are searched by bare file name: "noto/NotoEmoji-Regular.ttf" becomes
    // "NotoEmoji-Regular.ttf". A name without a slash would stay whole, since npos + 1 wraps to 0.
    const std::u32string_view fileName = name.substr(name.rfind(U'/') + 1);
    const FilePath found = FindFontFile(StringView(fileName.data(), fileName.size()), systemFolders);
    return found.empty() ? cached : found;
}

// Existence is asked again because EngineFontPathOrSystem also returns the cached path when it
// found nothing. The path returned at the end may therefore name no file; init probes it and
// clears the fallback if it does not open.
FilePath MonochromeEmojiFallbackPath(const Array<FilePath>& systemFolders) {
    const FilePath engine = EngineFontPathOrSystem(MonochromeEmojiRow, systemFolders);
    std::error_code looked;
    if (FileSystem::Exists(engine, looked)) return engine;
    for (const StringView name : {StringView(U"Symbola_hint.ttf"), StringView(U"Symbola.ttf")}) {
        const FilePath found = FindFontFile(name, systemFolders);
        if (!found.empty()) return found;
    }
    return engine;
}

namespace {

// Whether the bitmap of the slot's outline (when it holds one), with `margin` pixels about it,
// fits an image: checked before FreeType renders it, since it allocates the whole bitmap first.
bool OutlineFits(const FT_GlyphSlot slot, int64 margin) {
    // A slot that already holds a bitmap passes: RenderColorEmoji has bounded it through
    // loadGlyph, and IconGlyphImage loads outlines only. With a margin of 2, an outline may be at
    // most Image::MaxSide - 2 pixels a side.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
    const BitmapSides sides = OutlineBitmapSides(slot);
    return sides.width + margin <= int64(Image::MaxSide) && sides.rows + margin <= int64(Image::MaxSide);
}

// The emoji shaped into one glyph of the face and rendered in colour into its slot; false when it
// is not one glyph or not a colour bitmap within Image::MaxSide.
bool RenderColorEmoji(FontFace& face, StringView emoji) {
    if (!face.hbFont()) return false;
    const FontFace::Shaped shaped = face.shape(emoji);
    // After shaping, codepoint holds a glyph index and no longer a character; 0 is the face's
    // missing glyph. A sequence the font cannot join comes out as several glyphs and is refused
    // too.
    if (shaped.count != 1 || shaped.infos[0].codepoint == 0) return false;
    FT_Face ft = face.face();
    // A strike's image is refused before FreeType decodes it, by the bound an outline's has.
    if (!face.loadGlyph(shaped.infos[0].codepoint, FT_LOAD_COLOR, Image::MaxSide, Image::MaxSide)) return false;
    // Rendering leaves a slot that already holds a bitmap as it is. An outline becomes a grey
    // bitmap, which the BGRA test below then refuses.
    if (!OutlineFits(ft->glyph, 0) || FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = ft->glyph->bitmap;
    return bitmap.pixel_mode == FT_PIXEL_MODE_BGRA && bitmap.width <= Image::MaxSide && bitmap.rows <= Image::MaxSide;
}

} // namespace

// The order counts: the strike is selected before the HarfBuzz font is made, because that font
// takes its scale from the size the face has at that moment.
bool PrepareColorEmojiFace(FontFace& face) {
    FT_Face ft = face.face();
    if (!ft) return false;
    FT_ULong length = 0;
    // With a null buffer and a length of 0, FreeType loads nothing and only reports the table's
    // length.
    if (FT_Load_Sfnt_Table(ft, FT_MAKE_TAG('C', 'B', 'D', 'T'), 0, nullptr, &length) != 0 || length == 0) return false;
    if (ft->num_fixed_sizes <= 0) return false;
    int best = 0;
    for (int i = 1; i < ft->num_fixed_sizes; ++i) {
        // Strict comparison keeps the earlier strike on a tie. For widths 96, 136 and 160 the
        // distances are 32, 8 and 32, so index 1 is chosen.
        if (std::abs(ft->available_sizes[i].width - 128) < std::abs(ft->available_sizes[best].width - 128)) best = i;
    }
    if (FT_Select_Size(ft, best) != 0) return false;
    return face.makeHbFont();
}

// The bitmap belongs to the face's glyph slot, and the next glyph loaded from this face replaces
// it; the image returned is a copy. The image starts as opaque white, so the silhouette case has
// only alpha to write.
Image ColorEmojiImage(FontFace& face, StringView emoji, bool silhouette) {
    if (!RenderColorEmoji(face, emoji)) return {};
    const FT_Bitmap& bitmap = face.face()->glyph->bitmap;
    Image image(bitmap.width, bitmap.rows, Color(255, 255, 255, 255));
    for (uint32 y = 0; y < bitmap.rows; ++y) {
        // pitch is signed and may be more than 4 * width bytes, so rows are stepped by it. Without
        // the cast, uint32 times int would be computed unsigned and a negative pitch would wrap.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (uint32 x = 0; x < bitmap.width; ++x) {
            const unsigned char* p = row + 4 * x;  // B, G, R, A premultiplied
            const uint8 a = p[3];
            if (silhouette) {
                image[y][x].a = a;
            } else if (a == 0 || a > 253) {
                // Alpha 0 has to be kept from the division below; at 254 and 255 the scale is so
                // near 1 that the colour is copied as it is. Indices 2, 1, 0 turn B, G, R into R,
                // G, B.
                image[y][x] = Color(p[2], p[1], p[0], a);
            } else {
                const float scale = 255.0f / a;
                // Undoes the premultiplication: at alpha 128 the scale is about 1.992, so a stored
                // red of 64 becomes 127 after truncation. A premultiplied channel is no larger
                // than its alpha, which keeps the result within 255.
                image[y][x] = Color(uint32(p[2] * scale), uint32(p[1] * scale), uint32(p[0] * scale), a);
            }
        }
    }
    return image;
}

// Two pixels of size are set aside for the margin, and the face is never sized below 1: size 32
// gives 30, while sizes 1 to 3 all give 1. The image takes the glyph's own bitmap sides plus 2, so
// it is usually not size by size.
Image IconGlyphImage(FT_Face face, uint32 index, int32 size) {
    if (!face || size < 1) return {};
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(size - 2, 1))) != 0) return {};
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) return {};
    if (!OutlineFits(face->glyph, 2) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return {};
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // The sides are tested again on the bitmap FreeType really made, as the earlier test worked
    // from the outline.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width + 2 > Image::MaxSide || bitmap.rows + 2 > Image::MaxSide) {
        return {};
    }
    Image image(bitmap.width + 2, bitmap.rows + 2, Color(255, 255, 255, 0));
    for (uint32 y = 0; y < bitmap.rows; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        // Coverage goes only into alpha, shifted by one pixel each way; the untouched border stays
        // white with alpha 0.
        for (uint32 x = 0; x < bitmap.width; ++x) image[y + 1][x + 1].a = row[x];
    }
    return image;
}

} // namespace detail

namespace {

constexpr StringView ReadInMemory = U"the built-in fonts are read from the player's own copies, in memory";

// Existence is asked first, so an absent file gives false without an attempt to open it.
bool OpenFaceIfPresent(FontLibrary& library, int32 row, FontFace& into) {
    const FilePath path = detail::EngineFontPath(row);
    std::error_code looked;
    return FileSystem::Exists(path, looked) && into.open(library, path);
}

} // namespace

// Fonts and faces go before the library: FT_Done_Face needs the FreeType library that made the
// face to be still there.
CFont::~CFont() {
    detail::LogDestroyed(U"CFont");
    m_fontTable.clear();
    m_iconBrands.release();
    m_iconSolid.release();
    m_colorEmoji.release();
    m_library.reset();
}

// The steps depend on each other. The library comes first because every face is opened through it;
// the files are unpacked before the icon faces, which are opened from their cached paths; the
// fallback is settled before create can pass it to a font. A missing emoji or icon face is only
// logged, while a library or null font that fails throws.
void CFont::init() {
    detail::LogInitStarted(U"CFont");
    m_library = std::make_unique<FontLibrary>();
    if (!m_library->isOpen()) {
        m_library.reset();
        throw EngineError(U"FT_Init_FreeType() faild");
    }
    // Fonts are read from the engine cache; the built-in ones can do without it.
    if (FindCachedFile(detail::EngineFontDirectory(), ReadInMemory) != CachedFile::Unusable) extractFontFiles();
    if (!loadColorEmojiFace()) {
        m_colorEmoji.release(); // and the copy of its file
        Logger.write(LogKind::Info, U"ℹ️ ColorEmoji not included");
    }
    if (!loadIconFaces()) Logger.write(LogKind::Info, U"ℹ️ Icon font not included");
    m_emojiFallback = detail::MonochromeEmojiFallbackPath(detail::SystemFontDirectories());
    if (m_emojiFallback != detail::EngineFontPath(detail::MonochromeEmojiRow)) {
        Logger.write(LogKind::Debug, U"ℹ️ Emoji fallback: " + m_emojiFallback);
    }
    // Tried once here, so that a fallback that does not open is not tried (nor named in the
    // log) again by every font.
    if (FontFace probe; !probe.open(*m_library, m_emojiFallback)) m_emojiFallback.clear();
    auto nullFont = std::make_unique<FontData>();
    if (!nullFont->isInitialized()) throw EngineError(U"Null Font initialization failed");
    m_fontTable.setNullData(std::move(nullFont));
    detail::LogInitialized(U"CFont");
}

// For each packed row there are three outcomes: the cached copy matches and its compared bytes are
// kept; it is replaced and the bytes unpacked from the program are kept; or neither works,
// m_checked stays null and a warning is logged. A failed row does not stop the others.
void CFont::extractFontFiles() {
    for (int32 row = 0; row < detail::EngineFontCount; ++row) {
        const String packedPath = detail::PackedFontPath(row);
        const detail::EmbeddedFile* packed = detail::FindEmbeddedFile(StringView(packedPath).substr(1));
        if (!packed) continue;
        const FilePath cachePath = detail::EngineFontPath(row);
        // A copy that cannot be checked (a frame stating no size or checksum) is unpacked anew.
        const std::optional<detail::PackedContent> content = detail::StatedContent(packed->data, packed->size);
        std::vector<Byte> checked;
        const detail::CachedCopy copy =
            content ? detail::CompareCachedCopy(cachePath, *content, &checked) : detail::CachedCopy::Differs;
        if (copy == detail::CachedCopy::Same) {
            m_checked[row] = detail::HoldCheckedCopy(std::move(checked));
            continue;
        }
        // Unpacked through a temporary file that replaces the target (never written through, a
        // link or FIFO included) only when complete; a folder cannot be replaced so.
        if (detail::ClearCachedCopyPath(detail::EngineFontDirectory(), detail::EngineFontNames[row]) &&
            Zstd::DecompressFile(packedPath, cachePath)) {
            // A frame without stated content also sets Differs, though nothing was compared, so
            // content is tested as well before the warning.
            if (content && copy == detail::CachedCopy::Differs) {
                Logger.write(LogKind::Warning,
                             U"⚠️ Cached font \"" + cachePath + U"\" differs from the built-in one: unpacked again");
            }
            // The bytes kept are unpacked from the program's data and not read back from the file
            // just written. Without stated content nothing is kept, and create opens that face by
            // its path.
            if (content) m_checked[row] = detail::HoldCheckedCopy(detail::UnpackContent(packed->data, packed->size, *content));
            continue;
        }
        // The face is then read from the packed copy (EngineFontSource).
        std::error_code looked;
        // Called only for the error it leaves in looked, which gives the warning its reason; the
        // returned answer is not needed.
        FileSystem::Exists(cachePath, looked);
        const String why = looked ? U" (" + FileSystem::DescribeFailure(cachePath, looked) + U")" : String();
        Logger.write(LogKind::Warning, U"⚠️ Font " + FileSystem::ShownPath(cachePath) +
                                           U" could not be unpacked into the engine cache" + why +
                                           U": it is read from the player's own copy, in memory");
    }
}

// False may leave m_colorEmoji open, when the file opens but has no usable strikes; init then
// releases it.
bool CFont::loadColorEmojiFace() {
    // Nothing unpacks this face into the font folder; the system's font folders may hold it.
    const FilePath path = detail::EngineFontPathOrSystem(detail::ColorEmojiRow, detail::SystemFontDirectories());
    std::error_code looked;
    if (!FileSystem::Exists(path, looked)) return false;
    if (path != detail::EngineFontPath(detail::ColorEmojiRow)) Logger.write(LogKind::Debug, U"ℹ️ ColorEmoji: " + path);
    return m_colorEmoji.open(*m_library, path) && detail::PrepareColorEmojiFace(m_colorEmoji);
}

// Both faces are tried even when the first fails. The icon functions need both open, so one alone
// gives no icons.
bool CFont::loadIconFaces() {
    const bool solid = OpenFaceIfPresent(*m_library, detail::IconSolidRow, m_iconSolid);
    const bool brands = OpenFaceIfPresent(*m_library, detail::IconBrandsRow, m_iconBrands);
    return solid && brands;
}

// When init released the face it has no HarfBuzz font, so this and the silhouette form return an
// empty image.
Image CFont::createColorEmojiImage(StringView emoji) { return detail::ColorEmojiImage(m_colorEmoji, emoji, false); }

Image CFont::createColorEmojiSilhouetteImage(StringView emoji) {
    return detail::ColorEmojiImage(m_colorEmoji, emoji, true);
}

// The solid face is asked first and the brands face only when it has no glyph, so a code in both
// is drawn from the solid one. Only the low 16 bits of code are looked up: 0x1F015 is treated as
// 0xF015.
Image CFont::createIconImage(uint32 code, int32 size) {
    if (!m_iconSolid.isOpen() || !m_iconBrands.isOpen() || size < 1) return {};
    const uint16 code16 = static_cast<uint16>(code);
    FT_Face face = m_iconSolid.face();
    FT_UInt index = FT_Get_Char_Index(face, code16);
    if (index == 0) {
        face = m_iconBrands.face();
        index = FT_Get_Char_Index(face, code16);
    }
    if (index == 0) return {};
    return detail::IconGlyphImage(face, index, size);
}

// Uses the same order and the same 16-bit code as createIconImage, so both settle on the same
// face. The pointer is to a member of this object: the caller does not own it and must not use it
// after CFont is gone.
const FontFace* CFont::getIconFace(uint32 code) {
    if (!m_iconSolid.isOpen() || !m_iconBrands.isOpen()) return nullptr;
    const uint16 code16 = static_cast<uint16>(code);
    if (FT_Get_Char_Index(m_iconSolid.face(), code16) != 0) return &m_iconSolid;
    if (FT_Get_Char_Index(m_iconBrands.face(), code16) != 0) return &m_iconBrands;
    return nullptr;
}

uint32 CFont::create(const FilePath& path, int32 fontSize, FontStyle style) {
    // A built-in face is read from the bytes checked at init, not from what has its cached copy's
    // name now (another face renamed over it since took the player to 1.59 GB).
    std::shared_ptr<const std::vector<Byte>> checked;
    // The path must equal the cached path exactly. A packed path from EngineFontSource or a user's
    // own file matches no row, leaves checked null, and is opened by path.
    for (int32 row = 0; row < detail::EngineFontCount && !checked; ++row) {
        if (m_checked[row] && path == detail::EngineFontPath(row)) checked = m_checked[row];
    }
    auto data = std::make_unique<FontData>(m_library.get(), path, m_emojiFallback, fontSize, static_cast<int32>(style),
                                           std::move(checked));
    // A font that does not open is dropped here and never reaches the table; the caller gets 0,
    // the null font's ID.
    if (!data->isInitialized()) return 0;
    const String info = FormatPlaceholders(U"(`{0} {1}` size: {2})", data->familyName(), data->styleName(), fontSize);
    return m_fontTable.add(std::move(data), info);
}

// The source is chosen anew at each call, so if the cached copy disappears after init, later fonts
// come from the packed copy.
uint32 CFont::createFromTypeface(Typeface typeface, int32 fontSize, FontStyle style) {
    const int32 row = static_cast<int32>(typeface);
    // Only rows 0 to 6 are typefaces; any other value gives the null font.
    if (row < 0 || row > static_cast<int32>(Typeface::Black)) return 0;
    return create(detail::EngineFontSource(row), fontSize, style);
}

void CFont::release(uint32 id) { m_fontTable.erase(id); }

// Always has something to return: the font asked for, else the null font under ID 0, else a
// default FontData made on first need and kept for later calls. The caller gets a reference to
// what the table holds, so it should not be kept past release(id).
FontData& CFont::data(uint32 id) {
    if (FontData* found = m_fontTable[id]) return *found;
    if (FontData* null = m_fontTable[0]) return *null;
    if (!m_missing) m_missing = std::make_unique<FontData>();
    return *m_missing;
}

// From here on the calls only forward to data(id), so an ID not in the table gets the null font's
// answer and no error.
const String& CFont::familyName(uint32 id) { return data(id).familyName(); }
const String& CFont::styleName(uint32 id) { return data(id).styleName(); }
int32 CFont::fontSize(uint32 id) { return data(id).fontSize(); }
int32 CFont::ascent(uint32 id) { return data(id).ascent(); }
int32 CFont::descent(uint32 id) { return data(id).descent(); }

Array<Glyph> CFont::getGlyphs(uint32 id, const String& text) { return data(id).getGlyphs(text); }
Array<Glyph> CFont::getVerticalGlyphs(uint32 id, const String& text) { return data(id).getVerticalGlyphs(text); }
OutlineGlyph CFont::getOutlineGlyph(uint32 id, char32_t ch) { return data(id).getOutlineGlyph(ch); }
const Texture& CFont::getTexture(uint32 id) { return data(id).getTexture(); }
RectF CFont::boundingRect(uint32 id, const String& text, double lineSpacing) {
    return data(id).boundingRect(text, lineSpacing);
}
RectF CFont::region(uint32 id, const String& text, double lineSpacing) { return data(id).region(text, lineSpacing); }
Array<int32> CFont::getXAdvances(uint32 id, const String& text) { return data(id).getXAdvances(text); }
bool CFont::drawInArea(uint32 id, const String& text, const RectF& area, const ColorF& color, double lineSpacing) {
    return data(id).drawInArea(text, area, color, lineSpacing);
}
RectF CFont::draw(uint32 id, const String& text, const Vec2& pos, const ColorF& color, double lineSpacing) {
    return data(id).draw(text, pos, color, lineSpacing);
}
Rect CFont::paint(uint32 id, Image& dst, const String& text, const Point& pos, const Color& color, double lineSpacing) {
    return data(id).paint(dst, false, text, pos, color, lineSpacing);
}
// Differs from paint only in the true passed as FontData::paint's second argument.
Rect CFont::overwrite(uint32 id, Image& dst, const String& text, const Point& pos, const Color& color,
                      double lineSpacing) {
    return data(id).paint(dst, true, text, pos, color, lineSpacing);
}

} // namespace hvn
