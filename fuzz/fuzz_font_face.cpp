// Arbitrary bytes as a font file, opened as the font engine opens a face (the file read within its
// bound, the face opened within FreeType's budget), then sized and a few glyphs loaded and
// rendered, as a font does. Every allocation meanwhile, FreeType's included, counts against what
// the player lets a face take: the file's copy, the opening's budget and a glyph's work.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "framework/core/text/unicode.hpp"
#include "framework/font/font_face.hpp"
#include "framework/font/font_library.hpp"
#include "framework/media/image.hpp"
#include "fuzz_player_limits.hpp"
#include "fuzz_scratch.hpp"

namespace {

// What sizing a face and loading one glyph may take beside the opening: FreeType's tables for
// them are bounded by 16-bit counts (points, contours, the hinting program's stack and storage),
// a strike's bitmap by FontFace::loadGlyph (MaxStepBytes).
constexpr std::size_t kGlyphWorkBytes = std::size_t{16} << 20;

void Exercise(hvn::FontFace& fontFace) {
    FT_Face face = fontFace.face();
    if (face->num_fixed_sizes > 0) {
        FT_Select_Size(face, 0);
    } else if (FT_Set_Pixel_Sizes(face, 0, 24) != 0) {
        return;
    }
    // As the colour emoji are loaded: a strike's image within an image's sides.
    for (const FT_ULong ch : {FT_ULong{'A'}, FT_ULong{0x6F22}, FT_ULong{0x1F600}, FT_ULong{0xF015}}) {
        const FT_UInt index = FT_Get_Char_Index(face, ch);
        if (fontFace.loadGlyph(index, FT_LOAD_COLOR, hvn::Image::MaxSide, hvn::Image::MaxSide)) {
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        }
    }
    for (FT_Long index = 0; index < std::min<FT_Long>(face->num_glyphs, 8); ++index) {
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(index), FT_LOAD_NO_BITMAP) == 0) {
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static hvn::FontLibrary library;
    static const std::filesystem::path file = FuzzScratchFolder() / "face";
    static const hvn::FilePath path = hvn::Unicode::FromUTF8(file.string());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::size_t bound = size + static_cast<std::size_t>(hvn::FontLibrary::MaxStepBytes) + kGlyphWorkBytes;
    fuzz_player::WithPlayerLimits(bound, [] {
        hvn::FontFace face;
        if (face.open(library, path)) Exercise(face);
    });
    return 0;
}
