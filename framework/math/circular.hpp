#pragma once
// Polar coordinates in the screen convention: angle 0 points straight up (negative y) and the
// angle grows clockwise on the screen. Circular is relative to the origin, OffsetCircular to a
// centre of its own.
#include <cmath>
#include <numbers>

#include "framework/core/values/vector2d.hpp"

namespace hvn {

namespace detail {
// The screen angle of an offset (0 = up, clockwise), in (-pi, pi].
inline double ScreenAngle(const Vec2& d) noexcept {
    const double theta = std::atan2(d.x, -d.y);
    return theta <= -std::numbers::pi ? theta + 2 * std::numbers::pi : theta;
}
} // namespace detail

struct Circular {
    double r = 0;     // distance
    double theta = 0; // angle in radians

    constexpr Circular() noexcept = default;
    constexpr Circular(double r_, double theta_) noexcept : r(r_), theta(theta_) {}
    Circular(const Vec2& v) noexcept : r(std::sqrt(v.x * v.x + v.y * v.y)), theta(detail::ScreenAngle(v)) {}

    Vec2 toVec2() const noexcept { return {std::sin(theta) * r, -std::cos(theta) * r}; }
    operator Vec2() const noexcept { return toVec2(); }

    Circular& rotate(double angle) noexcept {
        theta += angle;
        return *this;
    }
    constexpr Circular rotated(double angle) const noexcept { return {r, theta + angle}; }

    // The opposite point; theta stays in (-pi, pi] when it was.
    friend constexpr Circular operator-(const Circular& c) noexcept {
        const double t = c.theta - std::numbers::pi;
        return {c.r, t <= -std::numbers::pi ? t + 2 * std::numbers::pi : t};
    }
    friend Vec2 operator+(const Circular& c, const Vec2& v) noexcept { return c.toVec2() + v; }
    friend Vec2 operator-(const Circular& c, const Vec2& v) noexcept { return c.toVec2() - v; }
};

struct OffsetCircular {
    Vec2 center;
    double r = 0;
    double theta = 0;

    constexpr OffsetCircular() noexcept = default;
    constexpr OffsetCircular(const Vec2& center_, double r_, double theta_) noexcept
        : center(center_), r(r_), theta(theta_) {}
    OffsetCircular(const Vec2& center_, const Vec2& target) noexcept : center(center_) { setTarget(target); }

    // Keeps the centre; r and theta become those of the target.
    OffsetCircular& setTarget(const Vec2& target) noexcept {
        const Vec2 d = target - center;
        r = d.length();
        theta = detail::ScreenAngle(d);
        return *this;
    }
    OffsetCircular& setTarget(double x, double y) noexcept { return setTarget({x, y}); }

    // Moves the centre only, so the represented point moves with it.
    constexpr OffsetCircular& setCenter(const Vec2& c) noexcept {
        center = c;
        return *this;
    }
    constexpr OffsetCircular& setCenter(double x, double y) noexcept { return setCenter({x, y}); }

    constexpr OffsetCircular& moveBy(const Vec2& v) noexcept {
        center += v;
        return *this;
    }
    constexpr OffsetCircular& moveBy(double x, double y) noexcept { return moveBy({x, y}); }
    constexpr OffsetCircular movedBy(const Vec2& v) const noexcept { return OffsetCircular(*this).moveBy(v); }
    constexpr OffsetCircular movedBy(double x, double y) const noexcept { return movedBy({x, y}); }

    constexpr OffsetCircular& rotate(double angle) noexcept {
        theta += angle;
        return *this;
    }
    constexpr OffsetCircular rotated(double angle) const noexcept { return {center, r, theta + angle}; }

    Vec2 toVec2() const noexcept { return center + Circular(r, theta).toVec2(); }
    operator Vec2() const noexcept { return toVec2(); }

    constexpr OffsetCircular& operator+=(const Vec2& v) noexcept { return moveBy(v); }
    constexpr OffsetCircular& operator-=(const Vec2& v) noexcept { return moveBy(-v); }
    friend constexpr OffsetCircular operator+(const OffsetCircular& c, const Vec2& v) noexcept { return c.movedBy(v); }
    friend constexpr OffsetCircular operator-(const OffsetCircular& c, const Vec2& v) noexcept { return c.movedBy(-v); }
};

// Text form: "(center.x, center.y, r, theta)" like a Vec4.
void Formatter(FormatData& data, const OffsetCircular& value);

} // namespace hvn
