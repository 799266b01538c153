#pragma once
// Bezier curves for t in [0, 1]: quadratic (p0, p1, p2) and cubic (p0 to p3).
#include "framework/core/base/types.hpp"
#include "framework/core/values/palette.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn {

class LineString;

// A sampled curve holds quality + 2 points; larger qualities are cut to this many in between, so
// the points fit one line string the renderer accepts.
inline constexpr uint32 MaxBezierQuality = 65533;

struct Bezier2 {
    Vec2 p0;
    Vec2 p1;
    Vec2 p2;

    constexpr Bezier2() noexcept = default;
    constexpr Bezier2(const Vec2& p0_, const Vec2& p1_, const Vec2& p2_) noexcept : p0(p0_), p1(p1_), p2(p2_) {}

    // (1 - t)^2 p0 + 2 (1 - t) t p1 + t^2 p2.
    constexpr Vec2 getPos(double t) const noexcept {
        const double s = 1 - t;
        return p0 * (s * s) + p1 * (2 * s * t) + p2 * (t * t);
    }

    // The unit tangent at t; NaN when the derivative is zero.
    Vec2 getTangent(double t) const noexcept;
    // The curve at quality + 2 evenly spaced parameters from start to end (both included).
    LineString getLineString(uint32 quality = 24) const;
    LineString getLineString(double start, double end, uint32 quality = 24) const;
    // The points of getLineString(quality) as an open polyline.
    const Bezier2& draw(const ColorF& color = Palette::White, uint32 quality = 24) const;
    const Bezier2& draw(double thickness, const ColorF& color = Palette::White, uint32 quality = 24) const;

    friend constexpr bool operator==(const Bezier2&, const Bezier2&) noexcept = default;
};

struct Bezier3 {
    Vec2 p0;
    Vec2 p1;
    Vec2 p2;
    Vec2 p3;

    constexpr Bezier3() noexcept = default;
    constexpr Bezier3(const Vec2& p0_, const Vec2& p1_, const Vec2& p2_, const Vec2& p3_) noexcept
        : p0(p0_), p1(p1_), p2(p2_), p3(p3_) {}

    // (1 - t)^3 p0 + 3 (1 - t)^2 t p1 + 3 (1 - t) t^2 p2 + t^3 p3.
    constexpr Vec2 getPos(double t) const noexcept {
        const double s = 1 - t;
        return p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
    }

    // The unit tangent at t; NaN when the derivative is zero.
    Vec2 getTangent(double t) const noexcept;
    // The curve at quality + 2 evenly spaced parameters from start to end (both included).
    LineString getLineString(uint32 quality = 24) const;
    LineString getLineString(double start, double end, uint32 quality = 24) const;
    // The points of getLineString(quality) as an open polyline.
    const Bezier3& draw(const ColorF& color = Palette::White, uint32 quality = 24) const;
    const Bezier3& draw(double thickness, const ColorF& color = Palette::White, uint32 quality = 24) const;

    friend constexpr bool operator==(const Bezier3&, const Bezier3&) noexcept = default;
};

// Text forms: the control points, "((x0, y0), (x1, y1), (x2, y2))" and the same with four.
void Formatter(FormatData& data, const Bezier2& value);
void Formatter(FormatData& data, const Bezier3& value);

} // namespace hvn
