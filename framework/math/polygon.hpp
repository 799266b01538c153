#pragma once
// Polygon: a simple outer ring with optional holes, triangulated once when it is built, so that
// drawing, area and the hit tests work on triangles. Rings are open (the first vertex is not
// repeated). A well-formed polygon's outer ring runs clockwise on the y-down screen and its holes
// the other way; the plain constructors accept either winding.
//
// Rejected input (fewer than 3 outer vertices, a failed validity check, more than 65,536 vertices
// in all) gives an empty polygon; nothing throws and nothing is logged. Holes of fewer than 3
// vertices are dropped. Transforms move the stored triangles instead of triangulating again.
//
// The draw members hand the stored buffers to the engine's 2D renderer (polygon_draw.cpp);
// simplification, hulls, unions, buffers and repair go through Boost.Geometry.
#include <memory>

#include "framework/core/base/array.hpp"
#include "framework/core/values/color.hpp"
#include "framework/core/values/palette.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/shape_mouse_members.hpp"
#include "framework/math/triangle.hpp"

namespace hvn {

struct Shape2D;
class Polygon;

// A collection of polygons.
class MultiPolygon : public Array<Polygon> {
public:
    using Array<Polygon>::Array;
    MultiPolygon() = default;
    // Every polygon scaled about (0, 0).
    MultiPolygon& scale(double s);
};

class Polygon {
public:
    struct PolygonDetail;

    Polygon();
    Polygon(const Polygon& other);
    // The source keeps an empty polygon.
    Polygon(Polygon&& other) noexcept;
    Polygon& operator=(const Polygon& other);
    Polygon& operator=(Polygon&& other) noexcept;
    ~Polygon();

    // Outer ring only, triangulated, no validity check.
    explicit Polygon(const Array<Vec2>& outer);
    // With holes; checkValidity requires IsWellFormed(outer, holes).
    Polygon(const Array<Vec2>& outer, const Array<Array<Vec2>>& holes, bool checkValidity = false);
    Polygon(const Vec2* outer, std::size_t size, const Array<Array<Vec2>>& holes = {}, bool checkValidity = false);
    // Ready-made triangles (three indices each into `outer`) and bounding rectangle, kept as given.
    Polygon(const Array<Vec2>& outer, const Array<uint16>& indices, const RectF& boundingRect,
            bool checkValidity = false);
    // The shape's vertices and triangles.
    explicit Polygon(const Shape2D& shape);

    bool isEmpty() const noexcept;
    explicit operator bool() const noexcept { return !isEmpty(); }
    bool hasHoles() const noexcept;
    uint32 num_holes() const noexcept;
    const Array<Array<Vec2>>& holes() const noexcept;
    const Array<Vec2>& outer() const noexcept;
    const RectF& boundingRect() const noexcept;
    // The triangulation: the outer ring then every hole in single precision, and three indices
    // per triangle.
    const Array<Float2>& vertices() const noexcept;
    const Array<uint16>& indices() const noexcept;
    uint32 num_triangles() const noexcept;
    // Needs i < num_triangles() (not tested).
    Triangle triangle(uint32 i) const noexcept;

    // The triangles' area (cross products in float from the vertex buffer, summed in double).
    double area() const noexcept;
    // The outer ring and every hole, each taken as closed.
    double perimeter() const noexcept;
    // The area centroid (holes excluded); the first outer vertex when it has no area; (0, 0) when
    // empty.
    Vec2 centroid() const;

    // hvn::Intersect of (this, other) (framework/math/intersect.hpp).
    template <class Shape>
    bool intersects(const Shape& other) const {
        return Intersect(*this, other);
    }

    // The cursor over the shape; a mouse button went down / is held / went up over it.
    HVN_SHAPE_MOUSE_MEMBERS

    Polygon& moveBy(double x, double y) noexcept;
    Polygon& moveBy(const Vec2& v) noexcept { return moveBy(v.x, v.y); }
    Polygon movedBy(double x, double y) const { return Polygon(*this).moveBy(x, y); }
    Polygon movedBy(const Vec2& v) const { return movedBy(v.x, v.y); }

    // In-place transforms: the rings in double, the vertex buffer in float; the triangles stay.
    // Rotation is clockwise on screen for a positive angle.
    Polygon& rotate(double angle);
    Polygon& rotateAt(const Vec2& center, double angle);
    Polygon& rotateAt(double x, double y, double angle) { return rotateAt(Vec2(x, y), angle); }
    Polygon rotated(double angle) const { return Polygon(*this).rotate(angle); }
    Polygon rotatedAt(const Vec2& center, double angle) const { return Polygon(*this).rotateAt(center, angle); }
    Polygon rotatedAt(double x, double y, double angle) const { return Polygon(*this).rotateAt(x, y, angle); }
    Polygon& scale(double s) { return scale(Vec2(s, s)); }
    Polygon& scale(const Vec2& s);
    Polygon scaled(double s) const { return Polygon(*this).scale(s); }
    Polygon scaled(const Vec2& s) const { return Polygon(*this).scale(s); }
    // Rotated by the angle of sine s and cosine c, then moved by pos.
    Polygon& transform(double s, double c, const Vec2& pos);
    Polygon transformed(double s, double c, const Vec2& pos) const { return Polygon(*this).transform(s, c, pos); }

    // Derived polygons, built and triangulated anew.
    // Douglas-Peucker per ring; a result that is not well-formed is empty. A negative distance
    // keeps every vertex.
    Polygon simplified(double maxDistance = 2.0) const;
    Polygon calculateConvexHull() const;
    // Becomes the union with other when that is one polygon; otherwise unchanged and false.
    bool append(const Polygon& other);
    // Grown by distance (negative shrinks) with mitred corners (limit 5 x |distance|) or round
    // ones. Empty when the result is not exactly one polygon; distance 0 gives a copy.
    Polygon calculateBuffer(double distance) const;
    Polygon calculateRoundBuffer(double distance) const;

    // The triangles in one colour.
    const Polygon& draw(const ColorF& color = Palette::White) const;
    void draw(const Vec2& offset, const ColorF& color = Palette::White) const;
    void draw(double x, double y, const ColorF& color = Palette::White) const { draw(Vec2(x, y), color); }
    // The outer ring and every hole as closed lines.
    const Polygon& drawFrame(double thickness = 1.0, const ColorF& color = Palette::White) const;
    void drawFrame(const Vec2& offset, double thickness = 1.0, const ColorF& color = Palette::White) const;
    void drawFrame(double x, double y, double thickness = 1.0, const ColorF& color = Palette::White) const {
        drawFrame(Vec2(x, y), thickness, color);
    }
    // Rotated by the angle of sine s and cosine c, then moved by pos.
    void drawTransformed(double s, double c, const Vec2& pos, const ColorF& color = Palette::White) const;
    // Every triangle's outline.
    const Polygon& drawWireframe(double thickness = 1.0, const ColorF& color = Palette::White) const;
    void drawWireframe(const Vec2& offset, double thickness = 1.0, const ColorF& color = Palette::White) const;
    void drawWireframe(double x, double y, double thickness = 1.0, const ColorF& color = Palette::White) const {
        drawWireframe(Vec2(x, y), thickness, color);
    }

    // Image painters, defined with the image code (framework/media) and clipped to the image:
    // overwrite stores the colour's four channels, paint blends R, G and B by its alpha and keeps
    // the pixel's alpha. Nothing happens to an empty image.
    // Every vertex moved by the offset and truncated to whole pixels; holes stay unfilled. Nothing
    // for an empty polygon.
    const Polygon& paint(Image& image, const Color& color) const;
    const Polygon& paint(Image& image, double x, double y, const Color& color) const;
    const Polygon& paint(Image& image, const Vec2& offset, const Color& color) const;
    const Polygon& overwrite(Image& image, const Color& color, bool antialiased = true) const;
    const Polygon& overwrite(Image& image, double x, double y, const Color& color, bool antialiased = true) const;
    const Polygon& overwrite(Image& image, const Vec2& offset, const Color& color, bool antialiased = true) const;

    // Boost.Geometry's validity check of the rings as a counter-clockwise (x right, y up), open
    // polygon, and no ring repeating a vertex.
    static bool IsWellFormed(const Array<Vec2>& outer, const Array<Array<Vec2>>& holes = {});
    // Well-formed polygons covering `outer` less `holes`, for outlines traced from images.
    static MultiPolygon Repair(const Array<Vec2>& outer, const Array<Array<Vec2>>& holes = {});

private:
    std::unique_ptr<PolygonDetail> m_detail;
};

// Text form: "(" + the outer ring + "," and each hole + ")", a ring being its points "(x,y)"
// joined by "," in parentheses, each number as a standard stream writes it (6 significant digits).
void Formatter(FormatData& data, const Polygon& value);

} // namespace hvn
