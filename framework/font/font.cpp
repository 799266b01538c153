/*
 * Implements the font handle and the measuring and drawing of a text bound to it. A Font holds a
 * shared asset ID, and its calls look up the engine's font subsystem anew and pass that ID along,
 * so nothing about the font is cached here. DrawableText asks for the layout box at the origin,
 * works out a top-left position from it and ends in one of the basic draw, paint or overwrite
 * calls. Without a subsystem those calls fall back to empty values.
 */
#include "framework/font/font.hpp"

#include "framework/core/api/profiler.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/font.hpp"
#include "framework/media/image.hpp"

namespace hvn {
namespace {

// The font subsystem, or null when the engine was built without one.
IHalvernFont* FontEngine() { return HalvernEngine::instance ? HalvernEngine::instance->getFont() : nullptr; }

// The one line spacing used for measuring, drawing and painting alike; measured boxes match the
// drawn text only while these calls agree on it.
constexpr double kLineSpacing = 1.0;

// The name getters return references, so their fallback must outlive the call; a function-level
// static does.
const String& EmptyString() {
    static const String empty;
    return empty;
}

// Cuts toward zero, not down: 10.7 becomes 10 and -2.5 becomes -2.
int32 Trunc(double v) { return static_cast<int32>(v); }

} // namespace

void Font::Tag::Release(AssetID id) {
    if (IHalvernFont* fonts = HalvernEngine::instance->getFont()) fonts->release(id);
}

// Even the null font owns a handle object, because id() dereferences m_handle without a test. The
// declared copy operations also suppress implicit moves, so moving from a Font copies it and
// leaves its handle in place.
Font::Font() : m_handle(std::make_shared<AssetHandle<Tag>>()) {}

Font::Font(int32 fontSize, Typeface typeface, FontStyle style) {
    // The holder is made first, so no subsystem is reached before the engine exists.
    m_handle = std::make_shared<AssetHandle<Tag>>();
    // The holder made above is replaced only when there is a subsystem; otherwise it stays and
    // this is the null font.
    if (IHalvernFont* fonts = FontEngine()) m_handle = std::make_shared<AssetHandle<Tag>>(fonts->createFromTypeface(typeface, fontSize, style));
    // Counts the attempt, whether or not a font came of it.
    Profiler::CountAssetCreation();
}

Font::Font(int32 fontSize, const FilePath& path, FontStyle style) {
    m_handle = std::make_shared<AssetHandle<Tag>>();
    if (IHalvernFont* fonts = FontEngine()) m_handle = std::make_shared<AssetHandle<Tag>>(fonts->create(path, fontSize, style));
    Profiler::CountAssetCreation();
}

Font::~Font() = default;

// Swaps in a fresh empty handle instead of resetting the pointer, which would break id(). Other
// copies keep the old handle and so the font.
void Font::release() { m_handle = std::make_shared<AssetHandle<Tag>>(); }

const String& Font::familyName() const { return FontEngine() ? FontEngine()->familyName(id()) : EmptyString(); }
const String& Font::styleName() const { return FontEngine() ? FontEngine()->styleName(id()) : EmptyString(); }
int32 Font::fontSize() const { return FontEngine() ? FontEngine()->fontSize(id()) : 0; }
int32 Font::ascent() const { return FontEngine() ? FontEngine()->ascent(id()) : 0; }
int32 Font::descent() const { return FontEngine() ? FontEngine()->descent(id()) : 0; }
int32 Font::height() const { return ascent() + descent(); }

// The result holds a copy of the font, so it keeps the font alive even if this handle is released
// first.
DrawableText Font::operator()(const String& text) const { return DrawableText(*this, text); }
DrawableText Font::operator()(String&& text) const { return DrawableText(*this, std::move(text)); }

// Looks the character up as a string of its own, separately from its neighbours. The iterator
// points into the text's storage, so the DrawableText must outlive it and stay unchanged during
// the loop. If no glyph comes back, a default one is returned.
Glyph GlyphIterator::operator*() const {
    Glyph glyph;
    if (IHalvernFont* fonts = FontEngine()) {
        Array<Glyph> glyphs = fonts->getGlyphs(m_font.id(), String(m_position, 1));
        if (!glyphs.empty()) glyph = std::move(glyphs.front());
    }
    // Set last, because the lookup saw a one-character string and cannot know the position in the
    // whole text.
    glyph.index = m_index;
    return glyph;
}

RectF DrawableText::boundingRect(const Vec2& pos) const {
    if (!FontEngine()) return RectF(pos, 0, 0);
    const RectF box = FontEngine()->boundingRect(font.id(), text, kLineSpacing);
    return RectF(box.x + pos.x, box.y + pos.y, box.w, box.h);
}

// Centres the ink box with its full fractional size. The box's own offset is dropped, so only its
// width and height matter.
RectF DrawableText::boundingRectAt(const Vec2& pos) const {
    const RectF box = boundingRect();
    return RectF(pos.x - box.w / 2, pos.y - box.h / 2, box.w, box.h);
}

RectF DrawableText::region(const Vec2& pos) const {
    const RectF box = FontEngine() ? FontEngine()->region(font.id(), text, kLineSpacing) : RectF(0, 0, 0, 0);
    return RectF(box.x + pos.x, box.y + pos.y, box.w, box.h);
}

Rect DrawableText::region(const Point& pos) const {
    const RectF box = region(Vec2(0, 0));
    return Rect(Trunc(pos.x + box.x), Trunc(pos.y + box.y), Trunc(box.w), Trunc(box.h));
}

// The size is cut to whole pixels before halving, but the result may still end in .5: a box of
// 101.6 by 20 centred on (200, 100) starts at (149.5, 90).
Vec2 DrawableText::centred(const Vec2& pos) const {
    const RectF box = region(Vec2(0, 0));
    return Vec2(pos.x - Trunc(box.w) * 0.5, pos.y - Trunc(box.h) * 0.5);
}

// Image painting needs whole pixels, so the .5 that may remain is cut as well: 149.5 becomes 149.
Point DrawableText::centred(const Point& pos) const {
    const Vec2 at = centred(Vec2(pos.x, pos.y));
    return Point(Trunc(at.x), Trunc(at.y));
}

// Uses the same cut size as centred(), so its corner is the position that drawAt draws from.
RectF DrawableText::regionAt(const Vec2& pos) const {
    const RectF box = region(Vec2(0, 0));
    return RectF(pos.x - Trunc(box.w) * 0.5, pos.y - Trunc(box.h) * 0.5, Trunc(box.w), Trunc(box.h));
}

RectF DrawableText::draw(const Vec2& pos, const ColorF& color) const {
    return FontEngine() ? FontEngine()->draw(font.id(), text, pos, color, kLineSpacing) : RectF(pos, 0, 0);
}

RectF DrawableText::drawAt(const Vec2& pos, const ColorF& color) const { return draw(centred(pos), color); }

// The ascent is the distance from the top of the line down to the baseline: with an ascent of 30,
// a baseline at y 100 puts the top at 70.
RectF DrawableText::drawBase(const Vec2& pos, const ColorF& color) const {
    return draw(Vec2(pos.x, pos.y - font.ascent()), color);
}

RectF DrawableText::drawBaseAt(const Vec2& pos, const ColorF& color) const { return drawBase(centred(pos), color); }

// Without a subsystem the test stops early and the answer is false, the same as for text that did
// not fit.
bool DrawableText::draw(const RectF& area, const ColorF& color) const {
    return FontEngine() && FontEngine()->drawInArea(font.id(), text, area, color, kLineSpacing);
}

// The anchored forms subtract all, half or none of the cut layout size on each axis. Half sizes
// are not rounded again, so an odd width gives a position ending in .5.
RectF DrawableText::drawTopCenter(const Vec2& a, const ColorF& color) const {
    return draw(Vec2(a.x - Trunc(region(Vec2(0, 0)).w) * 0.5, a.y), color);
}
RectF DrawableText::drawTopRight(const Vec2& a, const ColorF& color) const {
    return draw(Vec2(a.x - Trunc(region(Vec2(0, 0)).w), a.y), color);
}
RectF DrawableText::drawLeftCenter(const Vec2& a, const ColorF& color) const {
    return draw(Vec2(a.x, a.y - Trunc(region(Vec2(0, 0)).h) * 0.5), color);
}
// For example, a box of 80 by 20 anchored at (300, 50) is drawn from (220, 40).
RectF DrawableText::drawRightCenter(const Vec2& a, const ColorF& color) const {
    const RectF box = region(Vec2(0, 0));
    return draw(Vec2(a.x - Trunc(box.w), a.y - Trunc(box.h) * 0.5), color);
}
RectF DrawableText::drawBottomLeft(const Vec2& a, const ColorF& color) const {
    return draw(Vec2(a.x, a.y - Trunc(region(Vec2(0, 0)).h)), color);
}
RectF DrawableText::drawBottomCenter(const Vec2& a, const ColorF& color) const {
    const RectF box = region(Vec2(0, 0));
    return draw(Vec2(a.x - Trunc(box.w) * 0.5, a.y - Trunc(box.h)), color);
}
RectF DrawableText::drawBottomRight(const Vec2& a, const ColorF& color) const {
    const RectF box = region(Vec2(0, 0));
    return draw(Vec2(a.x - Trunc(box.w), a.y - Trunc(box.h)), color);
}

Rect DrawableText::paint(Image& dst, const Point& pos, const Color& color) const {
    return FontEngine() ? FontEngine()->paint(font.id(), dst, text, pos, color, kLineSpacing) : Rect(pos.x, pos.y, 0, 0);
}

// Centring goes through the Point form, so the text starts on a whole pixel; the returned
// rectangle is paint's own, converted.
RectF DrawableText::paintAt(Image& dst, const Point& pos, const Color& color) const {
    return RectF(paint(dst, centred(pos), color));
}

Rect DrawableText::overwrite(Image& dst, const Point& pos, const Color& color) const {
    return FontEngine() ? FontEngine()->overwrite(font.id(), dst, text, pos, color, kLineSpacing) : Rect(pos.x, pos.y, 0, 0);
}

RectF DrawableText::overwriteAt(Image& dst, const Point& pos, const Color& color) const {
    return RectF(overwrite(dst, centred(pos), color));
}

// Without a subsystem the array is empty, so its length need not match the text's.
Array<int32> DrawableText::getXAdvances() const {
    return FontEngine() ? FontEngine()->getXAdvances(font.id(), text) : Array<int32>();
}

} // namespace hvn
