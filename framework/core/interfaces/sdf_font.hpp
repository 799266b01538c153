#pragma once
// Signed-distance-field fonts: engine holder slot 5. Glyphs are rendered once, at the font's base
// size, as multi-channel distance fields into an atlas, and drawn at any size by scaling. Every
// font under a 32-bit ID (0: the null font, which has no face). Sizes are pixels; lengths of a
// font scale by size / baseSize. Application thread.
#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn {

class Texture;
struct ColorF;
struct SDFGlyph;
enum class Typeface : int32;
enum class FontStyle : int32;

// A saved atlas image and its glyph-info file.
struct SDFGlyphFiles {
    FilePath imagePath;
    FilePath glyphInfoPath;
};

class IHalvernSDFFont {
public:
    virtual ~IHalvernSDFFont() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;

    // 0 (nothing logged) when the font cannot be opened or sized, or the glyph files do not fit.
    virtual uint32 createWithGlyphFiles(const SDFGlyphFiles& files, const FilePath& fontPath, int32 baseSize,
                                        FontStyle style) = 0;
    virtual uint32 createWithGlyphFilesFromTypeface(const SDFGlyphFiles& files, Typeface typeface, int32 baseSize,
                                                    FontStyle style) = 0;
    virtual uint32 create(const FilePath& fontPath, int32 baseSize, FontStyle style) = 0;
    virtual uint32 createFromTypeface(Typeface typeface, int32 baseSize, FontStyle style) = 0;
    // ID 0 is ignored.
    virtual void release(uint32 id) = 0;

    virtual const String& familyName(uint32 id) = 0;
    virtual const String& styleName(uint32 id) = 0;
    virtual int32 baseSize(uint32 id) = 0;
    virtual double ascent(uint32 id) = 0;
    virtual double descent(uint32 id) = 0;
    virtual double height(uint32 id) = 0;

    // Renders the glyphs of the text; false only for the null font.
    virtual bool preload(uint32 id, StringView text) = 0;
    virtual bool saveGlyphs(uint32 id, FilePathView imagePath, FilePathView jsonPath) = 0;
    virtual Array<SDFGlyph> getGlyphs(uint32 id, StringView text) = 0;
    // The atlas texture as it is now (nothing is rendered first).
    virtual const Texture& getTexture(uint32 id) = 0;
    virtual RectF boundingRect(uint32 id, double size, StringView text, double lineSpacing) = 0;
    virtual RectF region(uint32 id, double size, StringView text, double lineSpacing) = 0;
    virtual Array<double> getXAdvances(uint32 id, double size, StringView text) = 0;
    virtual RectF draw(uint32 id, double size, StringView text, const Vec2& pos, const ColorF& color,
                       double lineSpacing) = 0;
};

} // namespace hvn
