// The image painters of Rect and RectF (declared with the rectangles in framework/math).
#include <algorithm>

#include "framework/core/values/rect.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_blend.hpp"

namespace hvn {
namespace {

// Edges are taken in 64 bits: x + w of any int32 rectangle, and the frame bands built from it,
// fit there, so the clipping below holds for every rectangle.
struct Area {
    int64 x, y, w, h;
};

template <class PixelOp>
void ForEachPixelInside(Image& image, const Area& area, PixelOp op) {
    const int64 left = std::max<int64>(area.x, 0);
    const int64 right = std::min<int64>(area.x + area.w, image.width());
    const int64 top = std::max<int64>(area.y, 0);
    const int64 bottom = std::min<int64>(area.y + area.h, image.height());
    if (image.isEmpty() || left >= right || top >= bottom) return;
    for (int64 y = top; y < bottom; ++y) {
        Color* row = image[static_cast<std::size_t>(y)];
        for (int64 x = left; x < right; ++x) op(row[x]);
    }
}

void Overwrite(Image& image, const Area& area, const Color& color) {
    ForEachPixelInside(image, area, [color](Color& pixel) { pixel = color; });
}

// r, g and b blended by the colour's alpha with integer division; the pixel keeps its alpha.
void Paint(Image& image, const Area& area, const Color& color) {
    if (color.a == 255) {
        ForEachPixelInside(image, area, [color](Color& pixel) { pixel = Color(color, pixel.a); });
        return;
    }
    ForEachPixelInside(image, area, [&](Color& pixel) { detail::BlendByAlpha(pixel, color); });
}

// Four bands that do not overlap: top and bottom span the full outer width, left and right fill
// the height between them.
template <class Fill>
void Frame(Image& image, const Rect& r, int32 innerThickness, int32 outerThickness, const Color& color, Fill fill) {
    if (r.w <= 0 || r.h <= 0) return;
    const int64 x = r.x, y = r.y, w = r.w, h = r.h;
    const int64 i = innerThickness, o = outerThickness;
    fill(image, Area{x - o, y - o, w + 2 * o, i + o}, color);
    fill(image, Area{x - o, y + i, i + o, h - 2 * i}, color);
    fill(image, Area{x + w - i, y + i, i + o, h - 2 * i}, color);
    fill(image, Area{x - o, y + h - i, w + 2 * o, i + o}, color);
}

Area AreaOf(const Rect& r) { return {r.x, r.y, r.w, r.h}; }

} // namespace

const Rect& Rect::overwrite(Image& image, const Color& color) const {
    Overwrite(image, AreaOf(*this), color);
    return *this;
}

const Rect& Rect::paint(Image& image, const Color& color) const {
    Paint(image, AreaOf(*this), color);
    return *this;
}

const Rect& Rect::overwriteFrame(Image& image, int32 innerThickness, int32 outerThickness, const Color& color) const {
    Frame(image, *this, innerThickness, outerThickness, color, Overwrite);
    return *this;
}

const Rect& Rect::paintFrame(Image& image, int32 innerThickness, int32 outerThickness, const Color& color) const {
    Frame(image, *this, innerThickness, outerThickness, color, Paint);
    return *this;
}

const RectF& RectF::overwrite(Image& image, const Color& color) const {
    Rect(*this).overwrite(image, color);
    return *this;
}

const RectF& RectF::paint(Image& image, const Color& color) const {
    Rect(*this).paint(image, color);
    return *this;
}

const RectF& RectF::overwriteFrame(Image& image, int32 innerThickness, int32 outerThickness,
                                   const Color& color) const {
    Rect(*this).overwriteFrame(image, innerThickness, outerThickness, color);
    return *this;
}

const RectF& RectF::paintFrame(Image& image, int32 innerThickness, int32 outerThickness, const Color& color) const {
    Rect(*this).paintFrame(image, innerThickness, outerThickness, color);
    return *this;
}

} // namespace hvn
