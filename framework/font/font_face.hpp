#pragma once
// hvn::FontFace: one FreeType face with its HarfBuzz font (made only by owners that shape) and
// a HarfBuzz buffer, and the copy of the file the face reads. Owns them all; release() frees them.
#include <memory>
#include <vector>

#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"

typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;
typedef struct hb_buffer_t hb_buffer_t;
typedef struct hb_glyph_info_t hb_glyph_info_t;

namespace hvn {

class FontLibrary;

class FontFace {
public:
    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool isOpen() const noexcept { return m_face != nullptr; }
    // HarfBuzz font, face, file copy, in that order; each only when present.
    void release();

    // Releases what is open, then opens face 0 of the font file at path, or of the embedded file
    // that a resource path names (one whose name ends ".zstdcmp" unpacked into memory through
    // FontFileCache::unpack). The file is read through the library's FontFileCache, which
    // refuses what it cannot read within its bounds, and the face is opened within the library's
    // budget (a face past it is named in the log). False when no face opened.
    bool open(FontLibrary& library, const FilePath& path);

    struct Shaped {
        const hb_glyph_info_t* infos = nullptr;
        unsigned count = 0;
    };
    // The text shaped with the HarfBuzz font (segment properties guessed, no features). The
    // infos live in the buffer until the next shape. Nothing without a HarfBuzz font.
    Shaped shape(StringView text) const;

    FT_Face face() const noexcept { return m_face; }
    hb_font_t* hbFont() const noexcept { return m_hbFont; }
    void setHbFont(hb_font_t* font);

private:
    FT_Face m_face = nullptr;
    hb_font_t* m_hbFont = nullptr;
    hb_buffer_t* m_buffer = nullptr;
    std::shared_ptr<const std::vector<Byte>> m_file;
};

} // namespace hvn
