#pragma once
// Colour value types: Color (8-bit RGBA, the pixel format of images) and ColorF (double RGBA, the
// colour argument of every draw call). HSV lives in framework/math/hsv.hpp, the named colours in
// palette.hpp.
//
// The one rounding rule from floating point to a byte: 255 at or above 1.0, 0 at or below 0.0
// (and for NaN), else the integer part of c * 255 + 0.5. Nothing else clamps.
#include <bit>

#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/text/string_view.hpp"
#include "framework/core/values/int_arith.hpp"
#include "framework/core/values/vector4d.hpp"

namespace hvn {

struct ColorF;
struct HSV;

namespace detail {

// The rounding rule above.
constexpr uint8 ChannelToByte(double c) noexcept {
    if (c >= 1.0) return 255;
    if (!(c > 0.0)) return 0; // also NaN
    return static_cast<uint8>(c * 255 + 0.5);
}

// The low byte of the integer part, as the unclamped conversions store it. Values beyond the
// int32 range saturate first and NaN gives 0, so this is defined for any input.
constexpr uint8 LowByte(double v) noexcept { return static_cast<uint8>(TruncToInt32(v)); }

// 64-bit FNV-1a over the 32 bytes of four doubles in memory order.
constexpr uint64 HashFourDoubles(double a, double b, double c, double d) noexcept {
    uint64 hash = 0xcbf29ce484222325ull;
    for (const double value : {a, b, c, d}) {
        const uint64 bits = std::bit_cast<uint64>(value);
        for (int i = 0; i < 8; ++i) {
            hash ^= (bits >> (8 * i)) & 0xFF;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

// A hexadecimal digit's value from its character code, (c & 0xF) + 9 * bit 6, in 8 bits. Other
// characters are not rejected; they give whatever the formula yields.
constexpr uint8 HexDigitValue(char32_t c) noexcept {
    return static_cast<uint8>((c & 0xF) + 9 * ((c >> 6) & 1));
}

} // namespace detail

// ---------------------------------------------------------------------------------------------
struct Color {
    uint8 r = 0;
    uint8 g = 0;
    uint8 b = 0;
    uint8 a = 255;

    constexpr Color() noexcept = default;
    // Each channel is the low byte of its argument.
    constexpr Color(uint32 r_, uint32 g_, uint32 b_, uint32 a_ = 255) noexcept
        : r(static_cast<uint8>(r_)), g(static_cast<uint8>(g_)), b(static_cast<uint8>(b_)), a(static_cast<uint8>(a_)) {}
    explicit constexpr Color(uint32 rgb, uint32 a_ = 255) noexcept : Color(rgb, rgb, rgb, a_) {}
    constexpr Color(const Color& rgb, uint32 a_) noexcept : Color(rgb.r, rgb.g, rgb.b, a_) {}
    constexpr Color(const Color&) noexcept = default;
    constexpr Color(const ColorF& color) noexcept;
    Color(const HSV& hsv) noexcept;

    // A colour code, read by its length; the first character is skipped unexamined (normally '#').
    // "#rgb", "#rgba" (one digit per channel, times 17), "#rrggbb", "#rrggbbaa"; any other length
    // gives (0, 0, 0, 255).
    explicit constexpr Color(StringView code) noexcept {
        using detail::HexDigitValue;
        switch (code.size()) {
        case 4:
        case 5:
            r = static_cast<uint8>(HexDigitValue(code[1]) * 17);
            g = static_cast<uint8>(HexDigitValue(code[2]) * 17);
            b = static_cast<uint8>(HexDigitValue(code[3]) * 17);
            a = code.size() == 5 ? static_cast<uint8>(HexDigitValue(code[4]) * 17) : 255;
            break;
        case 7:
        case 9:
            r = static_cast<uint8>(HexDigitValue(code[1]) * 16 + HexDigitValue(code[2]));
            g = static_cast<uint8>(HexDigitValue(code[3]) * 16 + HexDigitValue(code[4]));
            b = static_cast<uint8>(HexDigitValue(code[5]) * 16 + HexDigitValue(code[6]));
            a = code.size() == 9 ? static_cast<uint8>(HexDigitValue(code[7]) * 16 + HexDigitValue(code[8])) : 255;
            break;
        default:
            break;
        }
    }

    constexpr Color& operator=(const Color&) noexcept = default;

    constexpr Color& set(uint32 r_, uint32 g_, uint32 b_, uint32 a_ = 255) noexcept {
        return *this = Color(r_, g_, b_, a_);
    }
    constexpr Color& set(const Color& color) noexcept { return *this = color; }
    constexpr Color& setRGB(uint32 rgb) noexcept { return setRGB(rgb, rgb, rgb); }
    constexpr Color& setRGB(uint32 r_, uint32 g_, uint32 b_) noexcept { return *this = Color(r_, g_, b_, a); }
    constexpr Color& setA(uint32 a_) noexcept {
        a = static_cast<uint8>(a_);
        return *this;
    }

    // The four bytes read little-endian: r is the lowest byte.
    constexpr uint32 asUint32() const noexcept {
        return static_cast<uint32>(r) | (static_cast<uint32>(g) << 8) | (static_cast<uint32>(b) << 16) |
               (static_cast<uint32>(a) << 24);
    }

    constexpr uint8 grayscale0_255() const noexcept {
        return static_cast<uint8>(g * 0.587 + r * 0.299 + b * 0.114);
    }
    constexpr double grayscale() const noexcept {
        return g * 0.0023019607843137255 + r * 0.001172549019607843 + b * 0.0004470588235294118;
    }

    // Every channel, alpha included; the result's low byte is stored (no clamping).
    constexpr Color lerp(const Color& other, double t) const noexcept {
        const auto channel = [t](uint8 from, uint8 to) {
            return detail::LowByte((static_cast<int32>(to) - static_cast<int32>(from)) * t + from);
        };
        return {channel(r, other.r), channel(g, other.g), channel(b, other.b), channel(a, other.a)};
    }

    // r, g, b raised to 1 / g; g <= 0 gives black with this alpha.
    Color gamma(double g) const noexcept;

    // Six upper-case hexadecimal digits, r then g then b ("FF8000"); no alpha, no prefix.
    String toHex() const;

    friend constexpr bool operator==(const Color& x, const Color& y) noexcept { return x.asUint32() == y.asUint32(); }
    // Complements r, g and b; alpha kept.
    friend constexpr Color operator~(const Color& c) noexcept { return {255u - c.r, 255u - c.g, 255u - c.b, c.a}; }
};

// ---------------------------------------------------------------------------------------------
struct ColorF {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    constexpr ColorF() noexcept = default;
    constexpr ColorF(double r_, double g_, double b_, double a_ = 1.0) noexcept : r(r_), g(g_), b(b_), a(a_) {}
    explicit constexpr ColorF(double rgb, double a_ = 1.0) noexcept : ColorF(rgb, rgb, rgb, a_) {}
    constexpr ColorF(const ColorF& rgb, double a_) noexcept : ColorF(rgb.r, rgb.g, rgb.b, a_) {}
    explicit constexpr ColorF(const Vec3& rgb, double a_ = 1.0) noexcept : ColorF(rgb.x, rgb.y, rgb.z, a_) {}
    constexpr ColorF(const ColorF&) noexcept = default;
    constexpr ColorF(const Color& c) noexcept : ColorF(c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0) {}
    ColorF(const HSV& hsv) noexcept;
    // The colour code of Color(StringView), each byte divided by 255.
    explicit constexpr ColorF(StringView code) noexcept : ColorF(Color(code)) {}

    constexpr ColorF& operator=(const ColorF&) noexcept = default;

    constexpr ColorF& set(double r_, double g_, double b_, double a_ = 1.0) noexcept { return *this = {r_, g_, b_, a_}; }
    constexpr ColorF& set(const ColorF& color) noexcept { return *this = color; }
    constexpr ColorF& setRGB(double rgb) noexcept { return setRGB(rgb, rgb, rgb); }
    constexpr ColorF& setRGB(double r_, double g_, double b_) noexcept { return *this = {r_, g_, b_, a}; }
    constexpr ColorF& setA(double a_) noexcept {
        a = a_;
        return *this;
    }

    constexpr Color toColor() const noexcept { return Color(*this); }
    // Plain narrowing to float, no clamping: runs for every draw call.
    constexpr Float4 toFloat4() const noexcept {
        return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)};
    }
    constexpr Vec4 toVec4() const noexcept { return {r, g, b, a}; }

    constexpr double grayscale() const noexcept { return g * 0.587 + r * 0.299 + b * 0.114; }
    // r, g, b raised to 1 / g (no clamping); g <= 0 gives black with this alpha.
    ColorF gamma(double g) const noexcept;
    // All four channels: (other - this) * t + this.
    constexpr ColorF lerp(const ColorF& other, double t) const noexcept {
        return {(other.r - r) * t + r, (other.g - g) * t + g, (other.b - b) * t + b, (other.a - a) * t + a};
    }

    constexpr Vec2 rg() const noexcept { return {r, g}; }
    constexpr Vec2 gb() const noexcept { return {g, b}; }
    constexpr Vec2 ba() const noexcept { return {b, a}; }
    constexpr Vec3 rgb() const noexcept { return {r, g, b}; }
    constexpr Vec3 gba() const noexcept { return {g, b, a}; }
    constexpr Vec3 bgr() const noexcept { return {b, g, r}; }
    constexpr Vec4 rgba() const noexcept { return {r, g, b, a}; }
    constexpr Vec4 argb() const noexcept { return {a, r, g, b}; }
    constexpr Vec4 abgr() const noexcept { return {a, b, g, r}; }

    constexpr uint64 hash() const noexcept { return detail::HashFourDoubles(r, g, b, a); }

    friend constexpr bool operator==(const ColorF&, const ColorF&) noexcept = default;

    // Sums, differences and scalar products act on r, g, b; alpha comes from the left operand.
    friend constexpr ColorF operator+(const ColorF& x, const ColorF& y) noexcept {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a};
    }
    friend constexpr ColorF operator-(const ColorF& x, const ColorF& y) noexcept {
        return {x.r - y.r, x.g - y.g, x.b - y.b, x.a};
    }
    friend constexpr ColorF operator*(const ColorF& c, double s) noexcept { return {c.r * s, c.g * s, c.b * s, c.a}; }
    friend constexpr ColorF operator*(double s, const ColorF& c) noexcept { return c * s; }
    // The product of two colours multiplies all four channels, alpha included.
    friend constexpr ColorF operator*(const ColorF& x, const ColorF& y) noexcept {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    constexpr ColorF& operator+=(const ColorF& y) noexcept { return *this = *this + y; }
    constexpr ColorF& operator-=(const ColorF& y) noexcept { return *this = *this - y; }
    constexpr ColorF& operator*=(double s) noexcept { return *this = *this * s; }
    constexpr ColorF& operator*=(const ColorF& y) noexcept { return *this = *this * y; }
};

constexpr Color::Color(const ColorF& c) noexcept
    : r(detail::ChannelToByte(c.r)), g(detail::ChannelToByte(c.g)), b(detail::ChannelToByte(c.b)),
      a(detail::ChannelToByte(c.a)) {}

// ---------------------------------------------------------------------------------------------
// Shorthands.

// White with the given alpha (low byte).
constexpr Color Alpha(uint32 a) noexcept { return Color(255, 255, 255, a); }
constexpr ColorF AlphaF(double a) noexcept { return ColorF(1, 1, 1, a); }
constexpr ColorF Transparency(double t) noexcept { return ColorF(1, 1, 1, 1 - t); }

// An opaque grey of level x (0-1), rounded in the argument's precision; NaN gives black.
constexpr Color ToColor(float x) noexcept {
    if (x >= 1.0f) return Color(255, 255, 255, 255);
    const uint32 v = x > 0.0f ? static_cast<uint32>(x * 255.0f + 0.5f) : 0;
    return Color(v, v, v, 255);
}
constexpr Color ToColor(double x) noexcept {
    if (x >= 1.0) return Color(255, 255, 255, 255);
    const uint32 v = x > 0.0 ? static_cast<uint32>(x * 255.0 + 0.5) : 0;
    return Color(v, v, v, 255);
}

// Text forms: "(r, g, b, a)"; a ColorF like a Vec4 with the FormatData's decimal places.
void Formatter(FormatData& data, const Color& value);
void Formatter(FormatData& data, const ColorF& value);

} // namespace hvn
