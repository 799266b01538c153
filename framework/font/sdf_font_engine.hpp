#pragma once
// hvn::CSDFFont: the signed-distance-field font engine (engine holder slot 5). Owns its own
// FreeType library and holds every font as an SDFFontData in the "SDFFont" ID table. The engine
// font files are unpacked by the font engine (slot 6), which starts first. Application thread.
#include <memory>

#include "framework/core/engine/asset_id_table.hpp"
#include "framework/core/interfaces/sdf_font.hpp"
#include "framework/font/font_library.hpp"
#include "framework/font/sdf_font_data.hpp"

namespace hvn {

class CSDFFont final : public IHalvernSDFFont {
public:
    CSDFFont() = default;
    ~CSDFFont() override;

    void init() override;

    uint32 createWithGlyphFiles(const SDFGlyphFiles& files, const FilePath& fontPath, int32 baseSize,
                                FontStyle style) override;
    uint32 createWithGlyphFilesFromTypeface(const SDFGlyphFiles& files, Typeface typeface, int32 baseSize,
                                            FontStyle style) override;
    uint32 create(const FilePath& fontPath, int32 baseSize, FontStyle style) override;
    uint32 createFromTypeface(Typeface typeface, int32 baseSize, FontStyle style) override;
    void release(uint32 id) override;

    const String& familyName(uint32 id) override;
    const String& styleName(uint32 id) override;
    int32 baseSize(uint32 id) override;
    double ascent(uint32 id) override;
    double descent(uint32 id) override;
    double height(uint32 id) override;

    bool preload(uint32 id, StringView text) override;
    bool saveGlyphs(uint32 id, FilePathView imagePath, FilePathView jsonPath) override;
    Array<SDFGlyph> getGlyphs(uint32 id, StringView text) override;
    const Texture& getTexture(uint32 id) override;
    RectF boundingRect(uint32 id, double size, StringView text, double lineSpacing) override;
    RectF region(uint32 id, double size, StringView text, double lineSpacing) override;
    Array<double> getXAdvances(uint32 id, double size, StringView text) override;
    RectF draw(uint32 id, double size, StringView text, const Vec2& pos, const ColorF& color,
               double lineSpacing) override;

    // The font's data (the null font's for an ID not in the table), for tests and tools.
    SDFFontData& data(uint32 id);

private:
    // The font, with its glyph files loaded when given; 0 when either fails.
    uint32 add(const FilePath& fontPath, int32 baseSize, FontStyle style, const SDFGlyphFiles* files);

    std::unique_ptr<FontLibrary> m_library; // made by init
    FilePath m_emojiFallback; // every font's fallback face, found at init
    AssetIDTable<SDFFontData> m_fontTable{U"SDFFont"};
    // Answers lookups made before init stored the null font.
    std::unique_ptr<SDFFontData> m_missing;
};

} // namespace hvn
