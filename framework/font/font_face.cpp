#include "framework/font/font_face.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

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

} // namespace hvn
