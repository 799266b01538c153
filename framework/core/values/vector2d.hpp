#pragma once
// 2D vectors: Point (integer pixels), Float2 (single precision) and Vec2 (double precision).
//
// Screen coordinates: x grows to the right, y grows downwards, so "up" is negative y. Angles are
// radians and a positive rotation turns clockwise on the screen. Nothing here reports errors:
// zero lengths and zero divisors give the IEEE-754 result. Point arithmetic wraps around on
// int32 overflow instead of being undefined (see int_arith.hpp).
#include <bit>
#include <cmath>
#include <cstddef>

#include "framework/core/base/types.hpp"
#include "framework/core/values/int_arith.hpp"
#include "framework/core/values/shape_mouse_members.hpp"

namespace hvn {

class Image;
struct Color;

struct FormatData;
struct RectF;
template <class T>
struct Vector2D;
using Float2 = Vector2D<float>;
using Vec2 = Vector2D<double>;

// ---------------------------------------------------------------------------------------------
// Point: integer pixel position or size.
struct Point {
    using value_type = int32;

    int32 x = 0;
    int32 y = 0;

    constexpr Point() noexcept = default;
    constexpr Point(int32 x_, int32 y_) noexcept : x(x_), y(y_) {}
    explicit constexpr Point(int32 v) noexcept : x(v), y(v) {}

    static constexpr Point Zero() noexcept { return {0, 0}; }
    static constexpr Point One() noexcept { return {1, 1}; }
    static constexpr Point All(int32 v) noexcept { return {v, v}; }
    static constexpr Point UnitX() noexcept { return {1, 0}; }

    // Image painters, defined with the image code (framework/media) and clipped to the image:
    // overwrite stores the colour's four channels, paint blends R, G and B by its alpha and keeps
    // the pixel's alpha. Nothing happens to an empty image.
    const Point& overwrite(Image& image, const Color& color) const;
    const Point& paint(Image& image, const Color& color) const;

    static constexpr Point UnitY() noexcept { return {0, 1}; }
    static constexpr Point Left(int32 length = 1) noexcept { return {detail::WrapNeg(length), 0}; }
    static constexpr Point Right(int32 length = 1) noexcept { return {length, 0}; }
    static constexpr Point Up(int32 length = 1) noexcept { return {0, detail::WrapNeg(length)}; }
    static constexpr Point Down(int32 length = 1) noexcept { return {0, length}; }

    constexpr Point& set(int32 x_, int32 y_) noexcept {
        x = x_;
        y = y_;
        return *this;
    }
    constexpr Point& set(Point p) noexcept { return *this = p; }

    constexpr Point& moveBy(int32 dx, int32 dy) noexcept {
        x = detail::WrapAdd(x, dx);
        y = detail::WrapAdd(y, dy);
        return *this;
    }
    constexpr Point& moveBy(Point d) noexcept { return moveBy(d.x, d.y); }
    constexpr Point movedBy(int32 dx, int32 dy) const noexcept { return Point(*this).moveBy(dx, dy); }
    constexpr Point movedBy(Point d) const noexcept { return movedBy(d.x, d.y); }

    constexpr bool isZero() const noexcept { return x == 0 && y == 0; }

    // Exact for every input: the squares are summed in 64 bits, never overflowing.
    constexpr double lengthSq() const noexcept {
        const int64 xx = static_cast<int64>(x) * x;
        const int64 yy = static_cast<int64>(y) * y;
        return static_cast<double>(static_cast<uint64>(xx) + static_cast<uint64>(yy));
    }
    double length() const noexcept { return std::sqrt(lengthSq()); }

    constexpr double distanceFromSq(double px, double py) const noexcept {
        const double dx = x - px;
        const double dy = y - py;
        return dx * dx + dy * dy;
    }
    constexpr double distanceFromSq(Point p) const noexcept { return distanceFromSq(p.x, p.y); }
    constexpr double distanceFromSq(const Vec2& v) const noexcept;
    constexpr float distanceFromSq(const Float2& v) const noexcept;
    double distanceFrom(double px, double py) const noexcept { return std::sqrt(distanceFromSq(px, py)); }
    double distanceFrom(Point p) const noexcept { return std::sqrt(distanceFromSq(p)); }
    double distanceFrom(const Vec2& v) const noexcept;
    float distanceFrom(const Float2& v) const noexcept;

    // (v - this) * t + this, in the target's precision for the difference.
    constexpr Float2 lerp(const Float2& v, double t) const noexcept;
    constexpr Vec2 lerp(const Vec2& v, double t) const noexcept;

    constexpr Point xx() const noexcept { return {x, x}; }
    constexpr Point xy() const noexcept { return {x, y}; }
    constexpr Point yx() const noexcept { return {y, x}; }
    constexpr Point yy() const noexcept { return {y, y}; }

    // The cursor over the point (closer than 1 pixel); a mouse button went down / is held / went up over it.
    HVN_SHAPE_MOUSE_MEMBERS

    // hvn::Intersect of (this, other) (framework/math/intersect.hpp).
    template <class Shape>
    bool intersects(const Shape& other) const noexcept {
        return Intersect(*this, other);
    }

    friend constexpr bool operator==(Point, Point) noexcept = default;

    friend constexpr Point operator-(Point a) noexcept { return {detail::WrapNeg(a.x), detail::WrapNeg(a.y)}; }
    friend constexpr Point operator+(Point a, Point b) noexcept { return a.movedBy(b); }
    friend constexpr Point operator-(Point a, Point b) noexcept {
        return {detail::WrapSub(a.x, b.x), detail::WrapSub(a.y, b.y)};
    }
    friend constexpr Point operator*(Point a, int32 s) noexcept {
        return {detail::WrapMul(a.x, s), detail::WrapMul(a.y, s)};
    }
    friend constexpr Point operator*(int32 s, Point a) noexcept { return a * s; }
    friend constexpr Point operator*(Point a, Point b) noexcept {
        return {detail::WrapMul(a.x, b.x), detail::WrapMul(a.y, b.y)};
    }
    // Truncates toward zero. A zero divisor gives 0 in that component instead of trapping.
    friend constexpr Point operator/(Point a, int32 s) noexcept {
        return {detail::WrapDiv(a.x, s), detail::WrapDiv(a.y, s)};
    }
    friend constexpr Point operator/(Point a, Point b) noexcept {
        return {detail::WrapDiv(a.x, b.x), detail::WrapDiv(a.y, b.y)};
    }

    constexpr Point& operator+=(Point b) noexcept { return *this = *this + b; }
    constexpr Point& operator-=(Point b) noexcept { return *this = *this - b; }
    constexpr Point& operator*=(int32 s) noexcept { return *this = *this * s; }
    constexpr Point& operator*=(Point b) noexcept { return *this = *this * b; }
    constexpr Point& operator/=(int32 s) noexcept { return *this = *this / s; }
    constexpr Point& operator/=(Point b) noexcept { return *this = *this / b; }
};

// ---------------------------------------------------------------------------------------------
// Vector2D<T>: Float2 (float) and Vec2 (double). Computations stay in T unless stated.
template <class T>
struct Vector2D {
    using value_type = T;

    T x = 0;
    T y = 0;

    constexpr Vector2D() noexcept = default;
    constexpr Vector2D(T x_, T y_) noexcept : x(x_), y(y_) {}
    explicit constexpr Vector2D(T v) noexcept : x(v), y(v) {}
    constexpr Vector2D(Point p) noexcept : x(static_cast<T>(p.x)), y(static_cast<T>(p.y)) {}
    // Float2 widens to Vec2; Vec2 narrows to the nearest Float2.
    template <class U>
    constexpr Vector2D(const Vector2D<U>& v) noexcept : x(static_cast<T>(v.x)), y(static_cast<T>(v.y)) {}

    static constexpr Vector2D Zero() noexcept { return {0, 0}; }
    static constexpr Vector2D One() noexcept { return {1, 1}; }
    static constexpr Vector2D All(T v) noexcept { return {v, v}; }
    static constexpr Vector2D UnitX() noexcept { return {1, 0}; }
    static constexpr Vector2D UnitY() noexcept { return {0, 1}; }
    static constexpr Vector2D Left(T length = 1) noexcept { return {-length, 0}; }
    static constexpr Vector2D Right(T length = 1) noexcept { return {length, 0}; }
    static constexpr Vector2D Up(T length = 1) noexcept { return {0, -length}; }
    static constexpr Vector2D Down(T length = 1) noexcept { return {0, length}; }

    constexpr Vector2D& set(T x_, T y_) noexcept {
        x = x_;
        y = y_;
        return *this;
    }
    constexpr Vector2D& set(const Vector2D& v) noexcept { return *this = v; }

    constexpr Vector2D& moveBy(T dx, T dy) noexcept {
        x += dx;
        y += dy;
        return *this;
    }
    constexpr Vector2D& moveBy(const Vector2D& d) noexcept { return moveBy(d.x, d.y); }
    constexpr Vector2D movedBy(T dx, T dy) const noexcept { return {x + dx, y + dy}; }
    constexpr Vector2D movedBy(const Vector2D& d) const noexcept { return movedBy(d.x, d.y); }

    // Component by index (0 = x, 1 = y); any other index gives 0.
    constexpr T elem(std::size_t index) const noexcept { return index == 0 ? x : index == 1 ? y : T(0); }

    constexpr bool isZero() const noexcept { return x == 0 && y == 0; }
    constexpr bool hasNaN() const noexcept { return x != x || y != y; }

    constexpr T lengthSq() const noexcept { return x * x + y * y; }
    T length() const noexcept { return std::sqrt(lengthSq()); }
    T lengthInv() const noexcept { return T(1) / length(); }

    constexpr T distanceFromSq(T px, T py) const noexcept {
        const T dx = x - px;
        const T dy = y - py;
        return dx * dx + dy * dy;
    }
    constexpr T distanceFromSq(const Vector2D& v) const noexcept { return distanceFromSq(v.x, v.y); }
    T distanceFrom(T px, T py) const noexcept { return std::sqrt(distanceFromSq(px, py)); }
    T distanceFrom(const Vector2D& v) const noexcept { return distanceFrom(v.x, v.y); }

    constexpr T dot(const Vector2D& v) const noexcept { return x * v.x + y * v.y; }
    constexpr T cross(const Vector2D& v) const noexcept { return x * v.y - y * v.x; }

    // No guard: a zero vector becomes NaN.
    Vector2D& normalize() noexcept { return *this *= lengthInv(); }
    Vector2D normalized() const noexcept { return *this * lengthInv(); }

    // A zero vector is left unchanged (a NaN length is scaled like any other).
    Vector2D& setLength(T len) noexcept {
        const T current = length();
        if (current != 0) *this *= len / current;
        return *this;
    }
    // A copy no longer than maxLength; this vector is not modified.
    Vector2D clampLength(T maxLength) const noexcept {
        const T current = length();
        if (current <= maxLength) return *this;
        return *this * (maxLength / current);
    }

    // (v - this) * t + this: the difference in T, the rest in double.
    constexpr Vector2D lerp(const Vector2D& v, double t) const noexcept {
        return {static_cast<T>(static_cast<double>(v.x - x) * t + x),
                static_cast<T>(static_cast<double>(v.y - y) * t + y)};
    }

    // Clockwise on the screen for a positive angle.
    Vector2D& rotate(T angle) noexcept { return *this = rotated(angle); }
    Vector2D rotated(T angle) const noexcept {
        const T s = std::sin(angle);
        const T c = std::cos(angle);
        return {x * c - y * s, y * c + x * s};
    }

    // Signed angle from this vector to v, positive when v lies clockwise on the screen;
    // NaN when either vector is (0, 0).
    T getAngle(const Vector2D& v) const noexcept {
        if ((x == 0 && y == 0) || (v.x == 0 && v.y == 0)) {
            if constexpr (sizeof(T) == sizeof(float)) {
                return std::bit_cast<T>(0x7FC00000u);
            } else {
                return std::bit_cast<T>(0x7FF0000000000001ull);
            }
        }
        return std::atan2(x * v.y - y * v.x, y * v.y + x * v.x);
    }

    // The projection onto `onto`; (0, 0) when `onto` is (0, 0).
    constexpr Vector2D projection(const Vector2D& onto) const noexcept {
        const T lenSq = onto.lengthSq();
        if (lenSq == 0) return {0, 0};
        const T d = dot(onto);
        const T inv = T(1) / lenSq;
        return {onto.x * d * inv, onto.y * d * inv};
    }

    // Keeps each coordinate inside the rectangle's closed range (defined in rect.hpp).
    constexpr Vector2D& clamp(const RectF& rect) noexcept;
    constexpr Vector2D clamped(const RectF& rect) const noexcept { return Vector2D(*this).clamp(rect); }

    // Truncates toward zero; values beyond the int32 range saturate and NaN gives 0.
    constexpr Point asPoint() const noexcept { return {detail::TruncToInt32(x), detail::TruncToInt32(y)}; }

    constexpr Vector2D xx() const noexcept { return {x, x}; }
    constexpr Vector2D xy() const noexcept { return {x, y}; }
    constexpr Vector2D yx() const noexcept { return {y, x}; }
    constexpr Vector2D yy() const noexcept { return {y, y}; }

    // hvn::Intersect of (this, other) (framework/math/intersect.hpp).
    template <class Shape>
    bool intersects(const Shape& other) const noexcept {
        return Intersect(*this, other);
    }

    friend constexpr bool operator==(const Vector2D&, const Vector2D&) noexcept = default;

    friend constexpr Vector2D operator-(const Vector2D& a) noexcept { return {-a.x, -a.y}; }
    friend constexpr Vector2D operator+(const Vector2D& a, const Vector2D& b) noexcept { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2D operator-(const Vector2D& a, const Vector2D& b) noexcept { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2D operator*(const Vector2D& a, T s) noexcept { return {a.x * s, a.y * s}; }
    friend constexpr Vector2D operator*(T s, const Vector2D& a) noexcept { return a * s; }
    friend constexpr Vector2D operator*(const Vector2D& a, const Vector2D& b) noexcept { return {a.x * b.x, a.y * b.y}; }
    // Multiplies by the reciprocal, as every vector type here does.
    friend constexpr Vector2D operator/(const Vector2D& a, T s) noexcept { return a * (T(1) / s); }
    friend constexpr Vector2D operator/(const Vector2D& a, const Vector2D& b) noexcept { return {a.x / b.x, a.y / b.y}; }

    constexpr Vector2D& operator+=(const Vector2D& b) noexcept { return *this = *this + b; }
    constexpr Vector2D& operator-=(const Vector2D& b) noexcept { return *this = *this - b; }
    constexpr Vector2D& operator*=(T s) noexcept { return *this = *this * s; }
    constexpr Vector2D& operator*=(const Vector2D& b) noexcept { return *this = *this * b; }
    constexpr Vector2D& operator/=(T s) noexcept { return *this = *this / s; }
    constexpr Vector2D& operator/=(const Vector2D& b) noexcept { return *this = *this / b; }
};

// ---------------------------------------------------------------------------------------------
// Point members that need the floating-point vectors.

constexpr double Point::distanceFromSq(const Vec2& v) const noexcept { return distanceFromSq(v.x, v.y); }
constexpr float Point::distanceFromSq(const Float2& v) const noexcept { return Float2(*this).distanceFromSq(v); }
inline double Point::distanceFrom(const Vec2& v) const noexcept { return std::sqrt(distanceFromSq(v)); }
inline float Point::distanceFrom(const Float2& v) const noexcept { return std::sqrt(distanceFromSq(v)); }
constexpr Float2 Point::lerp(const Float2& v, double t) const noexcept { return Float2(*this).lerp(v, t); }
constexpr Vec2 Point::lerp(const Vec2& v, double t) const noexcept { return Vec2(*this).lerp(v, t); }

// Mixed operations promote the Point: with a Float2 or a float the result is a Float2, with a Vec2
// or a double a Vec2.
template <class T>
constexpr Vector2D<T> operator+(Point a, const Vector2D<T>& b) noexcept { return Vector2D<T>(a) + b; }
template <class T>
constexpr Vector2D<T> operator-(Point a, const Vector2D<T>& b) noexcept { return Vector2D<T>(a) - b; }
template <class T>
constexpr Vector2D<T> operator*(Point a, const Vector2D<T>& b) noexcept { return Vector2D<T>(a) * b; }
template <class T>
constexpr Vector2D<T> operator/(Point a, const Vector2D<T>& b) noexcept { return Vector2D<T>(a) / b; }

constexpr Float2 operator*(Point a, float s) noexcept { return Float2(a) * s; }
constexpr Float2 operator*(float s, Point a) noexcept { return Float2(a) * s; }
constexpr Vec2 operator*(Point a, double s) noexcept { return Vec2(a) * s; }
constexpr Vec2 operator*(double s, Point a) noexcept { return Vec2(a) * s; }
// Divides each converted component directly, not through the reciprocal.
constexpr Float2 operator/(Point a, float s) noexcept { return {a.x / s, a.y / s}; }
constexpr Vec2 operator/(Point a, double s) noexcept { return {a.x / s, a.y / s}; }

// Text forms: "(x, y)"; floating-point components with the FormatData's decimal places.
void Formatter(FormatData& data, const Point& value);
void Formatter(FormatData& data, const Float2& value);
void Formatter(FormatData& data, const Vec2& value);

} // namespace hvn
