#pragma once
// HSV: hue in degrees (any real value, one turn = 360), saturation, value and alpha nominally 0-1.
// Same memory layout as Vec4. Converts implicitly to Color and ColorF (their constructors).
#include "framework/core/values/color.hpp"

namespace hvn {

struct HSV {
    double h = 0;
    double s = 0;
    double v = 0;
    double a = 1;

    constexpr HSV() noexcept = default;
    // Full saturation and value.
    explicit constexpr HSV(double h_, double a_ = 1.0) noexcept : h(h_), s(1), v(1), a(a_) {}
    constexpr HSV(double h_, double s_, double v_, double a_ = 1.0) noexcept : h(h_), s(s_), v(v_), a(a_) {}
    explicit HSV(const Color& color) noexcept : HSV(ColorF(color)) {}
    explicit HSV(const ColorF& color) noexcept;

    // Hue interpolated linearly in degrees (not along the shorter arc), like a Vec4.
    constexpr HSV lerp(const HSV& other, double t) const noexcept {
        return {(other.h - h) * t + h, (other.s - s) * t + s, (other.v - v) * t + v, (other.a - a) * t + a};
    }

    Color toColor() const noexcept;
    // With alpha replaced by the low byte of the argument.
    Color toColor(uint32 alpha) const noexcept;
    ColorF toColorF() const noexcept;
    ColorF toColorF(double alpha) const noexcept;

    constexpr Vec3 hsv() const noexcept { return {h, s, v}; }
    constexpr Vec4 hsva() const noexcept { return {h, s, v, a}; }

    constexpr uint64 hash() const noexcept { return detail::HashFourDoubles(h, s, v, a); }

    friend constexpr bool operator==(const HSV&, const HSV&) noexcept = default;

    // Hue added or subtracted without wrapping; s and v clamped to [0, 1]; alpha from the left.
    friend constexpr HSV operator+(const HSV& x, const HSV& y) noexcept {
        return {x.h + y.h, Clamp01(x.s + y.s), Clamp01(x.v + y.v), x.a};
    }
    friend constexpr HSV operator-(const HSV& x, const HSV& y) noexcept {
        return {x.h - y.h, Clamp01(x.s - y.s), Clamp01(x.v - y.v), x.a};
    }

private:
    static constexpr double Clamp01(double x) noexcept { return x < 0 ? 0 : x > 1 ? 1 : x; }
};

// The pure hue h (degrees) at full saturation and value, opaque.
Color HueToColor(double h) noexcept;
ColorF HueToColorF(double h) noexcept;

// Text form: "(h, s, v, a)" like a Vec4.
void Formatter(FormatData& data, const HSV& value);

} // namespace hvn
