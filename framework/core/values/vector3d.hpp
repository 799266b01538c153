/*
 * Implements a small value type whose arithmetic is built from a few free operators: compound
 * assignments, moveBy, lerp and the length helpers go through them, so a change to one operator
 * reaches many methods. Methods returning a reference change the object and can be chained, while
 * the const ones return a new value. Length and distance both rest on lengthSq, and only the steps
 * that need std::sqrt are not constexpr. Nothing here allocates or throws, and bad input shows up
 * as infinity or NaN in the result.
 */
#pragma once
// Vec3: three doubles. The 3D constants use a y-up, z-forward frame (Up is +y, Forward is +z),
// unlike the 2D ones where up is negative y.
#include <cmath>
#include <cstddef>

#include "framework/core/values/vector2d.hpp"

namespace hvn {

struct Vec3 {
    using value_type = double;

    // These initializers are what make the defaulted constructor produce the zero vector.
    double x = 0;
    double y = 0;
    double z = 0;

    constexpr Vec3() noexcept = default;
    constexpr Vec3(double x_, double y_, double z_) noexcept : x(x_), y(y_), z(z_) {}
    // Explicit, so a lone number does not silently become a vector: v + 2.0 fails to compile
    // instead of adding 2 to each component.
    explicit constexpr Vec3(double v) noexcept : x(v), y(v), z(v) {}
    constexpr Vec3(const Vec2& xy_, double z_) noexcept : x(xy_.x), y(xy_.y), z(z_) {}
    constexpr Vec3(double x_, const Vec2& yz_) noexcept : x(x_), y(yz_.x), z(yz_.y) {}

    static constexpr Vec3 Zero() noexcept { return {0, 0, 0}; }
    static constexpr Vec3 One() noexcept { return {1, 1, 1}; }
    static constexpr Vec3 All(double v) noexcept { return {v, v, v}; }
    static constexpr Vec3 UnitX() noexcept { return {1, 0, 0}; }
    static constexpr Vec3 UnitY() noexcept { return {0, 1, 0}; }
    static constexpr Vec3 UnitZ() noexcept { return {0, 0, 1}; }
    // The sign is applied to the given length, so Left(-2) equals Right(2).
    static constexpr Vec3 Left(double length = 1) noexcept { return {-length, 0, 0}; }
    static constexpr Vec3 Right(double length = 1) noexcept { return {length, 0, 0}; }
    static constexpr Vec3 Up(double length = 1) noexcept { return {0, length, 0}; }
    static constexpr Vec3 Down(double length = 1) noexcept { return {0, -length, 0}; }
    static constexpr Vec3 Forward(double length = 1) noexcept { return {0, 0, length}; }
    static constexpr Vec3 Backward(double length = 1) noexcept { return {0, 0, -length}; }

    // The braces pick the matching constructor, and the whole new value exists before the
    // assignment.
    constexpr Vec3& set(double x_, double y_, double z_) noexcept { return *this = {x_, y_, z_}; }
    constexpr Vec3& set(const Vec2& xy_, double z_) noexcept { return *this = {xy_, z_}; }
    constexpr Vec3& set(double x_, const Vec2& yz_) noexcept { return *this = {x_, yz_}; }
    constexpr Vec3& set(const Vec3& v) noexcept { return *this = v; }

    constexpr Vec3& moveBy(double dx, double dy, double dz) noexcept { return *this += {dx, dy, dz}; }
    constexpr Vec3& moveBy(const Vec3& d) noexcept { return *this += d; }
    // Vec3 is spelled out because a bare braced list may follow += but cannot be an operand of +.
    constexpr Vec3 movedBy(double dx, double dy, double dz) const noexcept { return *this + Vec3{dx, dy, dz}; }
    constexpr Vec3 movedBy(const Vec3& d) const noexcept { return *this + d; }

    // Component by index (0 = x, 1 = y, 2 = z); any other index gives 0.
    constexpr double elem(std::size_t index) const noexcept {
        return index == 0 ? x : index == 1 ? y : index == 2 ? z : 0.0;
    }

    // Exact test with no tolerance: -0.0 counts as zero, 1e-300 does not, and a NaN component
    // gives false.
    constexpr bool isZero() const noexcept { return x == 0 && y == 0 && z == 0; }
    // NaN is the only value that differs from itself. Compiler modes that assume there are no NaNs
    // would break this test.
    constexpr bool hasNaN() const noexcept { return x != x || y != y || z != z; }

    // Enough for comparing lengths without a square root, provided the limit is squared too.
    constexpr double lengthSq() const noexcept { return x * x + y * y + z * z; }
    double length() const noexcept { return std::sqrt(lengthSq()); }
    // Infinity for a zero vector, which is where the NaN in normalize() comes from: 0 times
    // infinity.
    double lengthInv() const noexcept { return 1.0 / length(); }

    constexpr double distanceFromSq(const Vec3& v) const noexcept { return (*this - v).lengthSq(); }
    constexpr double distanceFromSq(double px, double py, double pz) const noexcept { return distanceFromSq({px, py, pz}); }
    double distanceFrom(const Vec3& v) const noexcept { return std::sqrt(distanceFromSq(v)); }
    double distanceFrom(double px, double py, double pz) const noexcept { return distanceFrom({px, py, pz}); }

    constexpr double dot(const Vec3& v) const noexcept { return x * v.x + y * v.y + z * v.z; }
    // The order of operands matters, as swapping them negates the result. UnitX cross UnitY is
    // UnitZ, and Up cross Forward is (1*1 - 0*0, 0, 0), which is Right.
    constexpr Vec3 cross(const Vec3& v) const noexcept {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }

    // No guard: a zero vector becomes NaN.
    Vec3& normalize() noexcept { return *this *= lengthInv(); }
    Vec3 normalized() const noexcept { return *this * lengthInv(); }
    // A zero vector is left unchanged.
    Vec3& setLength(double len) noexcept {
        // The length is read once before scaling. For (3, 4, 0) and len 10 it is 5, so the factor
        // 2 gives (6, 8, 0). A negative len reverses the direction.
        const double current = length();
        if (current != 0) *this *= len / current;
        return *this;
    }
    // A copy no longer than maxLength; this vector is not modified.
    Vec3 clampLength(double maxLength) const noexcept {
        const double current = length();
        // With a maxLength of zero or more, a zero vector returns here and does not reach the
        // division. For (3, 4, 0) and maxLength 2 the factor is 2 / 5, giving (1.2, 1.6, 0).
        if (current <= maxLength) return *this;
        return *this * (maxLength / current);
    }
    // t is not clamped: 0 gives this vector, 1 gives v up to rounding, and 1.5 goes half the
    // distance beyond v.
    constexpr Vec3 lerp(const Vec3& v, double t) const noexcept { return (v - *this) * t + *this; }

    // These reorderings return copies, so changing a result leaves this vector as it was.
    constexpr Vec2 xx() const noexcept { return {x, x}; }
    constexpr Vec2 xy() const noexcept { return {x, y}; }
    constexpr Vec2 xz() const noexcept { return {x, z}; }
    constexpr Vec2 yx() const noexcept { return {y, x}; }
    constexpr Vec2 yy() const noexcept { return {y, y}; }
    constexpr Vec2 yz() const noexcept { return {y, z}; }
    constexpr Vec2 zx() const noexcept { return {z, x}; }
    constexpr Vec2 zy() const noexcept { return {z, y}; }
    constexpr Vec2 zz() const noexcept { return {z, z}; }
    constexpr Vec3 xxx() const noexcept { return {x, x, x}; }
    constexpr Vec3 yyy() const noexcept { return {y, y, y}; }
    constexpr Vec3 zzz() const noexcept { return {z, z, z}; }
    constexpr Vec3 xyz() const noexcept { return {x, y, z}; }
    constexpr Vec3 xzy() const noexcept { return {x, z, y}; }
    constexpr Vec3 yxz() const noexcept { return {y, x, z}; }
    constexpr Vec3 yzx() const noexcept { return {y, z, x}; }
    constexpr Vec3 zxy() const noexcept { return {z, x, y}; }
    constexpr Vec3 zyx() const noexcept { return {z, y, x}; }

    // Exact comparison by component, so a vector holding NaN is not equal even to itself.
    friend constexpr bool operator==(const Vec3&, const Vec3&) noexcept = default;

    friend constexpr Vec3 operator-(const Vec3& a) noexcept { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vec3 operator+(const Vec3& a, const Vec3& b) noexcept { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(const Vec3& a, const Vec3& b) noexcept { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec3 operator*(const Vec3& a, double s) noexcept { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vec3 operator*(double s, const Vec3& a) noexcept { return a * s; }
    // Multiplies component by component; use dot() for the scalar product.
    friend constexpr Vec3 operator*(const Vec3& a, const Vec3& b) noexcept { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Divides once and multiplies three times, so the last bit may differ from dividing each
    // component. With s of 0, zero components become NaN and the others infinite.
    friend constexpr Vec3 operator/(const Vec3& a, double s) noexcept { return a * (1.0 / s); }
    friend constexpr Vec3 operator/(const Vec3& a, const Vec3& b) noexcept { return {a.x / b.x, a.y / b.y, a.z / b.z}; }

    // The right side is computed in full before the assignment, so v -= v or v *= v reads only old
    // values.
    constexpr Vec3& operator+=(const Vec3& b) noexcept { return *this = *this + b; }
    constexpr Vec3& operator-=(const Vec3& b) noexcept { return *this = *this - b; }
    constexpr Vec3& operator*=(double s) noexcept { return *this = *this * s; }
    constexpr Vec3& operator*=(const Vec3& b) noexcept { return *this = *this * b; }
    constexpr Vec3& operator/=(double s) noexcept { return *this = *this / s; }
    constexpr Vec3& operator/=(const Vec3& b) noexcept { return *this = *this / b; }
};

// Text form: "(x, y, z)" with the FormatData's decimal places.
void Formatter(FormatData& data, const Vec3& value);

} // namespace hvn
