#pragma once
// Fonts: engine holder slot 6. Every font under a 32-bit ID (0: the null font, which has no
// face: empty names, zero metrics, empty boxes, draws nothing). The ID-taking operations expect
// IDs of live handles. Application thread.
#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn {

class Image;
class Texture;
class FontFace;
struct Color;
struct ColorF;
struct Glyph;
enum class Typeface : int32;
enum class FontStyle : int32;

// A glyph outline: contours of segments of 2 (line), 3 (conic) or 4 (cubic) points, in pixels
// with y downwards.
using OutlineGlyph = Array<Array<Array<Vec2>>>;

class IHalvernFont {
public:
    virtual ~IHalvernFont() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;

    // Empty images when the colour-emoji or icon faces are not there.
    virtual Image createColorEmojiImage(StringView emoji) = 0;
    virtual Image createColorEmojiSilhouetteImage(StringView emoji) = 0;
    virtual Image createIconImage(uint32 code, int32 size) = 0;
    virtual const FontFace* getIconFace(uint32 code) = 0;

    // 0 when the font cannot be opened or sized (size outside 1 to 256).
    virtual uint32 create(const FilePath& path, int32 fontSize, FontStyle style) = 0;
    virtual uint32 createFromTypeface(Typeface typeface, int32 fontSize, FontStyle style) = 0;
    // ID 0 is ignored.
    virtual void release(uint32 id) = 0;

    virtual const String& familyName(uint32 id) = 0;
    virtual const String& styleName(uint32 id) = 0;
    virtual int32 fontSize(uint32 id) = 0;
    virtual int32 ascent(uint32 id) = 0;
    virtual int32 descent(uint32 id) = 0;

    virtual Array<Glyph> getGlyphs(uint32 id, const String& text) = 0;
    virtual Array<Glyph> getVerticalGlyphs(uint32 id, const String& text) = 0;
    virtual OutlineGlyph getOutlineGlyph(uint32 id, char32_t ch) = 0;
    // The atlas, uploaded first when it changed.
    virtual const Texture& getTexture(uint32 id) = 0;
    virtual RectF boundingRect(uint32 id, const String& text, double lineSpacing) = 0;
    virtual RectF region(uint32 id, const String& text, double lineSpacing) = 0;
    virtual Array<int32> getXAdvances(uint32 id, const String& text) = 0;
    virtual bool drawInArea(uint32 id, const String& text, const RectF& area, const ColorF& color,
                            double lineSpacing) = 0;
    virtual RectF draw(uint32 id, const String& text, const Vec2& pos, const ColorF& color, double lineSpacing) = 0;
    // Text rendered straight from the face into the image: paint blends, overwrite replaces.
    virtual Rect paint(uint32 id, Image& dst, const String& text, const Point& pos, const Color& color,
                       double lineSpacing) = 0;
    virtual Rect overwrite(uint32 id, Image& dst, const String& text, const Point& pos, const Color& color,
                           double lineSpacing) = 0;
};

} // namespace hvn
