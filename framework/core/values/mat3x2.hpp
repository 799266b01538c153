#pragma once
// Mat3x2: a 2D affine transform of six floats, row-vector convention.
//
// A point is the row (x, y, 1) times the matrix: x' = x*_11 + y*_21 + _31, y' = x*_12 + y*_22 + _32.
// So in A * B the transform A applies first. The builders with a centre conjugate the operation
// with translate(-center) ... translate(center); that is where their _31/_32 terms come from.
// Nothing is checked: a singular matrix inverts to non-finite entries.
#include <cmath>

#include "framework/core/values/vector2d.hpp"

namespace hvn {

struct Mat3x2 {
    float _11 = 1;
    float _12 = 0;
    float _21 = 0;
    float _22 = 1;
    float _31 = 0;
    float _32 = 0;

    constexpr Mat3x2() noexcept = default;
    constexpr Mat3x2(float m11, float m12, float m21, float m22, float m31, float m32) noexcept
        : _11(m11), _12(m12), _21(m21), _22(m22), _31(m31), _32(m32) {}

    static constexpr Mat3x2 Identity() noexcept { return {1, 0, 0, 1, 0, 0}; }

    static constexpr Mat3x2 Translate(const Float2& v) noexcept { return {1, 0, 0, 1, v.x, v.y}; }
    static constexpr Mat3x2 Translate(double x, double y) noexcept {
        return Translate(Float2(static_cast<float>(x), static_cast<float>(y)));
    }

    static constexpr Mat3x2 Scale(const Float2& s, const Float2& center = {0, 0}) noexcept {
        return {s.x, 0, 0, s.y, center.x - center.x * s.x, center.y - center.y * s.y};
    }
    static constexpr Mat3x2 Scale(double s, const Float2& center = {0, 0}) noexcept {
        return Scale(s, s, center);
    }
    static constexpr Mat3x2 Scale(double sx, double sy, const Float2& center = {0, 0}) noexcept {
        return Scale(Float2(static_cast<float>(sx), static_cast<float>(sy)), center);
    }

    // Clockwise on the screen for a positive angle; sine and cosine in single precision.
    static Mat3x2 Rotate(double angle, const Float2& center = {0, 0}) noexcept {
        const float a = static_cast<float>(angle);
        const float s = std::sin(a);
        const float c = std::cos(a);
        const float cx = center.x;
        const float cy = center.y;
        return {c, s, -s, c, cx - cx * c + cy * s, cy - cx * s - cy * c};
    }

    // x' = x - sx * y (the factor is stored negated).
    static constexpr Mat3x2 ShearX(double sx) noexcept { return {1, 0, -static_cast<float>(sx), 1, 0, 0}; }
    // y' = y + sy * x.
    static constexpr Mat3x2 ShearY(double sy) noexcept { return {1, static_cast<float>(sy), 0, 1, 0, 0}; }

    // Each appends one step after this transform and returns the new matrix.
    constexpr Mat3x2 translated(const Float2& v) const noexcept { return *this * Translate(v); }
    constexpr Mat3x2 translated(double x, double y) const noexcept { return *this * Translate(x, y); }
    constexpr Mat3x2 scaled(double s, const Float2& center = {0, 0}) const noexcept { return *this * Scale(s, center); }
    constexpr Mat3x2 scaled(double sx, double sy, const Float2& center = {0, 0}) const noexcept {
        return *this * Scale(sx, sy, center);
    }
    constexpr Mat3x2 scaled(const Float2& s, const Float2& center = {0, 0}) const noexcept {
        return *this * Scale(s, center);
    }
    Mat3x2 rotated(double angle, const Float2& center = {0, 0}) const noexcept { return *this * Rotate(angle, center); }
    constexpr Mat3x2 shearedX(double sx) const noexcept { return *this * ShearX(sx); }
    constexpr Mat3x2 shearedY(double sy) const noexcept { return *this * ShearY(sy); }

    // Stores a * b (a first, then b).
    constexpr Mat3x2& setProduct(const Mat3x2& a, const Mat3x2& b) noexcept {
        _11 = a._11 * b._11 + a._12 * b._21;
        _12 = a._11 * b._12 + a._12 * b._22;
        _21 = a._21 * b._11 + a._22 * b._21;
        _22 = a._21 * b._12 + a._22 * b._22;
        _31 = a._31 * b._11 + a._32 * b._21 + b._31;
        _32 = a._31 * b._12 + a._32 * b._22 + b._32;
        return *this;
    }
    friend constexpr Mat3x2 operator*(const Mat3x2& a, const Mat3x2& b) noexcept { return Mat3x2().setProduct(a, b); }

    constexpr float determinant() const noexcept { return _11 * _22 - _12 * _21; }

    constexpr Mat3x2 inversed() const noexcept {
        const float inv = 1.0f / (_11 * _22 - _12 * _21);
        return {_22 * inv,
                -_12 * inv,
                -_21 * inv,
                _11 * inv,
                (_32 * _21 - _31 * _22) * inv,
                (_31 * _12 - _32 * _11) * inv};
    }

    constexpr Float2 transform(const Point& p) const noexcept { return transform(Float2(p)); }
    constexpr Float2 transform(const Float2& p) const noexcept {
        return {p.x * _11 + p.y * _21 + _31, p.x * _12 + p.y * _22 + _32};
    }
    // The point keeps double precision; the entries are widened.
    constexpr Vec2 transform(const Vec2& p) const noexcept {
        return {p.x * _11 + p.y * _21 + _31, p.x * _12 + p.y * _22 + _32};
    }

    friend constexpr bool operator==(const Mat3x2&, const Mat3x2&) noexcept = default;
};

// Text form: "((_11, _12),(_21, _22),(_31, _32))", each row like a Float2.
void Formatter(FormatData& data, const Mat3x2& value);

} // namespace hvn
