/*
 * Turns both curve types into points evenly spaced in t through one shared sampler, and gets their
 * unit tangents from the derivative. Drawing builds the line string first and strokes that, so
 * thickness and colour have no effect on the sampling.
 */
#include <algorithm>

#include "framework/math/bezier.hpp"
#include "framework/math/line_string.hpp"

namespace hvn {

namespace {

template <class Curve>
LineString Sample(const Curve& curve, double start, double end, uint32 quality) {
    // The cut has to come before the + 1 and + 2 below, which would wrap for the largest uint32
    // values. With quality 24 over [0, 1], step is 1/25 and i runs from 0 to 25, giving 26 points;
    // quality 0 gives just the two ends.
    quality = std::min(quality, MaxBezierQuality);
    const double step = (end - start) / static_cast<double>(quality + 1);
    LineString points;
    points.reserve(quality + 2);
    for (uint32 i = 0; i <= quality + 1; ++i) points.push_back(curve.getPos(start + i * step));
    return points;
}

} // namespace

Vec2 Bezier2::getTangent(double t) const noexcept {
    const double s = 1 - t;
    return ((p1 - p0) * (2 * s) + (p2 - p1) * (2 * t)).normalized();
}

LineString Bezier2::getLineString(uint32 quality) const { return Sample(*this, 0.0, 1.0, quality); }
LineString Bezier2::getLineString(double start, double end, uint32 quality) const {
    return Sample(*this, start, end, quality);
}

const Bezier2& Bezier2::draw(const ColorF& color, uint32 quality) const { return draw(1.0, color, quality); }
const Bezier2& Bezier2::draw(double thickness, const ColorF& color, uint32 quality) const {
    getLineString(quality).draw(thickness, color);
    return *this;
}

Vec2 Bezier3::getTangent(double t) const noexcept {
    const double s = 1 - t;
    // The derivative grouped by control point; at t = 0 it is 3 (p1 - p0), so the tangent points
    // from p0 towards p1.
    return (p0 * (-3 * s * s) + p1 * (3 * s * s - 6 * s * t) + p2 * (6 * s * t - 3 * t * t) + p3 * (3 * t * t))
        .normalized();
}

LineString Bezier3::getLineString(uint32 quality) const { return Sample(*this, 0.0, 1.0, quality); }
LineString Bezier3::getLineString(double start, double end, uint32 quality) const {
    return Sample(*this, start, end, quality);
}

const Bezier3& Bezier3::draw(const ColorF& color, uint32 quality) const { return draw(1.0, color, quality); }
const Bezier3& Bezier3::draw(double thickness, const ColorF& color, uint32 quality) const {
    getLineString(quality).draw(thickness, color);
    return *this;
}

} // namespace hvn
