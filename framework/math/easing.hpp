#pragma once
// Easing curves: a progress t in [0, 1] mapped onto a shaped progress, 0 at 0 and 1 at 1. Each
// family is one in-curve f with the derived out form 1 - f(1 - t) and in-out form (f on the
// doubled first half, the mirrored out form on the second). Arguments are not clamped: outside
// [0, 1] the curves extrapolate (Circ gives NaN once 1 - t * t is negative).
namespace hvn {

namespace detail {

// The elastic in-curve; amplitude below 1 counts as 1. Period is in units of t.
double EaseInElasticCurve(double t, double amplitude, double period) noexcept;
double EaseInBounceCurve(double t) noexcept;

} // namespace detail

double EaseInLinear(double t) noexcept;
double EaseInSine(double t) noexcept;
double EaseInQuad(double t) noexcept;
double EaseInCubic(double t) noexcept;
double EaseInQuart(double t) noexcept;
double EaseInQuint(double t) noexcept;
double EaseInExpo(double t) noexcept;
double EaseInCirc(double t) noexcept;
double EaseInBack(double t) noexcept;
double EaseInElastic(double t) noexcept;
double EaseInBounce(double t) noexcept;

double EaseOutLinear(double t) noexcept;
double EaseOutSine(double t) noexcept;
double EaseOutQuad(double t) noexcept;
double EaseOutCubic(double t) noexcept;
double EaseOutQuart(double t) noexcept;
double EaseOutQuint(double t) noexcept;
double EaseOutExpo(double t) noexcept;
double EaseOutCirc(double t) noexcept;
double EaseOutBack(double t) noexcept;
double EaseOutElastic(double t) noexcept;
double EaseOutBounce(double t) noexcept;

double EaseInOutLinear(double t) noexcept;
double EaseInOutSine(double t) noexcept;
double EaseInOutQuad(double t) noexcept;
double EaseInOutCubic(double t) noexcept;
double EaseInOutQuart(double t) noexcept;
double EaseInOutQuint(double t) noexcept;
double EaseInOutExpo(double t) noexcept;
double EaseInOutCirc(double t) noexcept;
double EaseInOutBack(double t) noexcept;
double EaseInOutElastic(double t) noexcept;
double EaseInOutBounce(double t) noexcept;

} // namespace hvn
