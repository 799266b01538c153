#include "framework/font/font_face.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "framework/core/io/embedded_files.hpp"
#include "framework/core/io/file_system.hpp"

namespace hvn {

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
}

void FontFace::setFace(FT_Face face) {
    release();
    m_face = face;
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

namespace detail {

FT_Face OpenFontFile(FT_Library library, const FilePath& path, const uint8*& resourceData, int64& resourceSize) {
    FT_Face face = nullptr;
    if (FileSystem::IsResource(path)) {
        if (const EmbeddedFile* file = FindEmbeddedFile(StringView(path).substr(1))) {
            resourceData = reinterpret_cast<const uint8*>(file->data);
            resourceSize = file->size;
        }
        if (FT_New_Memory_Face(library, resourceData, static_cast<FT_Long>(resourceSize), 0, &face) != 0) return nullptr;
        return face;
    }
    if (FT_New_Face(library, path.narrow().c_str(), 0, &face) != 0) return nullptr;
    return face;
}

} // namespace detail

} // namespace hvn
