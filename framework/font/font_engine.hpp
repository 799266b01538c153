#pragma once
// hvn::CFont: the font engine (engine holder slot 6). Owns the FreeType library, unpacks the
// engine's font files into the engine cache, keeps the colour-emoji and icon faces, and holds
// every font as a FontData in the "Font" ID table. Application thread.
#include <array>
#include <iterator>
#include <memory>
#include <vector>

#include "framework/core/engine/asset_id_table.hpp"
#include "framework/core/interfaces/font.hpp"
#include "framework/font/font_data.hpp"
#include "framework/font/font_face.hpp"
#include "framework/font/font_library.hpp"

namespace hvn {

namespace detail {
// The engine's font files, relative to the font folder; rows 0 to 6 are the Typeface values.
inline constexpr const char32_t* EngineFontNames[] = {
    U"mplus/mplus-1p-thin.ttf",     U"mplus/mplus-1p-light.ttf",         U"mplus/mplus-1p-regular.ttf",
    U"mplus/mplus-1p-medium.ttf",   U"mplus/mplus-1p-bold.ttf",          U"mplus/mplus-1p-heavy.ttf",
    U"mplus/mplus-1p-black.ttf",    U"noto/NotoEmoji-Regular.ttf",       U"noto/NotoColorEmoji.ttf",
    U"fontawesome/fontawesome-solid.otf", U"fontawesome/fontawesome-brands.otf",
};
inline constexpr int32 EngineFontCount = 11;
inline constexpr int32 MonochromeEmojiRow = 7;
inline constexpr int32 ColorEmojiRow = 8;
inline constexpr int32 IconSolidRow = 9;
inline constexpr int32 IconBrandsRow = 10;
static_assert(std::size(EngineFontNames) == EngineFontCount);

// EngineCacheDirectory() + "font/".
FilePath EngineFontDirectory();
// The cached file of row index (0 to 10).
FilePath EngineFontPath(int32 index);
// The embedded packed copy of row index: "/engine/font/" + its name + ".zstdcmp" (whether the
// program carries it or not); empty out of range.
String PackedFontPath(int32 index);
// Where the face of row index is read from: for a face the program carries packed, its cached
// copy when that is a regular file of the size the packed frame states (CFont::init made it the
// program's own when it could), else the packed copy itself (PackedFontPath: FontFace unpacks it
// into memory), as when the engine cache cannot be used; for any other face, EngineFontPath.
FilePath EngineFontSource(int32 index);
// The cached file of row index when it exists, else the first file of the same name in the
// system's font folders (SystemFontDirectories), else the cached path.
FilePath EngineFontPathOrSystem(int32 index, const Array<FilePath>& systemFolders);
// The fonts' monochrome emoji fallback: the engine's face (row 7) as EngineFontPathOrSystem finds
// it, else Symbola from the system's font folders, which has outline emoji and symbols (Debian
// ships no monochrome Noto Emoji, and the colour face has bitmap strikes only), else the cached
// path of row 7 (no fallback then).
FilePath MonochromeEmojiFallbackPath(const Array<FilePath>& systemFolders);

// Readies an open face as the colour-emoji face: it must hold a CBDT table and bitmap strikes; the
// strike nearest 128 pixels wide is selected and its HarfBuzz font made. False when it cannot
// serve.
bool PrepareColorEmojiFace(FontFace& face);
// The emoji shaped into one glyph of a face so readied, in colour (R, G, B, A, alpha
// un-premultiplied) or, as a silhouette, its alpha over white; empty when it is not one glyph or
// not a colour bitmap within Image::MaxSide a side.
Image ColorEmojiImage(FontFace& face, StringView emoji, bool silhouette);
// Glyph `index` of the face rendered from its outline at size pixels (the face sized to size - 2),
// white with the coverage as alpha, a pixel of margin about it; empty when it cannot be.
Image IconGlyphImage(FT_Face face, uint32 index, int32 size);
} // namespace detail

class CFont final : public IHalvernFont {
public:
    CFont() = default;
    ~CFont() override;

    void init() override;

    Image createColorEmojiImage(StringView emoji) override;
    Image createColorEmojiSilhouetteImage(StringView emoji) override;
    Image createIconImage(uint32 code, int32 size) override;
    const FontFace* getIconFace(uint32 code) override;

    uint32 create(const FilePath& path, int32 fontSize, FontStyle style) override;
    uint32 createFromTypeface(Typeface typeface, int32 fontSize, FontStyle style) override;
    void release(uint32 id) override;

    const String& familyName(uint32 id) override;
    const String& styleName(uint32 id) override;
    int32 fontSize(uint32 id) override;
    int32 ascent(uint32 id) override;
    int32 descent(uint32 id) override;

    Array<Glyph> getGlyphs(uint32 id, const String& text) override;
    Array<Glyph> getVerticalGlyphs(uint32 id, const String& text) override;
    OutlineGlyph getOutlineGlyph(uint32 id, char32_t ch) override;
    const Texture& getTexture(uint32 id) override;
    RectF boundingRect(uint32 id, const String& text, double lineSpacing) override;
    RectF region(uint32 id, const String& text, double lineSpacing) override;
    Array<int32> getXAdvances(uint32 id, const String& text) override;
    bool drawInArea(uint32 id, const String& text, const RectF& area, const ColorF& color, double lineSpacing) override;
    RectF draw(uint32 id, const String& text, const Vec2& pos, const ColorF& color, double lineSpacing) override;
    Rect paint(uint32 id, Image& dst, const String& text, const Point& pos, const Color& color,
               double lineSpacing) override;
    Rect overwrite(uint32 id, Image& dst, const String& text, const Point& pos, const Color& color,
                   double lineSpacing) override;

    // The font's data (the null font's for an ID not in the table), for tests and tools.
    FontData& data(uint32 id);

private:
    // Unpacks each face the program carries packed into the engine cache, where its copy is not
    // the program's own; a copy that cannot be made there is said in the log, and the face is
    // read from the packed copy instead (EngineFontSource).
    void extractFontFiles();
    bool loadColorEmojiFace();
    bool loadIconFaces();

    std::unique_ptr<FontLibrary> m_library; // made by init
    FontFace m_colorEmoji;
    FontFace m_iconSolid;
    FontFace m_iconBrands;
    FilePath m_emojiFallback; // every font's fallback face, found at init
    // The built-in faces' bytes as init checked or unpacked them, by row; every font of them
    // opens these.
    std::array<std::shared_ptr<const std::vector<Byte>>, detail::EngineFontCount> m_checked;
    AssetIDTable<FontData> m_fontTable{U"Font"};
    // Answers lookups made before init stored the null font.
    std::unique_ptr<FontData> m_missing;
};

} // namespace hvn
