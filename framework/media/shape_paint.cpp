// The image painters of points, lines, line strings, triangles, quads, polygons and rounded
// rectangles (declared with the shapes in framework/math). overwrite hands the shape to OpenCV's
// drawing on a view of the pixels; paint blends the pixel set of the shape (pixel_set.hpp) so
// that every covered pixel is blended once.
#include <vector>

#include <opencv2/imgproc.hpp>

#include "framework/math/line.hpp"
#include "framework/math/line_string.hpp"
#include "framework/math/polygon.hpp"
#include "framework/math/quad.hpp"
#include "framework/math/round_rect.hpp"
#include "framework/math/round_rect_outline.hpp"
#include "framework/math/shape2d.hpp"
#include "framework/math/triangle.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_blend.hpp"
#include "framework/media/image_cv_view.hpp"
#include "framework/media/pixel_set.hpp"

namespace hvn {
namespace {

// The offset is added before the conversion, so a coordinate of 1.5 moved by 0.5 is converted from
// 2.0 and not from two parts converted apart. Callers hand the result to the pixel set functions
// without another check, so the coordinate range those functions require rests on this conversion.
Point PixelOf(const Vec2& v, const Vec2& offset = Vec2(0, 0)) {
    return Point(detail::PixelCoordinate(v.x + offset.x), detail::PixelCoordinate(v.y + offset.y));
}

// Goes through PixelOf so that overwrite and paint start from the same pixel vertices for the same
// shape.
cv::Point CvPixelOf(const Vec2& v, const Vec2& offset = Vec2(0, 0)) {
    const Point p = PixelOf(v, offset);
    return cv::Point(p.x, p.y);
}

// LINE_8 writes the plain colour with hard edges; LINE_AA mixes the edge pixels with what is
// already in the image.
int LineType(bool antialiased) { return antialiased ? cv::LINE_AA : cv::LINE_8; }

// Each index addresses the flat pixel buffer directly and is not checked here, so the indices must
// have been computed with the width and height of this same image. At width 10, index 23 is the
// pixel x = 3, y = 2. An index listed twice would be blended twice, which is why the sets hold no
// repeats.
void BlendIndices(Image& image, const Array<uint32>& indices, const Color& color) {
    Color* pixels = image.data();
    for (const uint32 i : indices) detail::BlendByAlpha(pixels[i], color);
}

// Keeps the number and order of the points, even where neighbours land on the same pixel, because
// the order defines the segments.
Array<Point> PixelsOf(const Array<Vec2>& points) {
    Array<Point> out;
    out.reserve(points.size());
    for (const Vec2& p : points) out.push_back(PixelOf(p));
    return out;
}

// The whole string becomes one index set before anything is blended. Blending segment by segment
// would darken or tint a translucent colour twice at each joint, where the round caps overlap.
void PaintLineString(const LineString& points, Image& image, int32 thickness, const Color& color, bool closed) {
    if (image.isEmpty() || points.empty()) return;
    BlendIndices(image,
                 detail::LineStringIndices(PixelsOf(points), closed, image.width(), image.height(), thickness),
                 color);
}

// OpenCV checks the thickness itself (0..32767) and throws cv::Exception otherwise.
void OverwriteLineString(const LineString& points, Image& image, int32 thickness, const Color& color, bool antialiased,
                         bool closed) {
    // This return comes before OpenCV sees the thickness, so an empty image or an empty string
    // draws nothing and does not throw, whatever the thickness.
    if (image.isEmpty() || points.empty()) return;
    std::vector<cv::Point> pixels;
    pixels.reserve(points.size());
    for (const Vec2& p : points) pixels.push_back(CvPixelOf(p));
    // polylines takes an array of contours with an array of their lengths. There is one contour
    // here, so the addresses of these two locals serve as arrays of length 1, and pixels must stay
    // alive and unchanged until the call returns.
    const cv::Point* data = pixels.data();
    const int count = static_cast<int>(pixels.size());
    // The view refers to the pixels of the image, so OpenCV draws straight into it and nothing is
    // copied back afterwards.
    cv::Mat view = detail::RGBAView(image);
    cv::polylines(view, &data, &count, 1, closed, detail::RGBAScalar(color), thickness, LineType(antialiased), 0);
}

// N is deduced from the array, so the corner count given to OpenCV cannot differ from the number
// of corners converted. fillConvexPoly expects the corners in order around the outline.
template <std::size_t N>
void OverwriteConvex(const Vec2 (&corners)[N], Image& image, const Color& color, bool antialiased) {
    if (image.isEmpty()) return;
    cv::Point pixels[N];
    for (std::size_t i = 0; i < N; ++i) pixels[i] = CvPixelOf(corners[i]);
    cv::Mat view = detail::RGBAView(image);
    cv::fillConvexPoly(view, pixels, static_cast<int>(N), detail::RGBAScalar(color), LineType(antialiased), 0);
}

// All rings go into one PolygonIndices call because the even-odd rule needs them together. If a
// row crosses the outer ring at x = 0 and 100 and a hole at 30 and 60, the interior is 0 to 30 and
// 60 to 100. The hole's own outline is covered as well.
void PaintPolygon(const Polygon& polygon, Image& image, const Vec2& offset, const Color& color) {
    if (image.isEmpty() || polygon.isEmpty()) return;
    Array<Array<Point>> rings;
    rings.reserve(polygon.num_holes() + 1);
    const auto add = [&](const Array<Vec2>& ring) {
        // The reference is used only until this ring is complete; the next emplace_back could
        // otherwise invalidate it. The reserve above, holes plus the outer ring, also avoids
        // moving rings already built.
        Array<Point>& out = rings.emplace_back();
        out.reserve(ring.size());
        for (const Vec2& v : ring) out.push_back(PixelOf(v, offset));
    };
    add(polygon.outer());
    for (const auto& hole : polygon.holes()) add(hole);
    BlendIndices(image, detail::PolygonIndices(rings, image.width(), image.height()), color);
}

// The counterpart of PaintPolygon on OpenCV. The rings must be filled by a single fillPoly call,
// which applies the even-odd rule across its contours; one call per ring would fill the holes with
// colour.
void OverwritePolygon(const Polygon& polygon, Image& image, const Vec2& offset, const Color& color, bool antialiased) {
    if (image.isEmpty() || polygon.isEmpty()) return;
    std::vector<std::vector<cv::Point>> rings;
    rings.reserve(polygon.num_holes() + 1);
    const auto add = [&](const Array<Vec2>& ring) {
        auto& out = rings.emplace_back();
        out.reserve(ring.size());
        for (const Vec2& v : ring) out.push_back(CvPixelOf(v, offset));
    };
    add(polygon.outer());
    for (const auto& hole : polygon.holes()) add(hole);
    cv::Mat view = detail::RGBAView(image);
    // The offset is already part of the vertices, added before conversion so that its fraction
    // counts. The offset argument of fillPoly therefore stays at zero, or the shape would move
    // twice.
    cv::fillPoly(view, rings, detail::RGBAScalar(color), LineType(antialiased), 0, cv::Point(0, 0));
}

} // namespace

// A point outside the image is ignored. The bounds are tested before indexing because the
// short-circuit is what keeps image[*this] from being evaluated for such a point.
const Point& Point::overwrite(Image& image, const Color& color) const {
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && !image.isEmpty()) image[*this] = color;
    return *this;
}

// Uses the same bounds test as overwrite, but mixes the colour into the existing pixel.
const Point& Point::paint(Image& image, const Color& color) const {
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && !image.isEmpty()) {
        detail::BlendByAlpha(image[*this], color);
    }
    return *this;
}

// A thickness below 1 draws nothing. It has to be caught here, since LineIndices would treat it as
// a thin segment. Thickness above MaxPaintThickness is drawn at that limit.
const Line& Line::paint(Image& image, int32 thickness, const Color& color) const {
    if (image.isEmpty() || thickness < 1) return *this;
    BlendIndices(image, detail::LineIndices(PixelOf(begin), PixelOf(end), image.width(), image.height(), thickness),
                 color);
    return *this;
}

// Thickness below 1 returns quietly, as in paint, but a value above 32767 reaches cv::line, which
// throws cv::Exception instead of limiting it.
const Line& Line::overwrite(Image& image, int32 thickness, const Color& color, bool antialiased) const {
    if (image.isEmpty() || thickness < 1) return *this;
    cv::Mat view = detail::RGBAView(image);
    cv::line(view, CvPixelOf(begin), CvPixelOf(end), detail::RGBAScalar(color), thickness, LineType(antialiased), 0);
    return *this;
}

// The arrow is turned into a polygon first, so shaft and head are one shape and a translucent
// colour does not double where they meet.
const Line& Line::paintArrow(Image& image, double width, const Vec2& headSize, const Color& color) const {
    Shape2D::Arrow(*this, width, headSize).asPolygon().paint(image, color);
    return *this;
}

// There is no antialiasing parameter here; the polygon is drawn antialiased in every case.
const Line& Line::overwriteArrow(Image& image, double width, const Vec2& headSize, const Color& color) const {
    Shape2D::Arrow(*this, width, headSize).asPolygon().overwrite(image, color, true);
    return *this;
}

const LineString& LineString::paint(Image& image, int32 thickness, const Color& color) const {
    PaintLineString(*this, image, thickness, color, false);
    return *this;
}

// Closing adds the segment from the last point back to the first, within the same index set, so
// the joint at the start is blended once too.
const LineString& LineString::paintClosed(Image& image, int32 thickness, const Color& color) const {
    PaintLineString(*this, image, thickness, color, true);
    return *this;
}

const LineString& LineString::overwrite(Image& image, int32 thickness, const Color& color, bool antialiased) const {
    OverwriteLineString(*this, image, thickness, color, antialiased, false);
    return *this;
}

const LineString& LineString::overwriteClosed(Image& image, int32 thickness, const Color& color,
                                              bool antialiased) const {
    OverwriteLineString(*this, image, thickness, color, antialiased, true);
    return *this;
}

// The index set is built from corners already converted to pixels, so the fill follows the
// rounded-off triangle and not the exact floating-point one.
const Triangle& Triangle::paint(Image& image, const Color& color) const {
    if (image.isEmpty()) return *this;
    const Point corners[3] = {PixelOf(p0), PixelOf(p1), PixelOf(p2)};
    BlendIndices(image, detail::TriangleIndices(corners, image.width(), image.height()), color);
    return *this;
}

const Triangle& Triangle::overwrite(Image& image, const Color& color, bool antialiased) const {
    const Vec2 corners[3] = {p0, p1, p2};
    OverwriteConvex(corners, image, color, antialiased);
    return *this;
}

// The closed string through the corners supplies the third side, p2 to p0. The band is centred on
// the edges, so about half the thickness lies outside the triangle.
const Triangle& Triangle::paintFrame(Image& image, int32 thickness, const Color& color) const {
    LineString{p0, p1, p2}.paintClosed(image, thickness, color);
    return *this;
}

const Triangle& Triangle::overwriteFrame(Image& image, int32 thickness, const Color& color, bool antialiased) const {
    LineString{p0, p1, p2}.overwriteClosed(image, thickness, color, antialiased);
    return *this;
}

const Quad& Quad::paint(Image& image, const Color& color) const {
    if (image.isEmpty()) return *this;
    const Point corners[4] = {PixelOf(p0), PixelOf(p1), PixelOf(p2), PixelOf(p3)};
    BlendIndices(image, detail::QuadIndices(corners, image.width(), image.height()), color);
    return *this;
}

// The corners are passed in the order p0 to p3, which must run around the quad for the convex
// fill.
const Quad& Quad::overwrite(Image& image, const Color& color, bool antialiased) const {
    const Vec2 corners[4] = {p0, p1, p2, p3};
    OverwriteConvex(corners, image, color, antialiased);
    return *this;
}

// Four points give four sides, the last from p3 to p0, with the band centred on the edges as for
// the triangle.
const Quad& Quad::paintFrame(Image& image, int32 thickness, const Color& color) const {
    LineString{p0, p1, p2, p3}.paintClosed(image, thickness, color);
    return *this;
}

const Quad& Quad::overwriteFrame(Image& image, int32 thickness, const Color& color, bool antialiased) const {
    LineString{p0, p1, p2, p3}.overwriteClosed(image, thickness, color, antialiased);
    return *this;
}

const Polygon& Polygon::paint(Image& image, const Color& color) const { return paint(image, Vec2(0, 0), color); }

const Polygon& Polygon::paint(Image& image, double x, double y, const Color& color) const {
    return paint(image, Vec2(x, y), color);
}

// The other paint overloads end here. The offset moves only the drawn vertices; the polygon itself
// is unchanged.
const Polygon& Polygon::paint(Image& image, const Vec2& offset, const Color& color) const {
    PaintPolygon(*this, image, offset, color);
    return *this;
}

const Polygon& Polygon::overwrite(Image& image, const Color& color, bool antialiased) const {
    return overwrite(image, Vec2(0, 0), color, antialiased);
}

const Polygon& Polygon::overwrite(Image& image, double x, double y, const Color& color, bool antialiased) const {
    return overwrite(image, Vec2(x, y), color, antialiased);
}

const Polygon& Polygon::overwrite(Image& image, const Vec2& offset, const Color& color, bool antialiased) const {
    OverwritePolygon(*this, image, offset, color, antialiased);
    return *this;
}

// Filling goes through the polygon form, so the corner arcs are drawn as the straight segments
// that asPolygon produces.
const RoundRect& RoundRect::paint(Image& image, const Color& color) const {
    asPolygon().paint(image, color);
    return *this;
}

const RoundRect& RoundRect::overwrite(Image& image, const Color& color, bool antialiased) const {
    asPolygon().overwrite(image, color, antialiased);
    return *this;
}

// The outline is grown by half the difference so that the band, centred on it, reaches inner
// inside and outer outside the rounded rectangle.
const RoundRect& RoundRect::paintFrame(Image& image, int32 innerThickness, int32 outerThickness,
                                       const Color& color) const {
    // With inner 2 and outer 6 the outline grows by 2 and the band is 8 thick, 4 to each side: it
    // ends 2 + 4 = 6 outside and 4 - 2 = 2 inside. With inner 5 and outer 0 the outline shrinks by
    // 2.5. Multiplying by 0.5 keeps such halves, which integer division would drop.
    const Array<Vec2> outline = detail::RoundRectOutline(*this, (outerThickness - innerThickness) * 0.5);
    LineString(outline).paintClosed(image, innerThickness + outerThickness, color);
    return *this;
}

const RoundRect& RoundRect::overwriteFrame(Image& image, int32 innerThickness, int32 outerThickness,
                                           const Color& color, bool antialiased) const {
    // Must use the same growth as paintFrame so that both frames cover the same band. The sum of
    // both thicknesses is what OpenCV checks against its limits.
    const Array<Vec2> outline = detail::RoundRectOutline(*this, (outerThickness - innerThickness) * 0.5);
    LineString(outline).overwriteClosed(image, innerThickness + outerThickness, color, antialiased);
    return *this;
}

} // namespace hvn
