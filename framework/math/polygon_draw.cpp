/*
 * Passes a polygon's stored buffers to the 2D renderer and draws its outlines as lines. Filled
 * drawing submits the vertex and index buffers in one call, with any offset or rotation given as a
 * parameter, so the polygon itself is not changed. Frames follow the rings, while wireframes
 * follow the triangulation.
 */
#include "framework/math/polygon.hpp"
#include "framework/math/polygon_detail.hpp"
#include "framework/math/shape_draw.hpp"

namespace hvn {
namespace {

// An offset of none draws the rings where they are stored.
void DrawRings(const Polygon& polygon, const Optional<Float2>& offset, double thickness, const ColorF& color) {
    if (polygon.isEmpty()) return;
    auto drawRing = [&](const Array<Vec2>& ring) {
        detail::AddLineString(LineStyle::Default, ring.data(), ring.size(), thickness, false, color, true, offset);
    };
    drawRing(polygon.outer());
    for (const Array<Vec2>& hole : polygon.holes()) drawRing(hole);
}

// Triangles are outlined one by one, so an edge shared by two of them is drawn twice, which can
// show with a translucent colour. An empty polygon has no triangles and draws nothing.
void DrawWireframe(const Polygon& polygon, const Vec2& offset, double thickness, const ColorF& color) {
    for (uint32 i = 0; i < polygon.num_triangles(); ++i) polygon.triangle(i).movedBy(offset).drawFrame(thickness, color);
}

} // namespace

const Polygon& Polygon::draw(const ColorF& color) const {
    detail::Renderer2D().addPolygon(m_detail->vertices, m_detail->indices, none, color.toFloat4());
    return *this;
}

void Polygon::draw(const Vec2& offset, const ColorF& color) const {
    detail::Renderer2D().addPolygon(m_detail->vertices, m_detail->indices, Float2(offset), color.toFloat4());
}

const Polygon& Polygon::drawFrame(double thickness, const ColorF& color) const {
    DrawRings(*this, none, thickness, color);
    return *this;
}

void Polygon::drawFrame(const Vec2& offset, double thickness, const ColorF& color) const {
    DrawRings(*this, Float2(offset), thickness, color);
}

// The sine and cosine are used as given, narrowed to float; they are not normalised here.
void Polygon::drawTransformed(double s, double c, const Vec2& pos, const ColorF& color) const {
    detail::Renderer2D().addPolygonTransformed(m_detail->vertices, m_detail->indices, static_cast<float>(s),
                                               static_cast<float>(c), Float2(pos), color.toFloat4());
}

const Polygon& Polygon::drawWireframe(double thickness, const ColorF& color) const {
    DrawWireframe(*this, Vec2(0, 0), thickness, color);
    return *this;
}

void Polygon::drawWireframe(const Vec2& offset, double thickness, const ColorF& color) const {
    DrawWireframe(*this, offset, thickness, color);
}

} // namespace hvn
