/*
 * Evaluates, differentiates and solves real polynomials. solve() uses direct formulas up to degree
 * 3; for degree 4 it finds the extrema through the derivative, brackets the roots between them and
 * polishes each with refineRoot(). solveInInterval() calls itself on the derivative and bisects
 * each stretch between the roots found there. rootBounds() supplies the outer brackets and
 * zeroTolerance() the size below which a value counts as 0.
 */
#include "framework/math/polynomial.hpp"

#include <algorithm>
#include <cmath>

namespace hvn::detail {
namespace {

constexpr double Sqrt3 = 1.7320508075688772;

double Sign(double v) noexcept { return v < 0 ? -1.0 : v > 0 ? 1.0 : 0.0; }

// Real cube root, negative for a negative value.
double CubeRoot(double v) noexcept { return v < 0 ? -std::pow(-v, 1.0 / 3) : std::pow(v, 1.0 / 3); }

} // namespace

// The list {1, -3, 2} for x^2 - 3x + 2 is stored as 2, -3, 1, so that an index equals its power.
Polynomial::Polynomial(std::initializer_list<double> highestFirst) : m_coefs(highestFirst) {
    std::reverse(m_coefs.begin(), m_coefs.end());
}

Polynomial Polynomial::FromAscending(Array<double> coefficients) {
    Polynomial p;
    p.m_coefs = std::move(coefficients);
    return p;
}

// Horner's scheme from the highest power down: 2, -3, 1 at x = 3 gives 1, then 1 * 3 - 3 = 0, then
// 0 * 3 + 2 = 2. No coefficients give 0.
double Polynomial::evaluate(double x) const noexcept {
    double result = 0;
    for (auto it = m_coefs.rbegin(); it != m_coefs.rend(); ++it) result = result * x + *it;
    return result;
}

Polynomial Polynomial::derivative() const {
    Array<double> d;
    for (std::size_t i = 1; i < m_coefs.size(); ++i) d.push_back(m_coefs[i] * static_cast<double>(i));
    // A constant or empty polynomial yields the single coefficient 0, not an empty array.
    if (d.empty()) d.push_back(0);
    return FromAscending(std::move(d));
}

Array<double> Polynomial::solve() const {
    // Trimming happens on a copy, so this polynomial keeps its degree. A quartic with x^4
    // coefficient 0 is solved as a cubic.
    Polynomial p = *this;
    while (!p.m_coefs.empty() && std::abs(p.m_coefs.back()) <= 1e-15) p.m_coefs.pop_back();
    const Array<double>& c = p.m_coefs;
    switch (p.degree()) {
    case 1:
        if (c[1] != 0) return {-c[0] / c[1]};
        return {};
    case 2: {
        const double b = c[1] / c[2];
        const double q = c[0] / c[2];
        // The equation is now x^2 + bx + q. For x^2 - 3x + 2, d = 9 - 8 = 1 and the roots come out
        // as 2, 1. A double root is listed once.
        const double d = b * b - 4 * q;
        if (d > 0) {
            const double e = std::sqrt(d);
            return {(e - b) / 2, (-b - e) / 2};
        }
        if (d == 0) return {-b / 2};
        return {};
    }
    case 3:
        return p.solveCubic();
    case 4:
        return p.solveQuartic();
    default:
        return {};
    }
}

// Substituting x = t - c2 / 3 removes the square term and leaves t^3 + at + b = 0; offset undoes
// the shift at the end. The leading coefficient must not be 0, since everything is divided by it.
Array<double> Polynomial::solveCubic() const {
    if (degree() != 3) return {};
    const Array<double>& c = m_coefs;
    const double c2 = c[2] / c[3];
    const double c1 = c[1] / c[3];
    const double c0 = c[0] / c[3];
    const double a = (3 * c1 - c2 * c2) / 3;
    const double b = (2 * c2 * c2 * c2 - 9 * c1 * c2 + 27 * c0) / 27;
    const double offset = c2 / 3;
    const double discriminant = b * b / 4 + a * a * a / 27;
    const double h = b / 2;
    const double epsilon = zeroTolerance();
    // Two roots coincide. For x^3 - 3x + 2, a = -3 and b = 2, so u = -1 and the result is -2 and
    // the double root 1, listed once.
    if (std::abs(discriminant) <= epsilon) {
        const double u = -CubeRoot(h);
        return {2 * u - offset, -u - offset};
    }
    // Cardano's formula: one real root, the other two being complex.
    if (discriminant > 0) {
        const double e = std::sqrt(discriminant);
        return {CubeRoot(-h + e) + CubeRoot(-h - e) - offset};
    }
    // Three real roots. A negative discriminant implies a < 0, so the square root is real. For x^3
    // - x, phi is a sixth of pi and the roots are 1, -1 and 0.
    const double r = std::sqrt(-a / 3);
    const double phi = std::atan2(std::sqrt(-discriminant), -h) / 3;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    return {2 * r * cosPhi - offset, -r * (cosPhi + Sqrt3 * sinPhi) - offset,
            -r * (cosPhi - Sqrt3 * sinPhi) - offset};
}

Array<double> Polynomial::solveQuartic() const {
    if (degree() != 4) return {};
    Array<double> normalised = m_coefs;
    for (double& v : normalised) v /= m_coefs[4];
    // A constant term this small beside the x^3 coefficient is treated as 0, which makes x = 0 an
    // exact root.
    if (std::abs(normalised[3]) * 1e-14 > std::abs(normalised[0])) normalised[0] = 0;
    const Polynomial copy = FromAscending(normalised);
    const Polynomial copyDerivative = copy.derivative();

    Array<double> extrema = copyDerivative.solve();
    // The steps below need the extrema in ascending order, because the curve is monotone between
    // neighbours; solve() does not sort.
    std::sort(extrema.begin(), extrema.end());
    Array<double> results;
    if (extrema.empty()) return results;
    const auto [minX, maxX] = rootBounds();
    const double epsilon = zeroTolerance(std::max(std::abs(minX), std::abs(maxX)));
    Array<double> values;
    for (double r : extrema) {
        const double v = copy.evaluate(r);
        // Snapping to an exact 0 marks the extrema where the curve touches the axis.
        values.push_back(std::abs(v) < epsilon ? 0.0 : v);
    }
    const double dx = std::max(0.1 * (maxX - minX) / 4, 1e-15);

    struct Start {
        double x;
        double min;
        double max;
    };
    Array<Start> starts;
    const std::size_t m = extrema.size() - 1;
    std::size_t first = 0;
    if (values[0] != 0) {
        // A root lies to the left only if the curve heads for the axis on that side. For x^4 - 1
        // the value at 0 is -1 and a small step left raises it, so the signs differ and a start is
        // added.
        if (Sign(values[0]) != Sign(copy.evaluate(extrema[0] - dx) - values[0])) {
            starts.push_back({extrema[0] - dx, minX, extrema[0]});
        }
    } else {
        // A touching extremum is a double root and is listed twice. The stretch to the next
        // extremum leads away from the axis, so the loop starts after it.
        results.push_back(extrema[0]);
        results.push_back(extrema[0]);
        first = 1;
    }
    for (std::size_t i = first; i < m; ++i) {
        if (values[i + 1] == 0) {
            results.push_back(extrema[i + 1]);
            results.push_back(extrema[i + 1]);
            // Skips the stretch that leaves the touching point, for the same reason.
            ++i;
        } else if (Sign(values[i]) != Sign(values[i + 1])) {
            starts.push_back({(extrema[i] + extrema[i + 1]) / 2, extrema[i], extrema[i + 1]});
        }
    }
    if (values[m] != 0 && Sign(values[m]) != Sign(copy.evaluate(extrema[m] + dx) - values[m])) {
        starts.push_back({extrema[m] + dx, extrema[m], maxX});
    }
    for (const Start& s : starts) results.push_back(refineRoot(s.x, copy, copyDerivative, 32, s.min, s.max));
    return results;
}

// The derivative's roots cut the interval into monotone stretches with at most one crossing each.
// For x^2 - 3x + 2 on [0, 3] the cut is at 1.5, giving 1 and 2. A root on a cut, as for x^2 on
// [-1, 1], is found from both sides and listed twice.
Array<double> Polynomial::solveInInterval(double min, double max) const {
    Array<double> roots;
    auto add = [&](double lo, double hi) {
        if (const Optional<double> r = bisect(lo, hi)) roots.push_back(*r);
    };
    if (m_coefs.size() < 2) return roots;
    if (m_coefs.size() == 2) {
        add(min, max);
        return roots;
    }
    const Array<double> z = derivative().solveInInterval(min, max);
    if (z.empty()) {
        add(min, max);
        return roots;
    }
    add(min, z.front());
    for (std::size_t j = 0; j + 1 < z.size(); ++j) add(z[j], z[j + 1]);
    add(z.back(), max);
    return roots;
}

Optional<double> Polynomial::bisect(double min, double max) const {
    constexpr double Tolerance = 1e-6;
    double fMin = evaluate(min);
    const double fMax = evaluate(max);
    // The tolerance applies to the value of the polynomial, not to the distance from the root.
    if (std::abs(fMin) <= Tolerance) return min;
    if (std::abs(fMax) <= Tolerance) return max;
    if (fMin * fMax > 0) return none;
    // The number of halvings that bring the width down to 1e-15: 50 for a width of 1.
    const double count = std::ceil((std::log(max - min) + 15 * std::log(10.0)) / std::log(2.0));
    // Also rejects NaN; a finite interval needs well under 2000 halvings.
    if (!(count > 0)) return none;
    // The cap keeps the cast in range when the width overflows to infinity.
    const int32 iterations = static_cast<int32>(std::min(count, 2100.0));
    double mid = min;
    for (int32 i = 0; i < iterations; ++i) {
        mid = (min + max) / 2;
        const double fMid = evaluate(mid);
        if (std::abs(fMid) <= Tolerance) return mid;
        if (fMid * fMin < 0) {
            max = mid;
        } else {
            min = mid;
            fMin = fMid;
        }
    }
    return mid;
}

// Fujiwara's bound, with the signs of the coefficients deciding which side each one counts for.
// For x^2 - 3x + 2 only -3 counts, on the positive side: the upper bound is 6 and the negative one
// 0, meaning no negative roots.
std::pair<double, double> Polynomial::upperRootBounds() const {
    if (m_coefs.size() < 2) return {0, 0};
    const std::size_t n = m_coefs.size() - 1;
    Array<double> c = m_coefs;
    if (c[n] != 1) {
        for (double& v : c) v /= m_coefs[n];
    }
    double positive = 0;
    double negative = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double value = i == 0 ? c[0] / 2 : c[i];
        const double beta = std::pow(std::abs(value), 1.0 / static_cast<double>(n - i));
        if (c[i] < 0) positive = std::max(positive, beta);
        const bool sameParity = (i % 2) == (n % 2);
        if ((sameParity && c[i] < 0) || (!sameParity && c[i] > 0)) negative = std::max(negative, beta);
    }
    return {-2 * negative, 2 * positive};
}

// Reversing the coefficients gives the polynomial whose roots are the reciprocals. A side without
// roots divides by 0 and gives an infinity, which rootBounds() does not read.
std::pair<double, double> Polynomial::lowerRootBounds() const {
    Array<double> reversed(m_coefs.rbegin(), m_coefs.rend());
    const auto [negative, positive] = FromAscending(std::move(reversed)).upperRootBounds();
    return {1 / negative, 1 / positive};
}

std::pair<double, double> Polynomial::rootBounds() const {
    auto [minX, maxX] = upperRootBounds();
    const bool negativeOnly = minX != 0 && maxX == 0;
    const bool positiveOnly = minX == 0 && maxX != 0;
    // For x^2 - 3x + 2 the bounds (0, 6) become (1/3, 6).
    if (negativeOnly || positiveOnly) {
        const auto lower = lowerRootBounds();
        if (negativeOnly) maxX = lower.first;
        if (positiveOnly) minX = lower.second;
        if (maxX < minX) minX = maxX = 0;
    }
    return {minX, maxX};
}

double Polynomial::zeroTolerance(Optional<double> maxAbsRoot) const {
    double m = 0;
    if (maxAbsRoot) {
        m = *maxAbsRoot;
    } else {
        const auto [minX, maxX] = rootBounds();
        m = std::max(std::abs(minX), std::abs(maxX));
    }
    // With tiny roots the powers of m say little, so the value close to 0 sets the scale.
    if (m < 0.001) return 2 * std::abs(evaluate(1e-15));
    if (m_coefs.empty()) return 0;
    const double leading = m_coefs.back();
    double largest = 0;
    for (std::size_t i = 0; i < m_coefs.size(); ++i) {
        // The largest term at x = m measures the rounding error: for x^2 - 3x + 2 with m = 6 it is
        // 36, giving 3.6e-13.
        largest = std::max(largest, m_coefs[i] / leading * std::pow(m, static_cast<double>(i)));
    }
    return 1e-14 * largest;
}

double refineRoot(double x, const Polynomial& f, const Polynomial& df, int32 maxIterations, double min, double max) {
    double yMin = f.evaluate(min);
    double yMax = f.evaluate(max);
    double previousDerivative = 0;
    double previousStep = 0;
    for (int32 iteration = 0; iteration < maxIterations; ++iteration) {
        double d = df.evaluate(x);
        if (d == 0) {
            if (previousDerivative == 0) return 0.0;
            // On a flat spot the last usable slope stands in.
            d = previousDerivative;
        }
        previousDerivative = d;
        const double y = f.evaluate(x);
        double correction = y / d;
        // Stops when the step is negligible or would exactly undo the previous one, which would
        // swing between two points until the iterations run out.
        if (std::abs(correction) <= 1e-14 * std::abs(x) || previousStep == (x - correction) - x) return x;
        double next = x - correction;
        // x replaces the end whose value has the same sign, so the root stays enclosed.
        if (Sign(y) == Sign(yMax)) {
            max = x;
            yMax = y;
        } else if (Sign(y) == Sign(yMin)) {
            min = x;
            yMin = y;
        } else {
            return next;
        }
        if (next < min || next > max) {
            if (Sign(yMin) == Sign(yMax)) return x;
            const double dy = yMax - yMin;
            const double w = max - min;
            if (dy == 0) {
                correction = x - (min + w / 2);
            } else if (std::abs(dy / std::min(yMin, yMax)) > 50) {
                correction = x - (min + w * (std::abs(yMin) < std::abs(yMax) ? 0.25 : 0.75));
            } else {
                // Where the straight line between the ends meets the axis: values -1 and 3 give
                // min + w / 4.
                correction = x - (min - yMin / dy * w);
            }
            next = x - correction;
            if (std::abs(correction) <= 1e-14 * std::abs(x) || previousStep == next - x) return x;
        }
        previousStep = x - next;
        x = next;
    }
    return x;
}

} // namespace hvn::detail
