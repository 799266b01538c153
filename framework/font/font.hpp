#pragma once
// hvn::Font: the shared handle of one font of the font engine; copies share the ID, the last
// holder releases it. ID 0 is the null font (also what a failed creation gives): empty names,
// zero metrics, empty boxes, draws nothing. hvn::DrawableText binds a font to a text for
// measuring and drawing; every member passes a line spacing of 1.0. Positions are the top-left
// of the first line; the "At" forms centre on the point, the "Base" forms put the first
// baseline on it. Application thread.
#include <memory>

#include "framework/core/base/array.hpp"
#include "framework/core/engine/asset_handle.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/values/color.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/font/font_types.hpp"

namespace hvn {

class Image;
struct DrawableText;

class Font {
public:
    struct Tag {
        static constexpr const char32_t* NotInitializedMessage = U"`Font` must be initialized after engine setup.";
        static void Release(AssetID id);
    };

    // The null font.
    Font();
    // One of the engine's typefaces at fontSize pixels (1 to 256).
    explicit Font(int32 fontSize, Typeface typeface = Typeface::Default, FontStyle style = FontStyle::Default);
    // A font file (or an embedded "/..." path) at fontSize pixels.
    Font(int32 fontSize, const FilePath& path, FontStyle style = FontStyle::Default);
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font();

    // This handle becomes the null font; the font goes with its last holder.
    void release();

    AssetID id() const noexcept { return m_handle->id(); }
    bool isEmpty() const noexcept { return id() == 0; }
    explicit operator bool() const noexcept { return id() != 0; }
    bool operator==(const Font& other) const noexcept { return id() == other.id(); }

    const String& familyName() const;
    const String& styleName() const;
    int32 fontSize() const;
    int32 ascent() const;
    int32 descent() const;
    int32 height() const;

    DrawableText operator()(const String& text) const;
    DrawableText operator()(String&& text) const;

private:
    std::shared_ptr<AssetHandle<Tag>> m_handle;
};

class GlyphIterator {
public:
    GlyphIterator() = default;
    GlyphIterator(const Font& font, const char32_t* position, int32 index)
        : m_font(font), m_position(position), m_index(index) {}

    // The glyph of the current character, its index set to the iterator's.
    Glyph operator*() const;
    GlyphIterator& operator++() {
        ++m_position;
        ++m_index;
        return *this;
    }
    bool operator!=(const GlyphIterator& other) const noexcept { return m_position != other.m_position; }
    bool operator==(const GlyphIterator& other) const noexcept { return m_position == other.m_position; }

private:
    Font m_font;
    const char32_t* m_position = nullptr;
    int32 m_index = 0;
};

struct DrawableText {
    Font font;
    String text;

    DrawableText() = default;
    DrawableText(const Font& font_, const String& text_) : font(font_), text(text_) {}
    DrawableText(const Font& font_, String&& text_) : font(font_), text(std::move(text_)) {}

    // Ink box (the glyph bitmaps) moved by pos, or centred on it.
    RectF boundingRect(const Vec2& pos = Vec2(0, 0)) const;
    RectF boundingRect(double x, double y) const { return boundingRect(Vec2(x, y)); }
    RectF boundingRectAt(const Vec2& pos = Vec2(0, 0)) const;
    RectF boundingRectAt(double x, double y) const { return boundingRectAt(Vec2(x, y)); }

    // Layout box (advances x lines) moved by pos, or centred on it.
    RectF region(const Vec2& pos) const;
    RectF region(double x, double y) const { return region(Vec2(x, y)); }
    Rect region(const Point& pos = Point(0, 0)) const;
    RectF regionAt(const Vec2& pos) const;
    RectF regionAt(double x, double y) const { return regionAt(Vec2(x, y)); }
    RectF regionTopLeft(const Vec2& pos) const { return region(pos); }

    RectF draw(const Vec2& pos = Vec2(0, 0), const ColorF& color = ColorF(1.0)) const;
    RectF draw(double x, double y, const ColorF& color = ColorF(1.0)) const { return draw(Vec2(x, y), color); }
    RectF drawAt(const Vec2& pos = Vec2(0, 0), const ColorF& color = ColorF(1.0)) const;
    RectF drawAt(double x, double y, const ColorF& color = ColorF(1.0)) const { return drawAt(Vec2(x, y), color); }
    RectF drawBase(const Vec2& pos = Vec2(0, 0), const ColorF& color = ColorF(1.0)) const;
    RectF drawBase(double x, double y, const ColorF& color = ColorF(1.0)) const { return drawBase(Vec2(x, y), color); }
    RectF drawBaseAt(const Vec2& pos = Vec2(0, 0), const ColorF& color = ColorF(1.0)) const;
    RectF drawBaseAt(double x, double y, const ColorF& color = ColorF(1.0)) const {
        return drawBaseAt(Vec2(x, y), color);
    }
    // Wrapped into the area, ending with "..." when it does not fit; true when the whole text fitted.
    bool draw(const RectF& area, const ColorF& color = ColorF(1.0)) const;

    // Anchored drawing: the anchor is the named point of the layout box.
    RectF drawTopLeft(const Vec2& anchor, const ColorF& color = ColorF(1.0)) const { return draw(anchor, color); }
    RectF drawTopCenter(const Vec2& anchor, const ColorF& color = ColorF(1.0)) const;
    RectF drawTopRight(const Vec2& anchor, const ColorF& color = ColorF(1.0)) const;
    RectF drawLeftCenter(const Vec2& anchor, const ColorF& color = ColorF(1.0)) const;
    RectF drawCenter(const Vec2& anchor, const ColorF& color = ColorF(1.0)) const { return drawAt(anchor, color); }
    RectF drawRightCenter(const Vec2& anchor, const ColorF& color = ColorF(1.0)) const;
    RectF drawBottomLeft(const Vec2& anchor, const ColorF& color = ColorF(1.0)) const;
    RectF drawBottomCenter(const Vec2& anchor, const ColorF& color = ColorF(1.0)) const;
    RectF drawBottomRight(const Vec2& anchor, const ColorF& color = ColorF(1.0)) const;

    // Into an image, rendered straight from the face: paint blends, overwrite replaces.
    Rect paint(Image& dst, const Point& pos = Point(0, 0), const Color& color = Color(255, 255, 255, 255)) const;
    Rect paint(Image& dst, int32 x, int32 y, const Color& color = Color(255, 255, 255, 255)) const {
        return paint(dst, Point(x, y), color);
    }
    RectF paintAt(Image& dst, const Point& pos = Point(0, 0), const Color& color = Color(255, 255, 255, 255)) const;
    RectF paintAt(Image& dst, int32 x, int32 y, const Color& color = Color(255, 255, 255, 255)) const {
        return paintAt(dst, Point(x, y), color);
    }
    Rect overwrite(Image& dst, const Point& pos = Point(0, 0), const Color& color = Color(255, 255, 255, 255)) const;
    Rect overwrite(Image& dst, int32 x, int32 y, const Color& color = Color(255, 255, 255, 255)) const {
        return overwrite(dst, Point(x, y), color);
    }
    RectF overwriteAt(Image& dst, const Point& pos = Point(0, 0), const Color& color = Color(255, 255, 255, 255)) const;
    RectF overwriteAt(Image& dst, int32 x, int32 y, const Color& color = Color(255, 255, 255, 255)) const {
        return overwriteAt(dst, Point(x, y), color);
    }

    // Per character: tab width for a tab, 0 for line breaks and controls, else the advance.
    Array<int32> getXAdvances() const;

    GlyphIterator begin() const { return GlyphIterator(font, text.data(), 0); }
    GlyphIterator end() const { return GlyphIterator(font, text.data() + text.size(), static_cast<int32>(text.size())); }

private:
    // The top-left that centres the layout box on pos: (pos - int(size) * 0.5).
    Vec2 centred(const Vec2& pos) const;
    Point centred(const Point& pos) const;
};

} // namespace hvn
