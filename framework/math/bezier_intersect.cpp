/*
 * Finds where a Bezier curve crosses an ellipse's outline by putting the curve's polynomial in t
 * into the ellipse equation and solving for t in [0, 1]. The result has three forms: none for no
 * contact, a list of crossing points, or an empty list when no crossing is found but an end of the
 * curve intersects the ellipse. Circles are converted to ellipses and take the same path.
 */
#include <algorithm>
#include <array>

#include "framework/math/intersect.hpp"
#include "framework/math/polynomial.hpp"

namespace hvn {
namespace {

using detail::Polynomial;

// Coefficients, lowest degree first, of one coordinate of the curve written as a polynomial in t.
template <std::size_t N>
using Coefficients = std::array<Vec2, N>;

// Control x values 0, 1, 0 give coefficients 0, 2, -2, so at t = 0.5 x is 0 + 1 - 0.5 = 0.5.
Coefficients<3> PowerBasis(const Bezier2& b) noexcept { return {b.p0, (b.p1 - b.p0) * 2.0, b.p0 - b.p1 * 2.0 + b.p2}; }

Coefficients<4> PowerBasis(const Bezier3& b) noexcept {
    return {b.p0, (b.p1 - b.p0) * 3.0, b.p0 * 3.0 - b.p1 * 6.0 + b.p2 * 3.0, -b.p0 + b.p1 * 3.0 - b.p2 * 3.0 + b.p3};
}

// b^2 (X(t) - ex)^2 + a^2 (Y(t) - ey)^2 - a^2 b^2.
template <std::size_t N>
Polynomial EllipsePolynomial(const Coefficients<N>& c, const Ellipse& e) {
    Array<double> x(N), y(N);
    for (std::size_t i = 0; i < N; ++i) {
        x[i] = c[i].x;
        y[i] = c[i].y;
    }
    // Moving the ellipse's centre to the origin changes only the constant terms.
    x[0] -= e.x;
    y[0] -= e.y;
    const double aa = e.a * e.a;
    const double bb = e.b * e.b;
    // Squaring doubles the degree N - 1, which leaves 5 coefficients for a quadratic curve and 7
    // for a cubic.
    Array<double> out(2 * N - 1, 0.0);
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < N; ++j) out[i + j] += bb * x[i] * x[j] + aa * y[i] * y[j];
    }
    out[0] -= aa * bb;
    return Polynomial::FromAscending(std::move(out));
}

template <std::size_t N>
Vec2 At(const Coefficients<N>& c, double t) noexcept {
    Vec2 p = c[N - 1];
    // Horner's scheme from the highest degree down; the test runs before the decrement, so the
    // unsigned i stops after 0 without wrapping inside the body.
    for (std::size_t i = N - 1; i-- > 0;) p = p * t + c[i];
    return p;
}

template <class Curve, std::size_t N>
Optional<Array<Vec2>> CurveEllipse(const Curve& curve, const std::array<Vec2, N + 1>& controls, const Ellipse& e,
                                   bool isCubic) {
    double minX = controls[0].x, maxX = minX, minY = controls[0].y, maxY = minY;
    for (const Vec2& p : controls) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The curve stays within the box of its control points, so separate boxes rule out contact
    // before any solving. Boxes that merely touch count as separate.
    if (!(minX < e.x + e.a && e.x - e.a < maxX && minY < e.y + e.b && e.y - e.b < maxY)) return none;

    const Coefficients<N + 1> c = PowerBasis(curve);
    const Polynomial polynomial = EllipsePolynomial(c, e);
    Array<double> roots;
    if (!isCubic) {
        for (double t : polynomial.solve()) {
            if (0 <= t && t <= 1) roots.push_back(t);
        }
    } else {
        Array<double> found = polynomial.solveInInterval(0, 1);
        std::sort(found.begin(), found.end());
        for (double t : found) {
            // Each root is compared only with the last one kept, which is why they are sorted
            // first.
            if (roots.empty() || !(t - roots.back() < 1e-15)) roots.push_back(t);
        }
    }
    Array<Vec2> points;
    for (double t : roots) points.push_back(At(c, t));
    if (!points.empty()) return points;
    if (Intersect(controls.front(), e) || Intersect(controls.back(), e)) return Array<Vec2>{};
    return none;
}

} // namespace

Optional<Array<Vec2>> IntersectAt(const Bezier2& a, const Ellipse& b) {
    return CurveEllipse<Bezier2, 2>(a, {a.p0, a.p1, a.p2}, b, false);
}

Optional<Array<Vec2>> IntersectAt(const Bezier3& a, const Ellipse& b) {
    return CurveEllipse<Bezier3, 3>(a, {a.p0, a.p1, a.p2, a.p3}, b, true);
}

// An empty list still has a value, so a curve lying wholly inside the ellipse counts as
// intersecting.
bool Intersect(const Bezier2& a, const Ellipse& b) { return IntersectAt(a, b).has_value(); }
bool Intersect(const Bezier3& a, const Ellipse& b) { return IntersectAt(a, b).has_value(); }
bool Intersect(const Bezier2& a, const Circle& b) { return Intersect(a, Ellipse(b)); }
bool Intersect(const Bezier3& a, const Circle& b) { return Intersect(a, Ellipse(b)); }

} // namespace hvn
