#include "framework/font/font_face.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "framework/core/api/logger.hpp"
#include "framework/core/io/embedded_files.hpp"
#include "framework/core/io/file_system.hpp"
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
}

bool FontFace::open(FontLibrary& library, const FilePath& path) {
    release();
    if (!library.isOpen()) return false;
    const Byte* bytes = nullptr;
    std::size_t size = 0;
    if (FileSystem::IsResource(path) && path.ends_with(PackedSuffix)) {
        m_file = library.files().unpack(path);
        if (!m_file) return false;
        bytes = m_file->data();
        size = m_file->size();
    } else if (FileSystem::IsResource(path)) {
        const detail::EmbeddedFile* file = detail::FindEmbeddedFile(StringView(path).substr(1));
        if (!file) return false;
        bytes = file->data;
        size = static_cast<std::size_t>(file->size);
    } else {
        m_file = library.files().read(path);
        if (!m_file) return false;
        bytes = m_file->data();
        size = m_file->size();
    }
    const FontLibrary::Opened opened = library.openFace(bytes, size);
    if (!opened.face) {
        if (opened.pastBudget) {
            Logger.write(LogKind::Warning,
                         U"⚠️ Font file \"" + path + U"\" refused: opening it takes FreeType more than 16 MiB");
        }
        release();
        return false;
    }
    m_face = opened.face;
    return true;
}

void FontFace::setHbFont(hb_font_t* font) {
    if (m_hbFont) hb_font_destroy(m_hbFont);
    m_hbFont = font;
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
