// Arbitrary bytes as a font file, used as the player uses a face, through the font code's own
// paths: as a font (read within its bound, opened within FreeType's budget, sized; its glyphs
// cached into the atlas, horizontal and vertical forms through the face's GSUB, laid out, painted
// into an image, an outline taken), outlines at 24 pixels and, in bold italic, the face's bitmap
// strikes at 16; then as a face of its own with its HarfBuzz font (the variation tables reckoned
// before FreeType copies them) shaping a text, as the colour-emoji face (a CBDT strike selected,
// an emoji rendered in colour and as a silhouette) and as an icon face (a glyph rendered from its
// outline). Every allocation meanwhile, FreeType's and HarfBuzz's included, counts against what
// the player lets each use of a face take. The engine is the shell targets' (textures keep only
// their sizes).
#include <cstdint>
#include <filesystem>
#include <fstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "framework/core/text/unicode.hpp"
#include "framework/font/font_data.hpp"
#include "framework/font/font_engine.hpp"
#include "framework/font/font_face.hpp"
#include "framework/font/font_library.hpp"
#include "framework/font/font_types.hpp"
#include "fuzz_engine.hpp"
#include "fuzz_player_limits.hpp"
#include "fuzz_scratch.hpp"

namespace {

// What sizing a face and loading one glyph may take beside the opening: FreeType's tables for
// them are bounded by 16-bit counts (points, contours, the hinting program's stack and storage),
// a strike's bitmap by FontFace::loadGlyph (MaxStepBytes).
constexpr std::size_t kGlyphWorkBytes = std::size_t{16} << 20;
constexpr std::size_t kStepBytes = static_cast<std::size_t>(hvn::FontLibrary::MaxStepBytes);
// A font's atlas at its largest, at the larger of the two sizes used (768 pixels wide at 24, 4
// bytes a pixel).
constexpr std::size_t kAtlasBytes = std::size_t{4} * hvn::FontData::MaxAtlasHeight * 768;
// An emoji image at its largest, and FreeType's colour bitmap it is made from.
constexpr std::size_t kEmojiBytes = std::size_t{2} * 4 * hvn::Image::MaxSide * hvn::Image::MaxSide;
// HarfBuzz reads the tables it shapes with from copies FreeType makes (each at most the file).
constexpr std::size_t kTableCopies = 4;

// Latin, a character that only some faces have, an emoji, an icon, a tab and a line break.
constexpr const char32_t* kText = U"A z\x6F22\U0001F600\uF015\t(\n)";
// The characters the seeds' GSUB gives vertical forms, and one they do not.
constexpr const char32_t* kVertical = U"\x3001\xFF08\x6F22\xFF09A";

volatile std::uint64_t g_sink;

// The face as a font at one size and style: what CFont::create makes and its callers ask of it.
void UseAsFont(hvn::FontLibrary& library, const hvn::FilePath& path, hvn::int32 size, hvn::FontStyle style) {
    hvn::FontData font(&library, path, hvn::FilePath(), size, static_cast<hvn::int32>(style));
    if (!font.isInitialized()) return;
    std::uint64_t sum = font.getGlyphs(kText).size() + font.getVerticalGlyphs(kVertical).size();
    for (const hvn::int32 advance : font.getXAdvances(kText)) sum += static_cast<std::uint64_t>(advance);
    sum += static_cast<std::uint64_t>(font.region(kText, 1.25).w);
    hvn::Image canvas(96, 48, hvn::Color(0, 0, 0, 0));
    const bool overwrite = style != hvn::FontStyle::Default;
    sum += static_cast<std::uint64_t>(font.paint(canvas, overwrite, kText, hvn::Point(2, 2), hvn::Color(255, 255, 255), 1.0).w);
    sum += font.getOutlineGlyph(U'A').size() + font.glyphInfos().size();
    g_sink = sum;
}

// The face as the engine's own faces are used: shaped, as the colour-emoji face, as an icon face.
void UseAsFace(hvn::FontLibrary& library, const hvn::FilePath& path) {
    hvn::FontFace face;
    if (!face.open(library, path)) return;
    std::uint64_t sum = 0;
    if (face.makeHbFont()) sum += face.shape(kText).count;
    if (hvn::detail::PrepareColorEmojiFace(face)) {
        sum += hvn::detail::ColorEmojiImage(face, U"\U0001F600", false).num_pixels();
        sum += hvn::detail::ColorEmojiImage(face, U"A", true).num_pixels();
    }
    for (const FT_ULong code : {FT_ULong{0xF015}, FT_ULong{'A'}}) {
        const FT_UInt index = FT_Get_Char_Index(face.face(), code);
        if (index != 0) sum += hvn::detail::IconGlyphImage(face.face(), index, 24).num_pixels();
    }
    g_sink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzEngine engine; // a font's atlas is a texture
    static hvn::FontLibrary library;
    static const std::filesystem::path file = FuzzScratchFolder() / "face";
    static const hvn::FilePath path = hvn::Unicode::FromUTF8(file.string());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Each use reads the file's copy, opens the face once and works on it within its own bound.
    fuzz_player::WithPlayerLimits(size + kStepBytes + kGlyphWorkBytes + kAtlasBytes, [] {
        UseAsFont(library, path, 24, hvn::FontStyle::Default);
        UseAsFont(library, path, 16, hvn::FontStyle::BoldItalicBitmap);
    });
    fuzz_player::WithPlayerLimits((1 + kTableCopies) * size + 2 * kStepBytes + kGlyphWorkBytes + kEmojiBytes,
                                  [] { UseAsFace(library, path); });
    return 0;
}
