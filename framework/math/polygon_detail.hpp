#pragma once
// Internal: the content of a Polygon.
#include "framework/math/polygon.hpp"

namespace hvn {

struct Polygon::PolygonDetail {
    // Open rings; with modelHoles the polygon as Boost.Geometry sees it.
    Array<Vec2> outer;
    Array<Array<Vec2>> modelHoles;
    // Smallest and largest x and y of the outer ring.
    RectF boundingRect;
    // The copy the holes() accessors read; always equal to modelHoles.
    Array<Array<Vec2>> holes;
    // The outer ring then every hole, and three indices per triangle into it.
    Array<Float2> vertices;
    Array<uint16> indices;

    // Builds from rings already accepted: drops small holes, triangulates. Stays empty when the
    // rings hold more vertices than 16-bit indices address.
    void build(const Array<Vec2>& outerRing, const Array<Array<Vec2>>& holeRings);
    // The bounding rectangle of the float vertex buffer, as the transforms leave it.
    void updateBoundingRectFromVertices();
};

namespace detail {
// (minX, minY, maxX - minX, maxY - minY) of the points; zeros when there are none.
template <class Point>
RectF BoundingRectOf(const Point* points, std::size_t count) noexcept {
    if (count == 0) return {};
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (std::size_t i = 1; i < count; ++i) {
        minX = std::min<double>(minX, points[i].x);
        maxX = std::max<double>(maxX, points[i].x);
        minY = std::min<double>(minY, points[i].y);
        maxY = std::max<double>(maxY, points[i].y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}
} // namespace detail

} // namespace hvn
