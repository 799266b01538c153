#pragma once
// Internal: the small real-polynomial solver behind the curve and ellipse intersections. The
// coefficients are held lowest degree first; degrees above 4 are solved only within an interval.
#include <initializer_list>
#include <utility>

#include "framework/core/base/array.hpp"
#include "framework/core/base/optional.hpp"
#include "framework/core/base/types.hpp"

namespace hvn::detail {

class Polynomial {
public:
    Polynomial() = default;
    // Coefficients listed highest degree first.
    Polynomial(std::initializer_list<double> highestFirst);
    // Coefficients lowest degree first: entry i multiplies x^i.
    static Polynomial FromAscending(Array<double> coefficients);

    const Array<double>& coefficients() const noexcept { return m_coefs; }
    // The array length minus one.
    int32 degree() const noexcept { return static_cast<int32>(m_coefs.size()) - 1; }

    double evaluate(double x) const noexcept;
    // Not simplified: a polynomial of n coefficients gives n - 1 (at least 1).
    Polynomial derivative() const;

    // The real roots of degree 1 to 4, after the leading coefficients of magnitude 1e-15 or less
    // have been dropped; none for any other degree. Not sorted.
    Array<double> solve() const;
    Array<double> solveCubic() const;
    Array<double> solveQuartic() const;
    // The roots in [min, max] found by bisection between the derivative's roots, ascending.
    Array<double> solveInInterval(double min, double max) const;
    Optional<double> bisect(double min, double max) const;

    // (negative bound, positive bound) of the roots, and of their reciprocals.
    std::pair<double, double> upperRootBounds() const;
    std::pair<double, double> lowerRootBounds() const;
    // (minX, maxX): the upper bounds, narrowed by the lower ones when all roots have one sign.
    std::pair<double, double> rootBounds() const;
    // The magnitude below which a value counts as 0 near roots up to maxAbsRoot in size.
    double zeroTolerance(Optional<double> maxAbsRoot = none) const;

private:
    Array<double> m_coefs;
};

// Newton's iteration from x within [min, max], falling back to bracketing steps when it leaves
// the bracket. A derivative that vanishes twice in a row gives 0.0.
double refineRoot(double x, const Polynomial& f, const Polynomial& df, int32 maxIterations, double min, double max);

} // namespace hvn::detail
