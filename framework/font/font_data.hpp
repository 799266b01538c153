#pragma once
// hvn::FontData: one font as the font engine keeps it: a FreeType face at one pixel size and
// style, an optional fallback face, names, metrics, and the glyph cache. Every character is
// rendered once, on first use, into one RGBA atlas (white, coverage as alpha) that grows down in
// 256-row steps up to 4096 rows; the atlas goes to a dynamic texture only when it changed.
// Ordinary text is not shaped: a glyph is found by its code point alone. Application thread.
#include <tsl/hopscotch_map.h>
#include <tsl/hopscotch_set.h>

#include "framework/core/base/array.hpp"
#include "framework/core/interfaces/font.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"
#include "framework/font/font_face.hpp"
#include "framework/font/font_types.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"


namespace hvn {

// A cached glyph: its rectangle in the atlas and its metrics, in pixels.
struct GlyphInfo {
    int32 x = 0, y = 0;           // top-left of the bitmap in the atlas
    int32 width = 0, height = 0;  // 0 x 0 for an empty glyph such as a space
    int32 offsetX = 0;            // bitmap_left
    int32 offsetY = 0;            // ascent - bitmap_top: line top to bitmap top
    int32 bearingY = 0;           // bitmap_top
    int32 xAdvance = 0;
    int32 yAdvance = 0;
    int32 reserved = 0;
};

class FontData {
public:
    static constexpr int32 MaxAtlasHeight = 4096;
    // Keys of vertical forms: the code point with this bit set.
    static constexpr uint32 VerticalKeyBit = 0x80000000u;

    // The null font: no face, initialised.
    FontData();
    // style: FontStyle bits. Not initialised when the size is outside 1 to 256 or the face cannot
    // be opened or sized; the fallback face is optional. checked: the face's bytes, read and
    // checked already (path then only names them), else the file at path is read.
    FontData(FontLibrary* library, const FilePath& path, const FilePath& fallbackPath, int32 fontSize, int32 style,
             std::shared_ptr<const std::vector<Byte>> checked = nullptr);
    ~FontData();
    FontData(const FontData&) = delete;
    FontData& operator=(const FontData&) = delete;

    bool isInitialized() const noexcept { return m_initialized; }
    const String& familyName() const noexcept { return m_familyName; }
    const String& styleName() const noexcept { return m_styleName; }
    int32 fontSize() const noexcept { return m_fontSize; }
    int32 ascent() const noexcept { return m_ascent; }
    int32 descent() const noexcept { return m_descent; }
    int32 height() const noexcept { return m_height; }
    int32 tabWidth() const noexcept { return m_tabWidth; }

    // Caches the glyphs of every character of the text; false without a face.
    bool renderGlyphs(StringView text);
    bool renderVerticalGlyphs(StringView text);
    void updateTexture();
    const Texture& getTexture();
    OutlineGlyph getOutlineGlyph(char32_t ch);

    // Layout (font_data_layout.cpp). Positions are the top-left of the first line.
    RectF draw(const String& text, const Vec2& pos, const ColorF& color, double lineSpacing);
    bool drawInArea(const String& text, const RectF& area, const ColorF& color, double lineSpacing);
    RectF region(const String& text, double lineSpacing);
    RectF boundingRect(const String& text, double lineSpacing);
    Array<Glyph> getGlyphs(const String& text);
    Array<Glyph> getVerticalGlyphs(const String& text);
    Array<int32> getXAdvances(const String& text);
    Rect paint(Image& dst, bool overwrite, const String& text, const Point& pos, const Color& color,
               double lineSpacing);

    // Inspection, for tests and tools.
    const Image& atlas() const noexcept { return m_atlas; }
    const Array<GlyphInfo>& glyphInfos() const noexcept { return m_glyphs; }
    // The record of a key (code point, or code point | VerticalKeyBit); null when not cached.
    const GlyphInfo* findGlyph(uint32 key) const;
    size_t verticalTableSize() const noexcept { return m_verticalMap.size(); }
    // The glyphs asked of FreeType so far (painting's included): a glyph that could not be
    // cached is not asked for again.
    int64 glyphLoads() const noexcept { return m_glyphLoads; }

private:
    bool renderGlyph(FontFace& face, uint32 glyphIndex);
    // Enters key -> the shared .notdef record, rendering it once; false when it cannot be.
    bool enterNotdef(uint32 key);
    void generateVerticalGlyphTable();
    // budget: glyph mappings still allowed; reading stops when it runs out.
    void readSingleSubstitutionLookup(const uint8* lookup, const uint8* end, size_t& budget);
    // Loads, styles and renders the glyph into the face's slot; false on failure, and for a glyph
    // whose bitmap would not fit the atlas: a strike's, refused before FreeType decodes it, an
    // outline's, before it is rendered.
    bool loadStyled(FontFace& face, uint32 glyphIndex);
    // The widest bitmap a row of the atlas takes.
    int64 rowRoom() const;
    // Whether a bitmap of these sides fits a row of the atlas and its most rows.
    bool fitsAtlas(int64 width, int64 rows) const;
    // The face that has ch (the main one first) and its glyph index; null when neither has it.
    FontFace* faceFor(char32_t ch, uint32& glyphIndex);
    void drawGlyph(const GlyphInfo& info, double x, double y, const Float4& color);
    void drawLaidOut(const String& text, const Vec2& pos, const ColorF& color, double lineSpacing);
    // The glyph records of rendered text, horizontal or vertical forms.
    Array<Glyph> glyphList(const String& text, bool vertical);

    tsl::hopscotch_map<uint32, uint32> m_glyphTable;
    // Keys whose glyph failed (broken, too large, no room left in the atlas): not tried again, as
    // the glyph table only grows and the pen only moves on.
    tsl::hopscotch_set<uint32> m_failedKeys;
    tsl::hopscotch_map<uint16, uint16> m_verticalMap;
    bool m_verticalTableGenerated = false;
    FontFace m_face;
    FontFace m_fallbackFace;
    Array<GlyphInfo> m_glyphs;
    bool m_notdefRendered = false;
    bool m_notdefFailed = false;
    uint32 m_notdefIndex = 0;
    String m_familyName;
    String m_styleName;
    int32 m_fontSize = 0;
    int32 m_height = 0;
    int32 m_ascent = 0;
    int32 m_descent = 0;
    int32 m_tabWidth = 0;
    bool m_bold = false;
    bool m_italic = false;
    bool m_noBitmap = true;
    int32 m_penX = 0;
    int32 m_penY = 2;
    Image m_atlas;
    bool m_atlasDirty = false;
    DynamicTexture m_texture;
    bool m_initialized = false;
    int64 m_glyphLoads = 0;
};

namespace detail {
// The atlas width for a font size: 512 up to 16, 768 up to 32, 1024 up to 48, 1536 up to 64,
// else 2048.
int32 AtlasWidthForFontSize(int32 fontSize);
} // namespace detail

} // namespace hvn
