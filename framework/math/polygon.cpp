/*
 * Fills, copies and reads a polygon's stored data, and moves it. The constructors begin with an
 * empty PolygonDetail and fill it in one of three ways: build() triangulates rings, the
 * constructor with indices takes the triangles ready-made, and the Shape2D one copies the shape's
 * buffers. Refused input just leaves the detail empty. The accessors read m_detail without a null
 * test, so a polygon must keep a detail of its own even after being moved from. The double rings
 * and the float vertex buffer describe the same points and have to change together.
 */
#include "framework/math/polygon.hpp"

#include <algorithm>
#include <cmath>

#include "framework/math/ear_clipping.hpp"
#include "framework/math/polygon_detail.hpp"
#include "framework/math/polygon_geometry.hpp"
#include "framework/math/shape2d.hpp"

namespace hvn {
namespace {

// Sorting a copy by x, then y, puts equal points side by side, so one pass finds a repeat wherever
// it stood in the ring. (0,0), (1,0), (0,0) sorts to (0,0), (0,0), (1,0) and gives true; a ring
// closed by repeating its first point counts as a repeat too.
bool RepeatsVertex(const Array<Vec2>& ring) {
    Array<Vec2> sorted = ring;
    std::sort(sorted.begin(), sorted.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// The modulo adds the edge from the last vertex back to the first. Two points therefore count
// there and back: (0,0) and (3,4) give 10.
double RingLength(const Array<Vec2>& ring) noexcept {
    if (ring.size() < 2) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) sum += ring[i].distanceFrom(ring[(i + 1) % ring.size()]);
    return sum;
}

} // namespace

// Needs a detail that is still empty, because the vertices are appended. The total is checked
// before any member is written, so a refusal leaves nothing half filled.
void Polygon::PolygonDetail::build(const Array<Vec2>& outerRing, const Array<Array<Vec2>>& holeRings) {
    Array<Array<Vec2>> kept;
    std::size_t total = outerRing.size();
    for (const Array<Vec2>& hole : holeRings) {
        if (hole.size() >= 3) {
            kept.push_back(hole);
            total += hole.size();
        }
    }
    // 16-bit indices address no more; an untriangulated polygon would break every member.
    if (total > detail::MaxTriangulatedVertices) return;
    outer = outerRing;
    // Copied before the next line moves kept away; both lists must hold the same rings.
    modelHoles = kept;
    holes = std::move(kept);
    boundingRect = detail::BoundingRectOf(outer.data(), outer.size());
    vertices.reserve(total);
    // This order fixes the numbering the indices rely on: after 4 outer vertices, a hole of 3
    // takes indices 4 to 6.
    for (const Vec2& p : outer) vertices.emplace_back(p);
    for (const Array<Vec2>& hole : holes) {
        for (const Vec2& p : hole) vertices.emplace_back(p);
    }
    indices = detail::EarClip(outer, holes);
}

// Reads the float buffer, hole vertices included, so the result can differ from the double rings
// by rounding.
void Polygon::PolygonDetail::updateBoundingRectFromVertices() {
    boundingRect = detail::BoundingRectOf(vertices.data(), vertices.size());
}

Polygon::Polygon() : m_detail(std::make_unique<PolygonDetail>()) {}
Polygon::Polygon(const Polygon& other) : m_detail(std::make_unique<PolygonDetail>(*other.m_detail)) {}
// The contents are moved, not the pointer, so the source still owns a detail and its accessors
// keep working.
Polygon::Polygon(Polygon&& other) noexcept : m_detail(std::make_unique<PolygonDetail>(std::move(*other.m_detail))) {
    *other.m_detail = PolygonDetail{};
}
Polygon& Polygon::operator=(const Polygon& other) {
    if (this != &other) *m_detail = *other.m_detail;
    return *this;
}
Polygon& Polygon::operator=(Polygon&& other) noexcept {
    if (this != &other) {
        *m_detail = std::move(*other.m_detail);
        *other.m_detail = PolygonDetail{};
    }
    return *this;
}
Polygon::~Polygon() = default;

Polygon::Polygon(const Array<Vec2>& outer) : Polygon(outer, Array<Array<Vec2>>{}, false) {}

Polygon::Polygon(const Array<Vec2>& outer, const Array<Array<Vec2>>& holes, bool checkValidity) : Polygon() {
    if (outer.size() <= 2) return;
    if (checkValidity && !IsWellFormed(outer, holes)) return;
    m_detail->build(outer, holes);
}

Polygon::Polygon(const Vec2* outer, std::size_t size, const Array<Array<Vec2>>& holes, bool checkValidity)
    : Polygon(Array<Vec2>(outer, outer + size), holes, checkValidity) {}

Polygon::Polygon(const Array<Vec2>& outer, const Array<uint16>& indices, const RectF& boundingRect,
                 bool checkValidity)
    : Polygon() {
    if (outer.size() <= 2) return;
    // Only the outer ring is checked; the indices and the rectangle are not looked at.
    if (checkValidity && !IsWellFormed(outer)) return;
    PolygonDetail& d = *m_detail;
    d.outer = outer;
    d.boundingRect = boundingRect;
    d.vertices.reserve(outer.size());
    for (const Vec2& p : outer) d.vertices.emplace_back(p);
    d.indices = indices;
}

Polygon::Polygon(const Shape2D& shape) : Polygon() {
    if (shape.vertices.size() <= 2) return;
    PolygonDetail& d = *m_detail;
    // All the shape's vertices, in stored order, become the outer ring, widened from float to
    // double; no holes are recorded.
    d.outer.assign(shape.vertices.begin(), shape.vertices.end());
    d.boundingRect = detail::BoundingRectOf(d.outer.data(), d.outer.size());
    d.vertices = shape.vertices;
    d.indices = shape.indices;
}

bool Polygon::isEmpty() const noexcept { return m_detail->outer.empty(); }
bool Polygon::hasHoles() const noexcept { return !m_detail->holes.empty(); }
uint32 Polygon::num_holes() const noexcept { return static_cast<uint32>(m_detail->holes.size()); }
const Array<Array<Vec2>>& Polygon::holes() const noexcept { return m_detail->holes; }
const Array<Vec2>& Polygon::outer() const noexcept { return m_detail->outer; }
const RectF& Polygon::boundingRect() const noexcept { return m_detail->boundingRect; }
const Array<Float2>& Polygon::vertices() const noexcept { return m_detail->vertices; }
const Array<uint16>& Polygon::indices() const noexcept { return m_detail->indices; }
uint32 Polygon::num_triangles() const noexcept { return static_cast<uint32>(m_detail->indices.size() / 3); }

// Triangle 2 reads indices 6, 7 and 8.
Triangle Polygon::triangle(uint32 i) const noexcept {
    const Array<Float2>& v = m_detail->vertices;
    const Array<uint16>& idx = m_detail->indices;
    return {Vec2(v[idx[3 * i]]), Vec2(v[idx[3 * i + 1]]), Vec2(v[idx[3 * i + 2]])};
}

double Polygon::area() const noexcept {
    const Array<Float2>& v = m_detail->vertices;
    const Array<uint16>& idx = m_detail->indices;
    double sum = 0;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Float2& p0 = v[idx[i]];
        const Float2& p1 = v[idx[i + 1]];
        const Float2& p2 = v[idx[i + 2]];
        // Twice the signed area. The absolute value below makes the triangle's winding irrelevant:
        // (0,0), (1,0), (0,1) gives 1 and adds 0.5.
        const float cross = (p1.y - p0.y) * (p0.x - p2.x) - (p2.y - p0.y) * (p0.x - p1.x);
        sum += std::abs(cross) / 2.0;
    }
    return sum;
}

double Polygon::perimeter() const noexcept {
    double sum = RingLength(m_detail->outer);
    for (const Array<Vec2>& hole : m_detail->holes) sum += RingLength(hole);
    return sum;
}

Polygon& Polygon::moveBy(double x, double y) noexcept {
    if (isEmpty()) return *this;
    PolygonDetail& d = *m_detail;
    const Vec2 v(x, y);
    for (Vec2& p : d.outer) p += v;
    // Both hole lists move, or they would stop being equal.
    for (auto* rings : {&d.modelHoles, &d.holes}) {
        for (Array<Vec2>& ring : *rings) {
            for (Vec2& p : ring) p += v;
        }
    }
    d.boundingRect.moveBy(v);
    // The offset is rounded to float once and added to vertices already in float, so the buffer
    // can drift slightly from the rings over many moves.
    const Float2 f(static_cast<float>(x), static_cast<float>(y));
    for (Float2& p : d.vertices) p += f;
    return *this;
}

bool Polygon::IsWellFormed(const Array<Vec2>& outer, const Array<Array<Vec2>>& holes) {
    if (!boost::geometry::is_valid(detail::MakeGeoPolygon(outer, holes))) return false;
    if (RepeatsVertex(outer)) return false;
    return std::none_of(holes.begin(), holes.end(), RepeatsVertex);
}

MultiPolygon& MultiPolygon::scale(double s) {
    for (Polygon& polygon : *this) polygon.scale(s);
    return *this;
}

} // namespace hvn
