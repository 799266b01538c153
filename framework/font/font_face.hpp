#pragma once
// hvn::FontFace: one FreeType face with its HarfBuzz font (made only by owners that shape) and
// a HarfBuzz buffer, and the copy of the file the face reads. Owns them all; release() frees them.
#include <memory>
#include <vector>

#include <tsl/hopscotch_set.h>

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
    // step budget and the memory ledger (a face past either is named in the log). False when no
    // face opened.
    bool open(FontLibrary& library, const FilePath& path);
    // The same, of bytes read and checked already, which the face then holds; name names them in
    // the log.
    bool open(FontLibrary& library, std::shared_ptr<const std::vector<Byte>> file, const FilePath& name);

    // Makes the face's HarfBuzz font (hb_ft_font_create_referenced), which has FreeType copy the
    // face's variation axes and named instances: a file of 32 MB states them as 130 to 195 MB.
    // Refused, and named in the log, when those copies would take more than MaxStepBytes or more
    // than the memory ledger has room for, reckoned from the counts before FreeType spends on
    // them. False when no font was made.
    bool makeHbFont();

    struct Shaped {
        const hb_glyph_info_t* infos = nullptr;
        unsigned count = 0;
    };
    // The text shaped with the HarfBuzz font (segment properties guessed, no features). The
    // infos live in the buffer until the next shape. Nothing without a HarfBuzz font.
    Shaped shape(StringView text) const;

    // Loads the glyph into the face's slot (FT_Load_Glyph with loadFlags). A glyph a bitmap strike
    // holds (an 'sbix' PNG, a 'CBDT' or 'EBDT' bitmap) is measured first without being decoded
    // (FT_LOAD_BITMAP_METRICS_ONLY: FreeType reads the PNG's header, or the strike's metrics), as
    // FreeType allocates the whole bitmap before it decodes a pixel: a PNG of 70 bytes states
    // 16,000 pixels a side (1 GB). One wider than maxWidth, taller than maxRows, or past
    // FontLibrary::MaxStepBytes at 4 bytes a pixel (BGRA, as FreeType decodes a PNG) is refused,
    // named in the log, and remembered until the face is released: asked again for its bitmap, it
    // is refused without FreeType. False when the glyph was not loaded.
    bool loadGlyph(uint32 glyphIndex, int32 loadFlags, int64 maxWidth, int64 maxRows);

    FT_Face face() const noexcept { return m_face; }
    hb_font_t* hbFont() const noexcept { return m_hbFont; }

private:
    bool openBytes(FontLibrary& library, const Byte* bytes, std::size_t size);

    FT_Face m_face = nullptr;
    hb_font_t* m_hbFont = nullptr;
    hb_buffer_t* m_buffer = nullptr;
    std::shared_ptr<const std::vector<Byte>> m_file;
    FilePath m_name; // the file the face was opened from, for the log
    tsl::hopscotch_set<uint32> m_refusedGlyphs; // by loadGlyph
};

} // namespace hvn
