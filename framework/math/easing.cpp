/*
 * Defines the easing families from one in-curve each. The Out and InOut templates take that curve
 * as a template argument and derive the other two forms by mirroring and halving, and a macro
 * stamps out the three public functions per family. Elastic and bounce have their own functions in
 * detail, which the in-curves call with fixed settings.
 */
#include "framework/math/easing.hpp"

#include <cmath>

namespace hvn {

namespace detail {

double EaseInElasticCurve(double t, double amplitude, double period) noexcept {
    // The ends are returned exactly; at t = 0 the formula would leave a residue of around 2^-10.
    if (t == 0) return 0;
    if (t == 1) return 1;
    double s;
    if (amplitude < 1) {
        s = period * 0.25;
        amplitude = 1;
    } else {
        // The phase shift makes amplitude * sin(s * 2 pi / period) equal 1, so the curve arrives
        // at 1 when t reaches 1. The quarter period above does the same for amplitude 1.
        s = std::asin(1 / amplitude) * (period * 0.15915494309189535);
    }
    const double shifted = t - 1;
    return -((std::exp2(shifted * 10) * amplitude) * std::sin((shifted - s) * 6.283185307179586 / period));
}

double EaseInBounceCurve(double t) noexcept {
    constexpr double k = 7.5625;
    // The bounces are written for the out direction, so time is mirrored here and the result
    // subtracted from 1. Neighbouring parabolas meet at 0: at u = 4/11 both sides give 1 - 1.
    const double u = 1 - t;
    if (u < 0.36363636363636365) return 1 - (u * k) * u;
    if (u < 0.7272727272727273) {
        const double v = u - 0.5454545454545454;
        return 1 - ((v * k) * v + 0.75);
    }
    if (u < 0.9090909090909091) {
        const double v = u - 0.8181818181818182;
        return 1 - ((v * k) * v + 0.9375);
    }
    const double v = u - 0.9545454545454546;
    return 1 - ((v * k) * v + 0.984375);
}

} // namespace detail

namespace {

// The in-curves; the out and in-out forms below are built from them in one fixed order of
// operations, so every family rounds the same way. (A namespace of their own: Quad and others
// are also the names of shapes.)
namespace in_curve {
double Linear(double t) { return t; }
double Sine(double t) { return 1 - std::cos(t * 1.5707963267948966); }
double Quad(double t) { return t * t; }
double Cubic(double t) { return t * t * t; }
double Quart(double t) { return (t * t) * (t * t); }
double Quint(double t) { return (t * t) * (t * t) * t; }
// Without the test, t = 0 would give 2^-10 instead of 0.
double Expo(double t) { return t == 0 ? 0 : std::exp2((t - 1) * 10); }
double Circ(double t) { return 1 - std::sqrt(1 - t * t); }
// Negative until t is about 0.63, which makes the pull back before the rise.
double Back(double t) { return (t * 2.70158 - 1.70158) * (t * t); }
double Elastic(double t) { return detail::EaseInElasticCurve(t, 1, 0.3); }
double Bounce(double t) { return detail::EaseInBounceCurve(t); }
} // namespace in_curve

template <double (*F)(double)>
double Out(double t) {
    return 1 - F(1 - t);
}

template <double (*F)(double)>
double InOut(double t) {
    const double a = t + t;
    if (t < 0.5) return F(a) * 0.5;
    // u runs from 1 down to 0 over the second half. For Quad at t = 0.75, u is 0.5 and the result
    // (1 - 0.25) * 0.5 + 0.5 = 0.875.
    const double u = 1 - (a - 1);
    return (1 - F(u)) * 0.5 + 0.5;
}

} // namespace

#define HVN_EASING_FAMILY(Name)                                            \
    double EaseIn##Name(double t) noexcept { return in_curve::Name(t); }             \
    double EaseOut##Name(double t) noexcept { return Out<in_curve::Name>(t); }       \
    double EaseInOut##Name(double t) noexcept { return InOut<in_curve::Name>(t); }

HVN_EASING_FAMILY(Linear)
HVN_EASING_FAMILY(Sine)
HVN_EASING_FAMILY(Quad)
HVN_EASING_FAMILY(Cubic)
HVN_EASING_FAMILY(Quart)
HVN_EASING_FAMILY(Quint)
HVN_EASING_FAMILY(Expo)
HVN_EASING_FAMILY(Circ)
HVN_EASING_FAMILY(Back)
HVN_EASING_FAMILY(Elastic)
HVN_EASING_FAMILY(Bounce)

#undef HVN_EASING_FAMILY

} // namespace hvn
