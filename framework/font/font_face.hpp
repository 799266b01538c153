#pragma once
// hvn::FontFace: one FreeType face with its HarfBuzz font (made only by owners that shape) and
// a HarfBuzz buffer. Owns all three; release() frees them.
#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"

typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_LibraryRec_* FT_Library;
typedef struct hb_font_t hb_font_t;
typedef struct hb_buffer_t hb_buffer_t;
typedef struct hb_glyph_info_t hb_glyph_info_t;

namespace hvn {

class FontFace {
public:
    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool isOpen() const noexcept { return m_face != nullptr; }
    // HarfBuzz font, face, in that order; each only when present.
    void release();

    struct Shaped {
        const hb_glyph_info_t* infos = nullptr;
        unsigned count = 0;
    };
    // The text shaped with the HarfBuzz font (segment properties guessed, no features). The
    // infos live in the buffer until the next shape. Nothing without a HarfBuzz font.
    Shaped shape(StringView text) const;

    FT_Face face() const noexcept { return m_face; }
    hb_font_t* hbFont() const noexcept { return m_hbFont; }
    // Takes ownership of a face opened by the caller (the previous one is released).
    void setFace(FT_Face face);
    void setHbFont(hb_font_t* font);

private:
    FT_Face m_face = nullptr;
    hb_font_t* m_hbFont = nullptr;
    hb_buffer_t* m_buffer = nullptr;
};

namespace detail {
// Face 0 of the font file, or of the embedded file that a resource path names (its memory, owned
// by the program, is reported in resourceData and resourceSize); null when it does not open.
FT_Face OpenFontFile(FT_Library library, const FilePath& path, const uint8*& resourceData, int64& resourceSize);
} // namespace detail

} // namespace hvn
