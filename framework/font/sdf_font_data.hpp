#pragma once
// hvn::SDFFontData: one signed-distance-field font: a FreeType face at one base size, the
// monochrome emoji face as fallback, metrics in pixels at the base size, and the glyph records.
// Each character is rendered once, on first use, as a multi-channel distance field packed into
// one RGBA atlas that grows down in 256-row steps up to 4096 rows; the atlas is uploaded once per
// call that added glyphs. Glyph records can be saved to and loaded from an image and a JSON file.
// Application thread.
#include "framework/core/base/array.hpp"
#include "framework/core/base/optional.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/font/font_face.hpp"
#include "framework/font/font_types.hpp"
#include "framework/font/sdf_glyph_info.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"


namespace hvn {

struct ColorF;

// One character of a glyph list, at the base size.
struct SDFGlyph {
    TextureRegion texture;
    char32_t codePoint = 0;
    Vec2 offset{0, 0};
    double reserved0 = 0;
    double reserved1 = 0;
    double bearingY = 0;
    double xAdvance = 0;
    double yAdvance = 0;
    int32 index = 0;  // the character's position in the text
};

class SDFFontData {
public:
    static constexpr int32 MaxAtlasHeight = 4096;

    // The null font: no face, initialised.
    SDFFontData();
    // style: FontStyle bits (bold, italic). Not initialised when the face cannot be opened or
    // sized; the fallback face is optional.
    SDFFontData(FontLibrary* library, const FilePath& path, const FilePath& fallbackPath, int32 baseSize, int32 style);
    ~SDFFontData();
    SDFFontData(const SDFFontData&) = delete;
    SDFFontData& operator=(const SDFFontData&) = delete;

    bool isInitialized() const noexcept { return m_initialized; }
    const String& familyName() const noexcept { return m_familyName; }
    const String& styleName() const noexcept { return m_styleName; }
    int32 baseSize() const noexcept { return m_baseSize; }
    double ascent() const noexcept { return m_ascender; }
    double descent() const noexcept { return m_descender; }
    double height() const noexcept { return m_height; }
    double tabWidth() const noexcept { return m_tabWidth; }

    // Renders the glyphs of every character not rendered yet; false only without a face.
    bool renderGlyphs(StringView text);
    const Texture& getTexture() const noexcept { return m_texture; }

    // Layout (sdf_font_layout.cpp); size in pixels.
    RectF draw(double size, StringView text, const Vec2& pos, const ColorF& color, double lineSpacing);
    RectF region(double size, StringView text, double lineSpacing);
    RectF boundingRect(double size, StringView text, double lineSpacing);
    Array<double> getXAdvances(double size, StringView text);
    Array<SDFGlyph> getGlyphs(StringView text);

    // Glyph files (sdf_glyph_files.cpp). Both files are replaced only when written whole.
    bool saveGlyphs(FilePathView imagePath, FilePathView jsonPath) const;
    // Only into a font that has no glyphs yet; false (font unchanged) when the files do not
    // belong to this font. A code point name that is not a number throws ParseError.
    bool loadGlyphs(FilePathView imagePath, FilePathView jsonPath);

    // Inspection, for tests and tools.
    const Image& atlas() const noexcept { return m_atlas; }
    const Array<SDFGlyphInfo>& glyphInfos() const noexcept { return m_glyphs; }
    const SDFGlyphTable& glyphTable() const noexcept { return m_glyphTable; }
    // The record of a character; null when it has none.
    const SDFGlyphInfo* findGlyph(char32_t ch) const;
    Point penPos() const noexcept { return m_penPos; }
    const Optional<uint32>& nullCharacterIndex() const noexcept { return m_nullCharacterIndex; }
    // Shape units (font units / 64) to pixels at the base size.
    double shapeScale() const noexcept { return m_baseSize / m_scale; }

private:
    bool renderGlyph(FT_Face face, uint32 glyphIndex);
    // Maps ch to a new record made by renderGlyph; false when it failed.
    bool renderAndMap(char32_t ch, FT_Face face, uint32 glyphIndex);
    void updateTexture(bool added);

    FontFace m_face;
    FontFace m_fallbackFace;
    String m_familyName;
    String m_styleName;
    int32 m_baseSize = 0;
    double m_scale = 1.0;
    double m_ascender = 0;
    double m_descender = 0;
    double m_height = 0;
    double m_tabWidth = 0;
    bool m_bold = false;
    bool m_italic = false;
    Image m_atlas;
    Point m_penPos{0, 1};
    DynamicTexture m_texture;
    SDFGlyphTable m_glyphTable;
    Array<SDFGlyphInfo> m_glyphs;
    Optional<uint32> m_nullCharacterIndex;
    bool m_initialized = false;
};

} // namespace hvn
