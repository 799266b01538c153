// Random numbers, points, vectors and colours for scripts, each component drawn in turn from the
// calling thread's engine.
#include <angelscript.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "framework/core/base/sfmt19937.hpp"
#include "framework/core/values/color.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector3d.hpp"
#include "framework/core/values/vector4d.hpp"
#include "framework/math/circle.hpp"
#include "framework/math/hsv.hpp"
#include "framework/math/triangle.hpp"
#include "framework/script/registrars.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

constexpr double RandomTwoPi = 6.283185307179586;
constexpr double RandomPi = 3.141592653589793;

// Each call moves the calling thread's engine on one step, so adding, dropping or reordering draws
// changes the numbers that follow.
uint64 Draw() { return GetThreadRandomEngine()(); }

// [0, 1) in steps of 2^-53.
double Unit() { return static_cast<double>(Draw() >> 11) * 1.1102230246251565e-16; }

// (max - min) * u + min with u = draw / 2^64 in the value's own precision; u reaches 1 only when
// the conversion rounds up. The bounds are used as given, in either order.
template <class F>
F Real(F min, F max) {
    // 2^64 is exact in both float and double. With round-to-nearest, a float u becomes 1 for the
    // top 2^39 draws, about one in 33.5 million; a double u does so for the top 1024.
    const F u = static_cast<F>(Draw()) / static_cast<F>(18446744073709551616.0);
    // Bounds 5 and 2 with u = 0.5 give (2 - 5) * 0.5 + 5 = 3.5. Equal bounds give that bound but
    // still use a draw.
    return (max - min) * u + min;
}

// [min, max] with both ends included, on N bits: 8-bit bounds are first widened to 16 bits (sign-
// or zero-extended). A max below min wraps past the end of the type.
template <class T>
T Integer(T min, T max) {
    using Wide = std::conditional_t<(sizeof(T) < 2), std::conditional_t<std::is_signed_v<T>, int16_t, uint16_t>, T>;
    using U = std::make_unsigned_t<Wide>;
    // Offsets are counted in unsigned arithmetic, where wrapping is defined. For int8 bounds -3
    // and 2, low is 65533.
    const U low = static_cast<U>(static_cast<Wide>(min));
    // uint16 operands are promoted to int, so the outer cast is needed to bring a negative
    // difference back modulo 2^16: 2 - 65533 becomes 5. For int32 bounds 5 and 3, d is 2^32 - 2,
    // which lets through every value but 4.
    const U d = static_cast<U>(static_cast<U>(static_cast<Wide>(max)) - low);
    U r;
    // For 64-bit types a full span would make n = 2^64, which wraps to 0 and would be divided by
    // below. Every bit pattern is wanted here, so the low bits of one draw serve.
    if (d == std::numeric_limits<U>::max()) {
        r = static_cast<U>(Draw());
    } else {
        // Rejects the top partial block of 64-bit draws so every offset is equally likely.
        const uint64 n = static_cast<uint64>(d) + 1;
        constexpr uint64 all = std::numeric_limits<uint64>::max();
        // For a die, bounds 1 and 6 give n = 6. 2^64 % 6 is 4, so the top four draws are refused;
        // kept, they would favour offsets 0 to 3. If n divides 2^64, as 1 and the powers of two
        // do, all % n is n - 1 and the first draw is taken.
        uint64 x = Draw();
        while (!(x / n < all / n || all % n == n - 1)) x = Draw();
        r = static_cast<U>(x % n);
    }
    // Wraps back into range: 65533 + 4 is 1 in 16 bits, just as -3 + 4 is 1.
    return static_cast<T>(static_cast<U>(low + r));
}

// The maximum is included. A negative max goes through the wrap: with int32, -1 spans the whole
// type and -5 leaves out -4 to -1.
template <class T>
T IntegerTo(T max) { return Integer<T>(0, max); }

template <class F>
F RealTo(F max) { return Real<F>(0, max); }

// Unit stays below 1, so p >= 1 gives true and p <= 0 false, and a NaN p gives false. Each call
// uses one draw.
bool RandomBool(double p) { return Unit() < p; }

// Each Point holds bounds, not a place: x is the minimum and y the maximum, both included.
Point RandomPointRanges(const Point& xMinMax, const Point& yMinMax) {
    const int32 x = Integer<int32>(xMinMax.x, xMinMax.y);
    const int32 y = Integer<int32>(yMinMax.x, yMinMax.y);
    return {x, y};
}

// An empty side yields its edge: its range [x, x + w - 1] would wrap to every int32.
int32 WithinSide(int32 start, int32 length) {
    if (length <= 0) return start;
    // Start 10 and length 4 give 10 to 13. The sum is unsigned because signed overflow is
    // undefined; a side running past the largest int32 wraps in step with Integer.
    return Integer<int32>(start, static_cast<int32>(static_cast<uint32>(start) + static_cast<uint32>(length) - 1u));
}

Point RandomPointRect(const Rect& rect) {
    const int32 x = WithinSide(rect.x, rect.w);
    const int32 y = WithinSide(rect.y, rect.h);
    return {x, y};
}

// Unlike a rectangle's far edges, both maxima can come up: (4, 3) picks among 5 * 4 = 20 points.
Point RandomPointMax(int32 xMax, int32 yMax) {
    const int32 x = Integer<int32>(0, xMax);
    const int32 y = Integer<int32>(0, yMax);
    return {x, y};
}

// Reads a Vec2 as two bounds, from x to y, at the cost of one draw.
double Range(const Vec2& minMax) { return Real<double>(minMax.x, minMax.y); }

Vec2 RandomVec2Unit() {
    const double theta = Real<double>(0, RandomTwoPi);
    return {std::cos(theta), std::sin(theta)};
}

Vec2 RandomVec2Length(double length) {
    const double theta = Real<double>(0, RandomTwoPi);
    return {std::cos(theta) * length, std::sin(theta) * length};
}

// The plain double is passed through as a fixed coordinate, and just the ranged one costs a draw.
Vec2 RandomVec2XY(double x, const Vec2& yMinMax) { return {x, Range(yMinMax)}; }
Vec2 RandomVec2YX(const Vec2& xMinMax, double y) { return {Range(xMinMax), y}; }

Vec2 RandomVec2Ranges(const Vec2& xMinMax, const Vec2& yMinMax) {
    const double x = Range(xMinMax);
    const double y = Range(yMinMax);
    return {x, y};
}

Vec2 RandomVec2Max(double xMax, double yMax) {
    const double x = Real<double>(0, xMax);
    const double y = Real<double>(0, yMax);
    return {x, y};
}

// No last cell is taken off as with the integer Rect. A zero side gives its edge yet still uses a
// draw, unlike WithinSide, and a negative side runs backwards.
Vec2 RandomVec2Rect(const RectF& rect) {
    const double x = Real<double>(rect.x, rect.x + rect.w);
    const double y = Real<double>(rect.y, rect.y + rect.h);
    return {x, y};
}

// The square root of a uniform t spreads the points evenly over the disc.
Vec2 RandomVec2Circle(const Circle& circle) {
    const double t = Unit();
    const double theta = Real<double>(0, RandomTwoPi);
    // At t = 0.25 rho is half the radius, so a quarter of the points fall in the inner half, which
    // holds a quarter of the area.
    const double rho = std::sqrt(t) * circle.r;
    return {circle.x + std::cos(theta) * rho, circle.y + std::sin(theta) * rho};
}

Vec2 RandomVec2Triangle(const Triangle& triangle) {
    double a = Unit();
    double b = Unit();
    // Free shares a and b of the two edges from p0 fill a parallelogram twice the triangle's size.
    // Mirroring the far half folds it back: (0.75, 0.5) becomes (0.25, 0.5).
    if (a + b > 1) {
        a = 1 - a;
        b = 1 - b;
    }
    return triangle.p0 + (triangle.p1 - triangle.p0) * a + (triangle.p2 - triangle.p0) * b;
}

// theta is measured from the z axis and phi around it; the three products have length one before
// scaling. theta = pi / 2 and phi = 0 point along x.
Vec3 OnSphere(double length) {
    const double theta = Real<double>(0, RandomPi);
    const double phi = Real<double>(0, RandomTwoPi);
    return Vec3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)) * length;
}

Vec3 RandomVec3OnUnitSphere() { return OnSphere(1.0); }

// Keeps the first point of the cube from -1 to 1 that lies in the ball. The ball fills pi / 6,
// about 52%, of the cube, so the number of draws varies, with about 1.9 rounds of three on
// average.
Vec3 RandomVec3InsideUnitSphere() {
    for (;;) {
        const double x = 2 * Unit() - 1;
        const double y = 2 * Unit() - 1;
        const double z = 2 * Unit() - 1;
        if (x * x + y * y + z * z < 1) return {x, y, z};
    }
}

// One coordinate: a double is itself, a range is drawn.
double Coordinate(double value) { return value; }
double Coordinate(const Vec2& minMax) { return Range(minMax); }

// Drawn in the order x, y, z.
template <class X, class Y, class Z>
Vec3 Mixed(std::conditional_t<std::is_same_v<X, double>, double, const X&> x,
           std::conditional_t<std::is_same_v<Y, double>, double, const Y&> y,
           std::conditional_t<std::is_same_v<Z, double>, double, const Z&> z) {
    // double comes by value and Vec2 by reference, matching how the script engine passes a double
    // and a const Vec2& in. Such parameter types can't be deduced, so each registration names
    // them.
    const double vx = Coordinate(x);
    const double vy = Coordinate(y);
    const double vz = Coordinate(z);
    return {vx, vy, vz};
}

// Three doubles are maxima, while the doubles in Mixed are the coordinates themselves, so this
// can't be Mixed<double, double, double>.
Vec3 RandomVec3Max(double xMax, double yMax, double zMax) {
    const double x = Real<double>(0, xMax);
    const double y = Real<double>(0, yMax);
    const double z = Real<double>(0, zMax);
    return {x, y, z};
}

Vec4 RandomVec4Ranges(const Vec2& xMinMax, const Vec2& yMinMax, const Vec2& zMinMax, const Vec2& wMinMax) {
    const double x = Range(xMinMax);
    const double y = Range(yMinMax);
    const double z = Range(zMinMax);
    const double w = Range(wMinMax);
    return {x, y, z, w};
}

Vec4 RandomVec4Max(double xMax, double yMax, double zMax, double wMax) {
    const double x = Real<double>(0, xMax);
    const double y = Real<double>(0, yMax);
    const double z = Real<double>(0, zMax);
    const double w = Real<double>(0, wMax);
    return {x, y, z, w};
}

double Hue() { return Real<double>(0, 360); }

Color RandomColorHue() { return HueToColor(Hue()); }

// Each channel keeps the low 8 bits of its draw, so ranges past 255 wrap.
Color RandomColorRanges(const Point& rMinMax, const Point& gMinMax, const Point& bMinMax) {
    const int32 r = Integer<int32>(rMinMax.x, rMinMax.y);
    const int32 g = Integer<int32>(gMinMax.x, gMinMax.y);
    const int32 b = Integer<int32>(bMinMax.x, bMinMax.y);
    // A red range of 250 to 260 can draw 256, which becomes 0, and -1 would become 255. Alpha is
    // fixed at 255.
    return Color(static_cast<uint8>(r), static_cast<uint8>(g), static_cast<uint8>(b), 255);
}

ColorF RandomColorFHue() { return HueToColorF(Hue()); }

ColorF RandomColorFRanges(const Vec2& rMinMax, const Vec2& gMinMax, const Vec2& bMinMax) {
    const double r = Range(rMinMax);
    const double g = Range(gMinMax);
    const double b = Range(bMinMax);
    return ColorF(r, g, b, 1.0);
}

HSV RandomHSVHue() { return HSV(Hue(), 1.0, 1.0, 1.0); }

HSV RandomHSVRanges(const Vec2& hMinMax, const Vec2& sMinMax, const Vec2& vMinMax) {
    const double h = Range(hMinMax);
    const double s = Range(sMinMax);
    const double v = Range(vMinMax);
    return HSV(h, s, v, 1.0);
}

} // namespace

// Point, Rect, Vec2 and the other types named in the declarations must be known to the engine
// before this runs. asFUNCTION drops the C++ signature, so nothing checks that a declaration
// matches its function; the pairs have to be kept in step by hand.
void RegisterRandom(asIScriptEngine* engine) {
    engine->RegisterGlobalFunction("double Random()", asFUNCTION(Unit), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint8 Random(uint8, uint8)", asFUNCTION(Integer<uint8>), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint16 Random(uint16, uint16)", asFUNCTION(Integer<uint16>), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint32 Random(uint32, uint32)", asFUNCTION(Integer<uint32>), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint64 Random(uint64, uint64)", asFUNCTION(Integer<uint64>), asCALL_CDECL);
    engine->RegisterGlobalFunction("int8 Random(int8, int8)", asFUNCTION(Integer<int8>), asCALL_CDECL);
    engine->RegisterGlobalFunction("int16 Random(int16, int16)", asFUNCTION(Integer<int16>), asCALL_CDECL);
    engine->RegisterGlobalFunction("int32 Random(int32, int32)", asFUNCTION(Integer<int32>), asCALL_CDECL);
    engine->RegisterGlobalFunction("int64 Random(int64, int64)", asFUNCTION(Integer<int64>), asCALL_CDECL);
    engine->RegisterGlobalFunction("float Random(float, float)", asFUNCTION(Real<float>), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Random(double, double)", asFUNCTION(Real<double>), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint8 Random(uint8)", asFUNCTION(IntegerTo<uint8>), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint16 Random(uint16)", asFUNCTION(IntegerTo<uint16>), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint32 Random(uint32)", asFUNCTION(IntegerTo<uint32>), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint64 Random(uint64)", asFUNCTION(IntegerTo<uint64>), asCALL_CDECL);
    engine->RegisterGlobalFunction("int8 Random(int8)", asFUNCTION(IntegerTo<int8>), asCALL_CDECL);
    engine->RegisterGlobalFunction("int16 Random(int16)", asFUNCTION(IntegerTo<int16>), asCALL_CDECL);
    engine->RegisterGlobalFunction("int32 Random(int32)", asFUNCTION(IntegerTo<int32>), asCALL_CDECL);
    engine->RegisterGlobalFunction("int64 Random(int64)", asFUNCTION(IntegerTo<int64>), asCALL_CDECL);
    engine->RegisterGlobalFunction("float Random(float)", asFUNCTION(RealTo<float>), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Random(double)", asFUNCTION(RealTo<double>), asCALL_CDECL);
    // The default exists in the script declaration alone; the C++ function has none.
    engine->RegisterGlobalFunction("bool RandomBool(double p =0.5)", asFUNCTION(RandomBool), asCALL_CDECL);

    engine->RegisterGlobalFunction("Point RandomPoint(const Point& in xMinMax, const Point& in yMinMax)", asFUNCTION(RandomPointRanges), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point RandomPoint(const Rect& in)", asFUNCTION(RandomPointRect), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point RandomPoint(int32 xMax, int32 yMax)", asFUNCTION(RandomPointMax), asCALL_CDECL);

    engine->RegisterGlobalFunction("Vec2 RandomVec2()", asFUNCTION(RandomVec2Unit), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec2 RandomVec2(double)", asFUNCTION(RandomVec2Length), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec2 RandomVec2(double, const Vec2& in yMinMax)", asFUNCTION(RandomVec2XY), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec2 RandomVec2(const Vec2& in xMinMax, double)", asFUNCTION(RandomVec2YX), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec2 RandomVec2(const Vec2& in xMinMax, const Vec2& in yMinMax)", asFUNCTION(RandomVec2Ranges), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec2 RandomVec2(double, double)", asFUNCTION(RandomVec2Max), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec2 RandomVec2(const RectF& in)", asFUNCTION(RandomVec2Rect), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec2 RandomVec2(const Circle& in)", asFUNCTION(RandomVec2Circle), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec2 RandomVec2(const Triangle& in)", asFUNCTION(RandomVec2Triangle), asCALL_CDECL);

    engine->RegisterGlobalFunction("Vec3 RandomVec3onUnitSphere()", asFUNCTION(RandomVec3OnUnitSphere), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 RandomVec3insideUnitSphere()", asFUNCTION(RandomVec3InsideUnitSphere), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 RandomVec3()", asFUNCTION(RandomVec3OnUnitSphere), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 RandomVec3(double)", asFUNCTION(OnSphere), asCALL_CDECL);
    // The inner parentheses keep the commas between template arguments from splitting the macro's
    // argument.
    engine->RegisterGlobalFunction("Vec3 RandomVec3(double, double, const Vec2& in zMinMax)", asFUNCTION((Mixed<double, double, Vec2>)), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 RandomVec3(double, const Vec2& in yMinMax, double)", asFUNCTION((Mixed<double, Vec2, double>)), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 RandomVec3(const Vec2& in xMinMax, double, double)", asFUNCTION((Mixed<Vec2, double, double>)), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 RandomVec3(double, const Vec2& in yMinMax, const Vec2& in zMinMax)", asFUNCTION((Mixed<double, Vec2, Vec2>)), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 RandomVec3(const Vec2& in xMinMax, double, const Vec2& in zMinMax)", asFUNCTION((Mixed<Vec2, double, Vec2>)), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 RandomVec3(const Vec2& in xMinMax, const Vec2& in yMinMax, double)", asFUNCTION((Mixed<Vec2, Vec2, double>)), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 RandomVec3(const Vec2& in xMinMax, const Vec2& in yMinMax, const Vec2& in zMinMax)", asFUNCTION((Mixed<Vec2, Vec2, Vec2>)), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 RandomVec3(double, double, double)", asFUNCTION(RandomVec3Max), asCALL_CDECL);

    engine->RegisterGlobalFunction("Vec4 RandomVec4(const Vec2& in xMinMax, const Vec2& in yMinMax, const Vec2& in zMinMax, const Vec2& in wMinMax)", asFUNCTION(RandomVec4Ranges), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec4 RandomVec4(double, double, double, double)", asFUNCTION(RandomVec4Max), asCALL_CDECL);

    engine->RegisterGlobalFunction("Color RandomColor()", asFUNCTION(RandomColorHue), asCALL_CDECL);
    engine->RegisterGlobalFunction("Color RandomColor(const Point& in rMinMax, const Point& in gMinMax, const Point& in bMinMax)", asFUNCTION(RandomColorRanges), asCALL_CDECL);
    engine->RegisterGlobalFunction("ColorF RandomColorF()", asFUNCTION(RandomColorFHue), asCALL_CDECL);
    engine->RegisterGlobalFunction("ColorF RandomColorF(const Vec2& in rMinMax, const Vec2& in gMinMax, const Vec2& in bMinMax)", asFUNCTION(RandomColorFRanges), asCALL_CDECL);
    engine->RegisterGlobalFunction("HSV RandomHSV()", asFUNCTION(RandomHSVHue), asCALL_CDECL);
    engine->RegisterGlobalFunction("HSV RandomHSV(const Vec2& in hMinMax, const Vec2& in sMinMax, const Vec2& in vMinMax)", asFUNCTION(RandomHSVRanges), asCALL_CDECL);
}

} // namespace hvn::detail
