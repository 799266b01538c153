// The image painters of circles and ellipses (declared with the shapes in framework/math): plain
// loops over the clipped bounding range. Pixel (x, y) stands for the point (x, y).
#include <algorithm>
#include <cmath>

#include "framework/math/circle.hpp"
#include "framework/math/ellipse.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_blend.hpp"

namespace hvn {
namespace {

// [trunc(a), trunc(b)) clipped to 0..n; empty when nothing is left (NaN included).
struct Range {
    // Equal bounds make the default range empty, so loops over it do nothing.
    int32 begin = 0, end = 0;
};

// Clipping happens in double, before the casts, so huge coordinates can't overflow int32. For a =
// -2.5, b = 7.9 and n = 5 the range is 0..5 with 5 excluded. The negated comparison is what sends
// NaN to the empty range.
Range ClipCircle(double a, double b, int32 n) {
    const double lo = std::max(std::trunc(a), 0.0), hi = std::min(std::trunc(b), static_cast<double>(n));
    if (!(lo < hi)) return {};
    return {static_cast<int32>(lo), static_cast<int32>(hi)};
}

// Calls op with each pixel and its coordinates, row by row. The ranges must already be clipped to
// this image, because nothing is tested here.
template <class PixelOp>
void ForEach(Image& image, const Range& columns, const Range& rows, PixelOp op) {
    if (image.isEmpty()) return;
    for (int32 y = rows.begin; y < rows.end; ++y) {
        Color* row = image[static_cast<std::size_t>(y)];
        for (int32 x = columns.begin; x < columns.end; ++x) op(row[x], static_cast<double>(x), static_cast<double>(y));
    }
}

// Turns a coverage e from 0 to 1 into a blend weight, rounding down: 0.5 of 255 gives 127. Callers
// rule out negative values first, as converting those to unsigned is undefined.
uint32 Weight(double e, double scale) { return static_cast<uint32>(std::trunc(e * scale)); }

// The filled circle; paint blends by the colour's alpha, overwrite writes all four channels and
// blends them across its antialiased rim.
void Disc(const Circle& c, Image& image, const Color& color, bool antialiased, bool paint) {
    const double lead = paint ? 1.0 : 0.0;
    const Range columns = ClipCircle((c.x - c.r) - lead, (c.x + c.r) + 1, image.width());
    const Range rows = ClipCircle((c.y - c.r) - lead, (c.r + c.y) + 1, image.height());
    // The extra half pixel takes in pixels just past the radius. For r = 2 the limit is 6.25, so
    // the offset (2, 1) with 5 is filled and (2, 2) with 8 is not.
    const double R = c.r + 0.5;
    if (!antialiased) {
        ForEach(image, columns, rows, [&](Color& p, double x, double y) {
            if ((c.x - x) * (c.x - x) + (c.y - y) * (c.y - y) > R * R) return;
            if (paint) detail::BlendByAlpha(p, color);
            else p = color;
        });
        return;
    }
    // The antialiased disc measures from a point half a pixel up and left of the centre, unlike
    // the hard-edged one above.
    const double sx = c.x - 0.5, sy = c.y - 0.5;
    ForEach(image, columns, rows, [&](Color& p, double x, double y) {
        // e is how far the pixel lies inside the rim: over 1 is full colour, 0 to 1 a partial
        // blend, and anything else is left alone. With r = 2 and centre (10.5, 10.5), pixel (12,
        // 10) is 2 away, so e is 0.5.
        const double e = std::abs(R) - std::sqrt((x - sx) * (x - sx) + (y - sy) * (y - sy));
        if (e > 1) {
            if (paint) detail::BlendByAlpha(p, color);
            else p = color;
        } else if (e > 0) {
            // Painting scales the coverage by the colour's alpha, so a translucent colour gets a
            // fainter rim to match its inside.
            if (paint) detail::BlendRGB(p, color, Weight(e, color.a));
            else detail::BlendRGBA(p, color, Weight(e, 255));
        }
    });
}

// Fills the band from inner inside the radius to outer outside it. Both limits are moved out by
// half a pixel: r = 10 with 1 on each side gives 9.5 and 11.5.
void Ring(const Circle& c, Image& image, double inner, double outer, const Color& color, bool antialiased,
          bool paint) {
    const Range columns = ClipCircle((c.x - c.r) - outer, ((c.x + c.r) + 1) + outer, image.width());
    const Range rows = ClipCircle((c.y - c.r) - outer, ((c.r + c.y) + 1) + outer, image.height());
    const double Ri = c.r - inner + 0.5, Ro = c.r + outer + 0.5;
    const auto full = [&](Color& p) {
        if (paint) detail::BlendByAlpha(p, color);
        else p = color;
    };
    if (!antialiased) {
        ForEach(image, columns, rows, [&](Color& p, double x, double y) {
            // Squared distances avoid a square root per pixel; both limits belong to the band.
            const double d2 = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
            if (Ri * Ri <= d2 && d2 <= Ro * Ro) full(p);
        });
        return;
    }
    const double ri = std::abs(Ri), ro = std::abs(Ro);
    const double scale = paint ? color.a : 255.0;
    ForEach(image, columns, rows, [&](Color& p, double x, double y) {
        const double d = std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y));
        // Each edge fades over one pixel centred on its limit. For limits 9.5 and 11.5, coverage
        // rises from 9 to 10, is full up to 11 and falls to nothing at 12. This early return also
        // keeps the weights below from going negative.
        if (!(ri - 0.5 < d && d < ro + 0.5)) return;
        uint32 t;
        // The inner edge is tested first, so in a band under a pixel wide, where both fades
        // overlap, the inner one decides. At distance 9.25 with inner limit 9.5, a scale of 255
        // gives 63.
        if (d < ri + 0.5) t = Weight(d - (ri - 0.5), scale);
        else if (d > ro - 0.5) t = Weight((ro + 0.5) - d, scale);
        else return full(p);
        if (paint) detail::BlendRGB(p, color, t);
        else detail::BlendRGBA(p, color, t);
    });
}

// Fills whole pixels only, with no antialiased rim.
void FilledEllipse(const Ellipse& e, Image& image, const Color& color, bool paint) {
    const Range columns = ClipCircle(e.x - e.a, (e.a + e.x) + 1, image.width());
    const Range rows = ClipCircle(e.y - e.b, (e.b + e.y) + 1, image.height());
    const double A = (e.a + 0.5) * (e.a + 0.5), B = (e.b + 0.5) * (e.b + 0.5);
    ForEach(image, columns, rows, [&](Color& p, double x, double y) {
        // The ellipse equation multiplied through by A * B, which avoids dividing. For a = 2 and b
        // = 1 the limit is 6.25 * 2.25 = 14.06: the offset (2, 0) gives 9 and is filled, (2, 1)
        // gives 15.25 and is not.
        if ((e.y - y) * (e.y - y) * A + (e.x - x) * (e.x - x) * B > A * B) return;
        if (paint) detail::BlendByAlpha(p, color);
        else p = color;
    });
}

} // namespace

const Circle& Circle::paint(Image& image, const Color& color, bool antialiased) const {
    Disc(*this, image, color, antialiased, true);
    return *this;
}

const Circle& Circle::overwrite(Image& image, const Color& color, bool antialiased) const {
    Disc(*this, image, color, antialiased, false);
    return *this;
}

const Circle& Circle::paintFrame(Image& image, double innerThickness, double outerThickness, const Color& color,
                                 bool antialiased) const {
    Ring(*this, image, innerThickness, outerThickness, color, antialiased, true);
    return *this;
}

const Circle& Circle::overwriteFrame(Image& image, double innerThickness, double outerThickness, const Color& color,
                                     bool antialiased) const {
    Ring(*this, image, innerThickness, outerThickness, color, antialiased, false);
    return *this;
}

const Ellipse& Ellipse::paint(Image& image, const Color& color) const {
    FilledEllipse(*this, image, color, true);
    return *this;
}

const Ellipse& Ellipse::overwrite(Image& image, const Color& color) const {
    FilledEllipse(*this, image, color, false);
    return *this;
}

} // namespace hvn
