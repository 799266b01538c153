#pragma once
// Bezier curves for t in [0, 1]: quadratic (p0, p1, p2) and cubic (p0 to p3).
#include "framework/math/vector2d.hpp"

namespace hvn {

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

    friend constexpr bool operator==(const Bezier3&, const Bezier3&) noexcept = default;
};

} // namespace hvn
