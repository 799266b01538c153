#pragma once
// hvn::FontFace: one FreeType face with its HarfBuzz font (made only by owners that shape) and
// a HarfBuzz buffer, and the mapped file the face reads. Owns them all; release() frees them.
#include <cstddef>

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

    // Largest font file opened: real faces are a few megabytes, the largest collections tens.
    static constexpr int64 MaxFileBytes = int64{256} << 20;

    bool isOpen() const noexcept { return m_face != nullptr; }
    // HarfBuzz font, face, mapped file, in that order; each only when present.
    void release();

    // Releases what is open, then opens face 0 of the font file at path, or of the embedded file
    // that a resource path names. A file is opened as game files are
    // (FileSystem::OpenRegularFile): a FIFO, device or folder is refused at once, never waited
    // on, and so is a file of more than MaxFileBytes; a refused file that is there is named in
    // the log. The file is mapped read-only for the face's life. False when no face opened.
    bool open(FT_Library library, const FilePath& path);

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
    // Maps the font file read-only into m_mapping; false (logged when the file is there) when not.
    bool map(const FilePath& path);

    FT_Face m_face = nullptr;
    hb_font_t* m_hbFont = nullptr;
    hb_buffer_t* m_buffer = nullptr;
    void* m_mapping = nullptr;
    std::size_t m_mappingSize = 0;
};

} // namespace hvn
