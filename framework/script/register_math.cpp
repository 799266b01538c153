// The mathematical constants (namespace Math) and the scalar mathematical functions (global).
#include <angelscript.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "framework/core/base/types.hpp"
#include "framework/script/registrars.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Supplies scripts with mathematical constants and thin scalar wrappers over the C++ library. The
// constants are objects at namespace scope because the engine stores their addresses and reads
// through them while scripts run. Each wrapper has a single plain signature, so its address can be
// taken without choosing among the overloads of the std function. Most of the work is done in
// double, while Abs has a version for several argument types. Arguments outside a function's
// domain yield NaN or infinity and raise no script exception.
constexpr double Pi = 3.141592653589793;
// The float constants are separate objects, so a script can stay in float arithmetic without
// widening to double and narrowing back.
constexpr float PiF = 3.1415927f;
constexpr double TwoPi = 6.283185307179586;
constexpr float TwoPiF = 6.2831855f;
constexpr double HalfPi = 1.5707963267948966;
constexpr float HalfPiF = 1.5707964f;
constexpr double QuarterPi = 0.7853981633974483;
constexpr float QuarterPiF = 0.78539819f;
// A NaN has all exponent bits set and a non-zero mantissa; the top mantissa bit, set here, makes
// it quiet. The bit_cast fixes the exact pattern.
const double QNaN = std::bit_cast<double>(std::uint64_t{0x7FF8000000000000});
// The top mantissa bit is clear, which marks the NaN as signalling. The lowest bit must stay set,
// since an all-zero mantissa would mean infinity.
const double SignallingNaN = std::bit_cast<double>(std::uint64_t{0x7FF0000000000001});
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double Phi = 1.618033988749895;
constexpr double E = 2.718281828459045;

// The result takes the sign of x, so Fmod(-5.5, 2) is -1.5. A zero y gives NaN.
double Fmod(double x, double y) { return std::fmod(x, y); }
// Rounding down keeps the result non-negative: Fraction(-1.25) is -1.25 - (-2) = 0.75, where Modf
// would return -0.25. A tiny negative x can round up to exactly 1.
double Fraction(double x) { return x - std::floor(x); }

// Splits x into a mantissa of magnitude 0.5 up to but below 1 and a power of two: 8 gives 0.5 with
// exponent 4. Zero gives zero for both.
double Frexp(double x, double& exponent) {
    // The library writes the exponent through an int pointer, so it needs a local before it is
    // widened into the script's double.
    int e = 0;
    const double mantissa = std::frexp(x, &e);
    exponent = e;
    return mantissa;
}

// Going through pow lets e be fractional, which std::ldexp with its int exponent would not:
// Ldexp(3, 0.5) is about 4.243.
double Ldexp(double x, double e) { return x * std::pow(2.0, e); }
// Zero gives negative infinity and a negative x gives NaN; the same holds for Log2 and Log10.
double Log(double x) { return std::log(x); }
double Log2(double x) { return std::log2(x); }
double Log10(double x) { return std::log10(x); }
// Both parts keep the sign of x: -1.25 returns -0.25 and stores -1 in integral.
double Modf(double x, double& integral) { return std::modf(x, &integral); }
double Pow(double x, double y) { return std::pow(x, y); }
// NaN fails both comparisons and so gives 0, as do both zeros.
double Sign(double x) { return x < 0 ? -1.0 : x > 0 ? 1.0 : 0.0; }
double ToRadians(double x) { return x * 0.017453292519943295; }
double ToDegrees(double x) { return x * 57.29577951308232; }

// Widening first makes room for the lowest value: -128 becomes 128, which int8 cannot hold.
int32 AbsInt8(int8 x) { return std::abs(static_cast<int32>(x)); }
int32 AbsInt16(int16 x) { return std::abs(static_cast<int32>(x)); }
// The most negative value stays itself, as in two's complement.
int32 AbsInt32(int32 x) { return x < 0 ? static_cast<int32>(0u - static_cast<uint32>(x)) : x; }
// Negates in unsigned arithmetic, where wraparound is defined; a plain -x would overflow for the
// lowest int64, which comes back unchanged.
int64 AbsInt64(int64 x) { return x < 0 ? static_cast<int64>(uint64{0} - static_cast<uint64>(x)) : x; }
float AbsFloat(float x) { return std::fabs(x); }
double AbsDouble(double x) { return std::fabs(x); }
double AbsDiff(double a, double b) { return std::fabs(a - b); }
double Square(double x) { return x * x; }
double Exp(double x) { return std::exp(x); }
double Exp2(double x) { return std::exp2(x); }
// Rsqrt(4) is 0.5; positive zero gives infinity and a negative x gives NaN.
double Rsqrt(double x) { return 1 / std::sqrt(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Ceil(double x) { return std::ceil(x); }
double Floor(double x) { return std::floor(x); }
// Halves go away from zero whatever the rounding mode: 2.5 gives 3 and -2.5 gives -3.
double Round(double x) { return std::round(x); }
// NaN fails both comparisons and is returned as it came, so the result is not guaranteed to lie in
// 0 to 1.
double Saturate(double x) { return x < 0 ? 0.0 : x > 1 ? 1.0 : x; }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
// Takes y first and uses both signs to find the quadrant: Atan2(1, -1) is three quarters of Pi,
// while Atan(-1) is minus a quarter of Pi.
double Atan2(double y, double x) { return std::atan2(y, x); }
double Cos(double x) { return std::cos(x); }
double Cosh(double x) { return std::cosh(x); }
double Sin(double x) { return std::sin(x); }
double Sinh(double x) { return std::sinh(x); }
double Tan(double x) { return std::tan(x); }
double Tanh(double x) { return std::tanh(x); }
double Normalize(double x) { return x == 0 ? 0.0 : 1.0; }

// Clamps outside 0 to 1 and follows a cubic between, flat at both ends: 0.25 gives 0.0625 * 2.5 =
// 0.15625. NaN passes both tests and stays NaN.
double Smoothstep(double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    return x * x * (3 - 2 * x);
}

// The lower bound is tested first, so x == min gives 0 even when min is not below max.
double SmoothstepRange(double min, double max, double x) {
    if (x <= min) return 0;
    if (x >= max) return 1;
    // For ordinary numbers this is reached only when min < x < max, so the divisor is positive.
    // With 10, 20 and 12.5, t is 0.25 and the result 0.15625.
    const double t = (x - min) / (max - min);
    return t * t * (3 - 2 * t);
}

} // namespace

void RegisterMathConstants(asIScriptEngine* engine) {
    // Applies to every registration until it is reset at the end of this function.
    engine->SetDefaultNamespace("Math");
    // The cast removes const only for the engine's pointer parameter; the const in each
    // declaration makes the property read-only to scripts.
    engine->RegisterGlobalProperty("const double Pi", const_cast<double*>(&Pi));
    engine->RegisterGlobalProperty("const float PiF", const_cast<float*>(&PiF));
    engine->RegisterGlobalProperty("const double TwoPi", const_cast<double*>(&TwoPi));
    engine->RegisterGlobalProperty("const float TwoPiF", const_cast<float*>(&TwoPiF));
    engine->RegisterGlobalProperty("const double HalfPi", const_cast<double*>(&HalfPi));
    engine->RegisterGlobalProperty("const float HalfPiF", const_cast<float*>(&HalfPiF));
    engine->RegisterGlobalProperty("const double QuarterPi", const_cast<double*>(&QuarterPi));
    engine->RegisterGlobalProperty("const float QuarterPiF", const_cast<float*>(&QuarterPiF));
    engine->RegisterGlobalProperty("const double QNaN", const_cast<double*>(&QNaN));
    // Scripts get the signalling pattern under the plain name NaN, and the quiet one as QNaN.
    engine->RegisterGlobalProperty("const double NaN", const_cast<double*>(&SignallingNaN));
    engine->RegisterGlobalProperty("const double Inf", const_cast<double*>(&Inf));
    engine->RegisterGlobalProperty("const double Phi", const_cast<double*>(&Phi));
    engine->RegisterGlobalProperty("const double E", const_cast<double*>(&E));
    engine->SetDefaultNamespace("");
}

void RegisterMathFunctions(asIScriptEngine* engine) {
    engine->RegisterGlobalFunction("double Fmod(double, double)", asFUNCTION(Fmod), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Fraction(double)", asFUNCTION(Fraction), asCALL_CDECL);
    // AngelScript accepts inout references to primitives only when the engine allows unsafe
    // references, so that engine property must be set before this call. The same applies to Modf.
    engine->RegisterGlobalFunction("double Frexp(double, double& inout)", asFUNCTION(Frexp), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Ldexp(double, double)", asFUNCTION(Ldexp), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Log(double)", asFUNCTION(Log), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Log2(double)", asFUNCTION(Log2), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Log10(double)", asFUNCTION(Log10), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Modf(double, double& inout)", asFUNCTION(Modf), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Pow(double, double)", asFUNCTION(Pow), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Sign(double)", asFUNCTION(Sign), asCALL_CDECL);
    engine->RegisterGlobalFunction("double ToRadians(double)", asFUNCTION(ToRadians), asCALL_CDECL);
    engine->RegisterGlobalFunction("double ToDegrees(double)", asFUNCTION(ToDegrees), asCALL_CDECL);
    // The overloads are told apart by argument type, so integers keep an integer result; int8 and
    // int16 return int32 to fit the widened value.
    engine->RegisterGlobalFunction("int32 Abs(int8)", asFUNCTION(AbsInt8), asCALL_CDECL);
    engine->RegisterGlobalFunction("int32 Abs(int16)", asFUNCTION(AbsInt16), asCALL_CDECL);
    engine->RegisterGlobalFunction("int32 Abs(int32)", asFUNCTION(AbsInt32), asCALL_CDECL);
    engine->RegisterGlobalFunction("int64 Abs(int64)", asFUNCTION(AbsInt64), asCALL_CDECL);
    engine->RegisterGlobalFunction("float Abs(float)", asFUNCTION(AbsFloat), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Abs(double)", asFUNCTION(AbsDouble), asCALL_CDECL);
    engine->RegisterGlobalFunction("double AbsDiff(double, double)", asFUNCTION(AbsDiff), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Square(double)", asFUNCTION(Square), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Exp(double)", asFUNCTION(Exp), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Exp2(double)", asFUNCTION(Exp2), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Rsqrt(double)", asFUNCTION(Rsqrt), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Sqrt(double)", asFUNCTION(Sqrt), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Ceil(double)", asFUNCTION(Ceil), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Floor(double)", asFUNCTION(Floor), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Round(double)", asFUNCTION(Round), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Saturate(double)", asFUNCTION(Saturate), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Acos(double)", asFUNCTION(Acos), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Asin(double)", asFUNCTION(Asin), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Atan(double)", asFUNCTION(Atan), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Atan2(double, double)", asFUNCTION(Atan2), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Cos(double)", asFUNCTION(Cos), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Cosh(double)", asFUNCTION(Cosh), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Sin(double)", asFUNCTION(Sin), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Sinh(double)", asFUNCTION(Sinh), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Tan(double)", asFUNCTION(Tan), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Tanh(double)", asFUNCTION(Tanh), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Normalize(double)", asFUNCTION(Normalize), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Smoothstep(double)", asFUNCTION(Smoothstep), asCALL_CDECL);
    // Shares its script name with the one-argument form; the number of arguments selects the
    // function.
    engine->RegisterGlobalFunction("double Smoothstep(double, double, double)", asFUNCTION(SmoothstepRange), asCALL_CDECL);
}

} // namespace hvn::detail
