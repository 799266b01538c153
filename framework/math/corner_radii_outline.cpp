/*
 * Builds the rounded outline in three passes: the radii are clamped and fitted to the edges, each
 * corner adds an arc or a single point, and near-duplicate points are filtered out. The fitting
 * has to come first, because both the arc centres and the point counts depend on the final radii.
 */
#include "framework/math/corner_radii_outline.hpp"

#include <cmath>
#include <numbers>

#include "framework/math/corner_quality.hpp"
#include "framework/math/shape_draw.hpp"

namespace hvn::detail {
namespace {

constexpr double kMinDistanceSq = 0.001;

// Scales every radius down when the two on one edge overlap on an edge of this length.
void FitRadii(double (&radii)[4], double length, int first, int second) {
    const double sum = radii[first] + radii[second];
    if (length < sum) {
        const double ratio = length / sum;
        // All four shrink, not just this pair, which keeps their proportions; edges fitted earlier
        // still fit. Radii of 100 on an edge of 100 give ratio 0.5.
        for (double& r : radii) r *= ratio;
    }
}

} // namespace

Array<Vec2> CornerRadiiOutline(const RectF& rect, double tl, double tr, double br, double bl, double scale) {
    enum { TL, TR, BR, BL };
    double radii[4] = {tl, tr, br, bl};
    for (double& r : radii) {
        if (r < 0) r = 0;
    }
    FitRadii(radii, rect.w, TL, TR);
    FitRadii(radii, rect.h, TR, BR);
    FitRadii(radii, rect.w, BR, BL);
    FitRadii(radii, rect.h, TL, BL);

    const double x = rect.x;
    const double y = rect.y;
    const double w = rect.w;
    const double h = rect.h;
    const Vec2 centers[4] = {
        {x + radii[TL], y + radii[TL]},
        {x + w - radii[TR], y + radii[TR]},
        {x + w - radii[BR], y + h - radii[BR]},
        {x + radii[BL], y + h - radii[BL]},
    };
    // Each arc runs clockwise from the edge before its corner to the edge after it.
    constexpr double pi = std::numbers::pi;
    // Angle 0 points up, so the top-left arc starts at 1.5 pi, pointing left, and ends pointing
    // up.
    constexpr double startAngles[4] = {pi * 1.5, 0.0, pi * 0.5, pi};

    Array<Vec2> points;
    for (int corner = TL; corner <= BL; ++corner) {
        const double r = radii[corner];
        const Vec2& c = centers[corner];
        if (r == 0) {
            points.push_back(c);
            continue;
        }
        const int32 n = CornerQuality(scale * r);
        for (int32 i = 0; i < n; ++i) {
            // Dividing by n - 1 puts a point on both ends of the arc; n is at least 3, giving 0,
            // 45 and 90 degrees.
            const double theta = startAngles[corner] + i * (pi / 2) / (n - 1);
            points.emplace_back(c.x + r * std::sin(theta), c.y - r * std::cos(theta));
        }
    }

    Array<Vec2> kept;
    kept.reserve(points.size());
    for (const Vec2& p : points) {
        // Distance is measured to the last kept point, so a run of tiny steps still yields a point
        // once it adds up.
        if (kept.empty() || !(p.distanceFromSq(kept.back()) < kMinDistanceSq)) kept.push_back(p);
    }
    // The size test leaves at least three points after the removal.
    if (kept.size() >= 4 && kept.back().distanceFromSq(kept.front()) < kMinDistanceSq) kept.pop_back();
    return kept;
}

Array<Vec2> CornerRadiiOutline(const RectF& rect, double tl, double tr, double br, double bl) {
    return CornerRadiiOutline(rect, tl, tr, br, bl, MaxScalingOrOne());
}

} // namespace hvn::detail
