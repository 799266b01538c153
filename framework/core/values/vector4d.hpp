/*
 * Provides a four-component double vector for calculation and a bare four-float value for handing
 * results on. The double type builds compound assignments, movement, interpolation and scaling on
 * its free operators, and its lengths and distances on lengthSq. The fourth component gets no
 * special treatment: it takes part in lengths, dot products, comparisons and scaling like the
 * other three. Mixed constructors and the reordering accessors connect it with the two- and
 * three-component vectors. The float type has only construction and equality, so arithmetic
 * belongs before the conversion.
 */
#pragma once
// Vec4 (four doubles; also the channel view of ColorF and HSV) and Float4 (the four floats in
// which colours reach the renderer).
#include <cmath>
#include <cstddef>

#include "framework/core/values/vector3d.hpp"

namespace hvn {

struct Vec4 {
    using value_type = double;

    // The zero defaults cover w as well, so a default vector is (0, 0, 0, 0) and not a point with
    // w of 1.
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 0;

    constexpr Vec4() noexcept = default;
    constexpr Vec4(double x_, double y_, double z_, double w_) noexcept : x(x_), y(y_), z(z_), w(w_) {}
    // Explicit, so a plain number is not taken for a vector where a Vec4 is expected.
    explicit constexpr Vec4(double v) noexcept : x(v), y(v), z(v), w(v) {}
    // The mixed constructors fill components in argument order and delegate to the four-number
    // one. For example, Vec4(1, Vec2(2, 3), 4) becomes (1, 2, 3, 4).
    constexpr Vec4(double x_, double y_, const Vec2& zw) noexcept : Vec4(x_, y_, zw.x, zw.y) {}
    constexpr Vec4(double x_, const Vec2& yz, double w_) noexcept : Vec4(x_, yz.x, yz.y, w_) {}
    constexpr Vec4(const Vec2& xy, double z_, double w_) noexcept : Vec4(xy.x, xy.y, z_, w_) {}
    constexpr Vec4(const Vec2& xy, const Vec2& zw) noexcept : Vec4(xy.x, xy.y, zw.x, zw.y) {}
    constexpr Vec4(const Vec3& xyz, double w_) noexcept : Vec4(xyz.x, xyz.y, xyz.z, w_) {}
    constexpr Vec4(double x_, const Vec3& yzw) noexcept : Vec4(x_, yzw.x, yzw.y, yzw.z) {}

    static constexpr Vec4 Zero() noexcept { return {0, 0, 0, 0}; }
    static constexpr Vec4 One() noexcept { return {1, 1, 1, 1}; }
    static constexpr Vec4 All(double v) noexcept { return {v, v, v, v}; }
    static constexpr Vec4 UnitX() noexcept { return {1, 0, 0, 0}; }
    static constexpr Vec4 UnitY() noexcept { return {0, 1, 0, 0}; }
    static constexpr Vec4 UnitZ() noexcept { return {0, 0, 1, 0}; }
    static constexpr Vec4 UnitW() noexcept { return {0, 0, 0, 1}; }

    // Each overload mirrors a constructor: the braced list selects it, and the finished value then
    // replaces all four components at once.
    constexpr Vec4& set(double x_, double y_, double z_, double w_) noexcept { return *this = {x_, y_, z_, w_}; }
    constexpr Vec4& set(const Vec2& xy, double z_, double w_) noexcept { return *this = {xy, z_, w_}; }
    constexpr Vec4& set(double x_, const Vec2& yz, double w_) noexcept { return *this = {x_, yz, w_}; }
    constexpr Vec4& set(double x_, double y_, const Vec2& zw) noexcept { return *this = {x_, y_, zw}; }
    constexpr Vec4& set(const Vec3& xyz, double w_) noexcept { return *this = {xyz, w_}; }
    constexpr Vec4& set(double x_, const Vec3& yzw) noexcept { return *this = {x_, yzw}; }
    constexpr Vec4& set(const Vec4& v) noexcept { return *this = v; }

    constexpr Vec4& moveBy(double dx, double dy, double dz, double dw) noexcept { return *this += {dx, dy, dz, dw}; }
    constexpr Vec4& moveBy(const Vec4& d) noexcept { return *this += d; }
    constexpr Vec4 movedBy(double dx, double dy, double dz, double dw) const noexcept {
        // The type name is needed here, since + does not accept a bare braced list as its operand.
        return *this + Vec4{dx, dy, dz, dw};
    }
    constexpr Vec4 movedBy(const Vec4& d) const noexcept { return *this + d; }

    // Component by index (0 = x ... 3 = w); any other index gives 0.
    constexpr double elem(std::size_t index) const noexcept {
        // A chain of choices instead of pointer steps from x keeps this usable in constant
        // expressions and gives an out-of-range index a defined result.
        return index == 0 ? x : index == 1 ? y : index == 2 ? z : index == 3 ? w : 0.0;
    }

    // w counts too, so (0, 0, 0, 1) is not zero. The comparison is exact, without a tolerance.
    constexpr bool isZero() const noexcept { return x == 0 && y == 0 && z == 0 && w == 0; }
    // Relies on NaN being unequal to itself, so it needs a build that keeps standard NaN
    // comparisons.
    constexpr bool hasNaN() const noexcept { return x != x || y != y || z != z || w != w; }

    // Includes w: (1, 2, 2, 4) gives 1 + 4 + 4 + 16 = 25, hence a length of 5. Take xyz() first
    // when only three components should count.
    constexpr double lengthSq() const noexcept { return x * x + y * y + z * z + w * w; }
    double length() const noexcept { return std::sqrt(lengthSq()); }
    // A zero vector yields infinity here, and multiplying its zeros by that produces NaN in
    // normalize() and normalized().
    double lengthInv() const noexcept { return 1.0 / length(); }

    constexpr double distanceFromSq(const Vec4& v) const noexcept { return (*this - v).lengthSq(); }
    constexpr double distanceFromSq(double px, double py, double pz, double pw) const noexcept {
        // The braces build one Vec4 argument, so this reaches the vector overload and does not
        // call itself.
        return distanceFromSq({px, py, pz, pw});
    }
    double distanceFrom(const Vec4& v) const noexcept { return std::sqrt(distanceFromSq(v)); }
    double distanceFrom(double px, double py, double pz, double pw) const noexcept {
        return distanceFrom({px, py, pz, pw});
    }

    // Sums all four products. Two vectors with w of 1 therefore get 1 more than the dot product of
    // their xyz() parts.
    constexpr double dot(const Vec4& v) const noexcept { return x * v.x + y * v.y + z * v.z + w * v.w; }

    // No guard: a zero vector becomes NaN.
    Vec4& normalize() noexcept { return *this *= lengthInv(); }
    Vec4 normalized() const noexcept { return *this * lengthInv(); }
    // A zero vector is left unchanged.
    Vec4& setLength(double len) noexcept {
        // Measured before any component changes. (1, 2, 2, 4) has length 5, so a len of 10 doubles
        // it to (2, 4, 4, 8); a negative len also flips the signs.
        const double current = length();
        if (current != 0) *this *= len / current;
        return *this;
    }
    // A copy no longer than maxLength; this vector is not modified.
    Vec4 clampLength(double maxLength) const noexcept {
        const double current = length();
        // Short vectors come back unscaled, and for a maxLength of zero or more this also keeps
        // the zero vector away from the division. (1, 2, 2, 4) with maxLength 2.5 is scaled by 0.5
        // to (0.5, 1, 1, 2).
        if (current <= maxLength) return *this;
        return *this * (maxLength / current);
    }
    // w is blended like the rest, and t may lie outside 0 to 1, which extrapolates. From w = 2 to
    // w = 6, a t of 0.25 gives (6 - 2) * 0.25 + 2 = 3.
    constexpr Vec4 lerp(const Vec4& v, double t) const noexcept { return (v - *this) * t + *this; }

    // The accessor names spell the order of the components in the result. They return copies, so
    // they cannot be used to write back into this vector.
    constexpr Vec2 xx() const noexcept { return {x, x}; }
    constexpr Vec2 xy() const noexcept { return {x, y}; }
    constexpr Vec2 xz() const noexcept { return {x, z}; }
    constexpr Vec2 xw() const noexcept { return {x, w}; }
    constexpr Vec2 yx() const noexcept { return {y, x}; }
    constexpr Vec2 yy() const noexcept { return {y, y}; }
    constexpr Vec2 yz() const noexcept { return {y, z}; }
    constexpr Vec2 yw() const noexcept { return {y, w}; }
    constexpr Vec2 zx() const noexcept { return {z, x}; }
    constexpr Vec2 zy() const noexcept { return {z, y}; }
    constexpr Vec2 zz() const noexcept { return {z, z}; }
    constexpr Vec2 zw() const noexcept { return {z, w}; }
    constexpr Vec2 wx() const noexcept { return {w, x}; }
    constexpr Vec2 wy() const noexcept { return {w, y}; }
    constexpr Vec2 wz() const noexcept { return {w, z}; }
    constexpr Vec2 ww() const noexcept { return {w, w}; }
    constexpr Vec3 xxx() const noexcept { return {x, x, x}; }
    constexpr Vec3 yyy() const noexcept { return {y, y, y}; }
    constexpr Vec3 zzz() const noexcept { return {z, z, z}; }
    constexpr Vec3 www() const noexcept { return {w, w, w}; }
    constexpr Vec3 xyz() const noexcept { return {x, y, z}; }
    constexpr Vec3 yzw() const noexcept { return {y, z, w}; }
    constexpr Vec3 zyx() const noexcept { return {z, y, x}; }
    constexpr Vec3 wzy() const noexcept { return {w, z, y}; }
    constexpr Vec4 xxxx() const noexcept { return {x, x, x, x}; }
    constexpr Vec4 yyyy() const noexcept { return {y, y, y, y}; }
    constexpr Vec4 zzzz() const noexcept { return {z, z, z, z}; }
    constexpr Vec4 wwww() const noexcept { return {w, w, w, w}; }
    constexpr Vec4 xyzw() const noexcept { return {x, y, z, w}; }
    // This and the next two rotate the components: (1, 2, 3, 4) becomes (4, 1, 2, 3) here, (2, 3,
    // 4, 1) with yzwx() and (3, 4, 1, 2) with zwxy(). Applying yzwx() to the result of wxyz()
    // restores the original order.
    constexpr Vec4 wxyz() const noexcept { return {w, x, y, z}; }
    constexpr Vec4 yzwx() const noexcept { return {y, z, w, x}; }
    constexpr Vec4 zwxy() const noexcept { return {z, w, x, y}; }
    constexpr Vec4 wzyx() const noexcept { return {w, z, y, x}; }

    // No tolerance: values that differ only by rounding compare unequal, and a NaN component makes
    // the result false.
    friend constexpr bool operator==(const Vec4&, const Vec4&) noexcept = default;

    friend constexpr Vec4 operator-(const Vec4& a) noexcept { return {-a.x, -a.y, -a.z, -a.w}; }
    friend constexpr Vec4 operator+(const Vec4& a, const Vec4& b) noexcept {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend constexpr Vec4 operator-(const Vec4& a, const Vec4& b) noexcept {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend constexpr Vec4 operator*(const Vec4& a, double s) noexcept { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
    friend constexpr Vec4 operator*(double s, const Vec4& a) noexcept { return a * s; }
    // Scales each component by its counterpart, w included; it is not a dot product.
    friend constexpr Vec4 operator*(const Vec4& a, const Vec4& b) noexcept {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    // Uses one reciprocal for all four components, so results can differ in the last bit from the
    // vector overload below, which divides each component directly.
    friend constexpr Vec4 operator/(const Vec4& a, double s) noexcept { return a * (1.0 / s); }
    friend constexpr Vec4 operator/(const Vec4& a, const Vec4& b) noexcept {
        return {a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w};
    }

    // The binary operator returns a new value before anything is assigned, so the argument may be
    // this same vector.
    constexpr Vec4& operator+=(const Vec4& b) noexcept { return *this = *this + b; }
    constexpr Vec4& operator-=(const Vec4& b) noexcept { return *this = *this - b; }
    constexpr Vec4& operator*=(double s) noexcept { return *this = *this * s; }
    constexpr Vec4& operator*=(const Vec4& b) noexcept { return *this = *this * b; }
    constexpr Vec4& operator/=(double s) noexcept { return *this = *this / s; }
    constexpr Vec4& operator/=(const Vec4& b) noexcept { return *this = *this / b; }
};

// Four floats: the colour format of every draw call (made by ColorF::toFloat4).
struct Float4 {
    // Zero by default in all four, including w.
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr Float4() noexcept = default;
    // Takes floats, and there is no constructor from Vec4. Braced initialization with double
    // variables is rejected as narrowing, so callers must cast explicitly.
    constexpr Float4(float x_, float y_, float z_, float w_) noexcept : x(x_), y(y_), z(z_), w(w_) {}
    explicit constexpr Float4(float v) noexcept : x(v), y(v), z(v), w(v) {}

    // Compares after any rounding to float, so two different Vec4 values can end up as equal
    // Float4 values.
    friend constexpr bool operator==(const Float4&, const Float4&) noexcept = default;
};

// Text form: "(x, y, z, w)" with the FormatData's decimal places.
void Formatter(FormatData& data, const Vec4& value);

} // namespace hvn
