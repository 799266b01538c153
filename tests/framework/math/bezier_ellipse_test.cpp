// Curve and ellipse crossings, and the polynomial solver behind them.
#include <gtest/gtest.h>

#include <random>

#include "framework/math/intersect.hpp"
#include "framework/math/polynomial.hpp"

namespace hvn {
namespace bezier_ellipse_test {

using detail::Polynomial;

TEST(Polynomial, SolvesByDegree) {
    // x^2 - 3x + 2: the larger root first.
    EXPECT_EQ(Polynomial({1, -3, 2}).solve(), (Array<double>{2, 1}));
    // Leading coefficients of 1e-16 do not count: this is 2x - 4.
    EXPECT_EQ(Polynomial({1e-16, 1e-16, 2, -4}).solve(), (Array<double>{2}));
    EXPECT_TRUE(Polynomial({5}).solve().empty());
    EXPECT_TRUE(Polynomial({1, 0, 0, 0, 0, 1}).solve().empty());
    EXPECT_TRUE(Polynomial({1, 0, 1}).solve().empty());

    // (x - 1)(x - 2)(x + 3) and (x - 1)(x - 2)(x + 3)(x - 4).
    struct Case {
        Polynomial p;
        std::vector<double> roots;
    };
    const Case cases[] = {
        {Polynomial({1, 0, -7, 6}), {-3, 1, 2}},
        {Polynomial({1, -4, -7, 34, -24}), {-3, 1, 2, 4}},
        {Polynomial({1, 0, 0, -8}), {2}},
    };
    for (const Case& c : cases) {
        Array<double> roots = c.p.solve();
        std::sort(roots.begin(), roots.end());
        ASSERT_EQ(roots.size(), c.roots.size());
        for (std::size_t i = 0; i < roots.size(); ++i) EXPECT_NEAR(roots[i], c.roots[i], 1e-9);
    }
}

TEST(Polynomial, SolvesInAnInterval) {
    // Degree 7 with roots 0.1 ... 0.6 in [0, 1] and one outside. Bisection stops where |p| <= 1e-6,
    // so the polynomial is scaled up until that is close to its roots.
    Array<double> c{1e9};
    for (double r : {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 1.7}) {
        Array<double> next(c.size() + 1, 0.0);
        for (std::size_t i = 0; i < c.size(); ++i) {
            next[i + 1] += c[i];
            next[i] -= r * c[i];
        }
        c = next;
    }
    const Array<double> roots = Polynomial::FromAscending(c).solveInInterval(0, 1);
    ASSERT_EQ(roots.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(roots[i], 0.1 * (i + 1), 1e-6);
    EXPECT_FALSE(Polynomial({1, 0, 1}).bisect(-1, 1));
    EXPECT_EQ(*Polynomial({1, -1}).bisect(1, 2), 1);
}

TEST(BezierEllipse, CasesFromTheDefinition) {
    const auto line = IntersectAt(Bezier2({-20, 0}, {0, 0}, {20, 0}), Ellipse(0, 0, 10, 10));
    ASSERT_TRUE(line);
    ASSERT_EQ(line->size(), 2u);
    EXPECT_NEAR((*line)[0].x, 10, 1e-12);
    EXPECT_NEAR((*line)[1].x, -10, 1e-12);

    // Boxes apart or only touching: no value.
    EXPECT_FALSE(IntersectAt(Bezier2({20, 0}, {30, 5}, {40, 0}), Ellipse(0, 0, 10, 10)));
    EXPECT_FALSE(IntersectAt(Bezier2({10, -5}, {15, 0}, {10, 5}), Ellipse(0, 0, 10, 10)));

    // Wholly inside: a value with no points; the curve tests are true.
    const Bezier2 inside({0, 0}, {5, 5}, {10, 0});
    const auto none = IntersectAt(inside, Ellipse(0, 0, 100, 50));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_TRUE(Intersect(inside, Circle(0, 0, 100)));
    EXPECT_TRUE(Circle(0, 0, 100).intersects(Bezier3({0, 0}, {1, 1}, {2, 1}, {3, 0})));
    // A zero semi-axis contains nothing.
    EXPECT_FALSE(Intersect(inside, Ellipse(0, 0, 100, 0)));

    // A cubic crossing twice reports each crossing once, in t order.
    const auto cubic = IntersectAt(Bezier3({-20, 0}, {-5, 0}, {5, 0}, {20, 0}), Ellipse(0, 0, 10, 5));
    ASSERT_TRUE(cubic);
    ASSERT_EQ(cubic->size(), 2u);
    EXPECT_NEAR((*cubic)[0].x, -10, 1e-9);
    EXPECT_NEAR((*cubic)[1].x, 10, 1e-9);
}

// F(t) = ((X - ex) / a)^2 + ((Y - ey) / b)^2 - 1 sampled densely, each sign change bisected.
template <class Curve>
std::vector<Vec2> Crossings(const Curve& curve, const Ellipse& e) {
    auto f = [&](double t) {
        const Vec2 p = curve.getPos(t);
        const double dx = (p.x - e.x) / e.a;
        const double dy = (p.y - e.y) / e.b;
        return dx * dx + dy * dy - 1;
    };
    std::vector<Vec2> out;
    constexpr int Steps = 20000;
    for (int i = 0; i < Steps; ++i) {
        double lo = static_cast<double>(i) / Steps;
        double hi = static_cast<double>(i + 1) / Steps;
        if ((f(lo) < 0) == (f(hi) < 0)) continue;
        for (int k = 0; k < 60; ++k) {
            const double mid = (lo + hi) / 2;
            ((f(lo) < 0) == (f(mid) < 0) ? lo : hi) = mid;
        }
        out.push_back(curve.getPos(lo));
    }
    return out;
}

template <class Curve>
void ExpectCrossings(const Curve& curve, const Ellipse& e, std::mt19937& rng) {
    (void)rng;
    const std::vector<Vec2> expected = Crossings(curve, e);
    const auto actual = IntersectAt(curve, e);
    if (expected.empty()) {
        if (actual) {
            EXPECT_TRUE(actual->empty());
        }
        return;
    }
    ASSERT_TRUE(actual);
    ASSERT_EQ(actual->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR((*actual)[i].x, expected[i].x, 1e-6 * e.a);
        EXPECT_NEAR((*actual)[i].y, expected[i].y, 1e-6 * e.b);
    }
}

TEST(BezierEllipse, RandomCurvesMatchSampledCrossings) {
    std::mt19937 rng(35);
    std::uniform_real_distribution<double> coord(-100, 100);
    std::uniform_real_distribution<double> axis(5, 80);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        const Ellipse e(coord(rng) * 0.3, coord(rng) * 0.3, axis(rng), axis(rng));
        ExpectCrossings(Bezier2({coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)}), e, rng);
        ExpectCrossings(
            Bezier3({coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)}),
            e, rng);
    }
}

} // namespace bezier_ellipse_test
} // namespace hvn
