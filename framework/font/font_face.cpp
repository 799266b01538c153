#include "framework/font/font_face.hpp"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb-ft.h>
#include <hb.h>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/io/embedded_files.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/font/font_library.hpp"

namespace hvn {

namespace {

// An embedded file of this name is a Zstandard frame, unpacked into memory to be read.
constexpr const char32_t* PackedSuffix = U".zstdcmp";

} // namespace

FontFace::FontFace() : m_buffer(hb_buffer_create()) {}

FontFace::~FontFace() {
    release();
    if (m_buffer) hb_buffer_destroy(m_buffer);
}

void FontFace::release() {
    if (m_hbFont) {
        hb_font_destroy(m_hbFont);
        m_hbFont = nullptr;
    }
    if (m_face) {
        FT_Done_Face(m_face);
        m_face = nullptr;
    }
    m_file.reset();
    m_name.clear();
    m_refusedGlyphs.clear();
}

namespace {

// why: what took FreeType too far ("opening it"); pastBudget: past the step's budget, else past
// the memory ledger's limit.
void LogRefused(const FilePath& name, StringView why, bool pastBudget) {
    const String what = pastBudget ? String(why) + U" takes FreeType more than 16 MiB"
                                   : String(why) + U" would take the game's memory " + Unicode::FromUTF8(PastTheMemoryLimit());
    Logger.write(LogKind::Warning, U"⚠️ Font file \"" + name + U"\" refused: " + what);
}

// What FreeType allocates when asked for a face's variation axes and named instances
// (FT_Get_MM_Var, which HarfBuzz calls when it makes its font): the copy it keeps with the face
// and the caller's, as it lays them out (a Fixed a coordinate where the file has 4 bytes, the
// default instance added when the file lacks it, 5 bytes of name an axis), and the blend's
// coordinates. From the 'fvar' header, whose counts FreeType checked against the table's length
// when it opened the face; 0 for a face without variations.
int64 VariationCopyBytes(FT_Face face) {
    if (!FT_HAS_MULTIPLE_MASTERS(face)) return 0;
    Byte header[16] = {};
    FT_ULong length = sizeof header;
    if (FT_Load_Sfnt_Table(face, TTAG_fvar, 0, header, &length) != 0) return 0;
    const auto u16 = [&header](int at) { return int64(header[at]) << 8 | header[at + 1]; };
    const int64 axes = u16(8), instances = u16(12) + 1;
    const int64 copy = int64(sizeof(FT_MM_Var)) + axes * int64(sizeof(FT_Var_Axis) + sizeof(FT_UShort) + 5) +
                       instances * int64(sizeof(FT_Var_Named_Style) + axes * sizeof(FT_Fixed)) + 64;
    return 2 * copy + 4 * axes * int64(sizeof(FT_Fixed));
}

} // namespace

bool FontFace::open(FontLibrary& library, const FilePath& path) {
    release();
    if (!library.isOpen()) return false;
    m_name = path;
    if (FileSystem::IsResource(path) && path.ends_with(PackedSuffix)) {
        m_file = library.files().unpack(path);
        return m_file && openBytes(library, m_file->data(), m_file->size());
    }
    if (FileSystem::IsResource(path)) {
        const detail::EmbeddedFile* file = detail::FindEmbeddedFile(StringView(path).substr(1));
        return file && openBytes(library, file->data, static_cast<std::size_t>(file->size));
    }
    m_file = library.files().read(path);
    return m_file && openBytes(library, m_file->data(), m_file->size());
}

bool FontFace::open(FontLibrary& library, std::shared_ptr<const std::vector<Byte>> file, const FilePath& name) {
    release();
    if (!library.isOpen() || !file) return false;
    m_name = name;
    m_file = std::move(file);
    return openBytes(library, m_file->data(), m_file->size());
}

bool FontFace::openBytes(FontLibrary& library, const Byte* bytes, std::size_t size) {
    const FontLibrary::Opened opened = library.openFace(bytes, size);
    if (!opened.face) {
        if (opened.pastBudget || opened.pastMemoryLimit) LogRefused(m_name, U"opening it", opened.pastBudget);
        release();
        return false;
    }
    m_face = opened.face;
    return true;
}

bool FontFace::makeHbFont() {
    if (!m_face) return false;
    if (m_hbFont) hb_font_destroy(m_hbFont);
    m_hbFont = nullptr;
    const int64 variations = VariationCopyBytes(m_face);
    const char32_t* why = U"reading its variation axes and named instances";
    if (variations > FontLibrary::MaxStepBytes) {
        LogRefused(m_name, why, true);
        return false;
    }
    // Asked of the ledger first: FreeType takes it whatever the limit.
    if (!LedgerCharge::Try(variations).ok()) {
        LogRefused(m_name, why, false);
        return false;
    }
    m_hbFont = hb_ft_font_create_referenced(m_face);
    return m_hbFont != nullptr;
}

bool FontFace::loadGlyph(uint32 glyphIndex, int32 loadFlags, int64 maxWidth, int64 maxRows) {
    if (!m_face) return false;
    // Only a face with strikes has bitmaps to measure.
    if (!FT_HAS_FIXED_SIZES(m_face) || (loadFlags & FT_LOAD_NO_BITMAP) != 0) {
        return FT_Load_Glyph(m_face, glyphIndex, loadFlags) == 0;
    }
    if (m_refusedGlyphs.contains(glyphIndex)) return false;
    if (FT_Load_Glyph(m_face, glyphIndex, loadFlags | FT_LOAD_BITMAP_METRICS_ONLY) != 0) return false;
    const FT_GlyphSlot slot = m_face->glyph;
    // The flag changes nothing of an outline (but that it is not rendered).
    if (slot->format != FT_GLYPH_FORMAT_BITMAP) {
        return (loadFlags & FT_LOAD_RENDER) == 0 || FT_Load_Glyph(m_face, glyphIndex, loadFlags) == 0;
    }
    const int64 width = std::max<int64>(slot->bitmap.width, (int64(slot->metrics.width) + 63) / 64);
    const int64 rows = std::max<int64>(slot->bitmap.rows, (int64(slot->metrics.height) + 63) / 64);
    if (width <= maxWidth && rows <= maxRows && width * rows * 4 <= FontLibrary::MaxStepBytes) {
        return FT_Load_Glyph(m_face, glyphIndex, loadFlags) == 0;
    }
    m_refusedGlyphs.insert(glyphIndex);
    Logger.write(LogKind::Warning,
                 FormatPlaceholders(U"⚠️ Font file \"{0}\": glyph {1} refused: its bitmap of {2} x {3} pixels is past the "
                                    U"{4} x {5} pixels and {6} a glyph may take",
                                    m_name, glyphIndex, width, rows, maxWidth, maxRows,
                                    Unicode::FromUTF8(FormatMemorySize(FontLibrary::MaxStepBytes))));
    return false;
}

FontFace::Shaped FontFace::shape(StringView text) const {
    if (!m_hbFont || !m_buffer) return {};
    hb_buffer_reset(m_buffer);
    hb_buffer_add_utf32(m_buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(m_buffer);
    hb_shape(m_hbFont, m_buffer, nullptr, 0);
    Shaped shaped;
    shaped.infos = hb_buffer_get_glyph_infos(m_buffer, &shaped.count);
    return shaped;
}

} // namespace hvn
