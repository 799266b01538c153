#pragma once
// Periodic waves: a time in seconds mapped onto [0, 1] with the given period. The remainder of
// the time by the period keeps the time's sign, so negative times give negative phases; a period
// of 0 gives NaN (Square0_1 gives 0).
#include <cmath>

namespace hvn::Periodic {

// A sine that starts at 0.5 and reaches 1 at a quarter period.
inline double Sine0_1(double period, double t) noexcept {
    const double m = std::fmod(t, period);
    return std::sin(m / (period * 0.15915494309189535)) * 0.5 + 0.5;
}

// 1 for the first half period, 0 for the second.
inline double Square0_1(double period, double t) noexcept { return std::fmod(t, period) < period * 0.5 ? 1.0 : 0.0; }

// Rising from 0 to 1 over the first half period and falling back over the second.
inline double Triangle0_1(double period, double t) noexcept {
    const double x = std::fmod(t, period) / (period * 0.5);
    return x <= 1 ? x : 2 - x;
}

// Rising from 0 to 1 over the period.
inline double Sawtooth0_1(double period, double t) noexcept { return std::fmod(t, period) / period; }

// A parabolic hop: 0 at the start of the period, 1 in the middle.
inline double Jump0_1(double period, double t) noexcept {
    double x = std::fmod(t, period) / (period * 0.5);
    if (x > 1) x = 2 - x;
    return (x + x) - x * x;
}

} // namespace hvn::Periodic
