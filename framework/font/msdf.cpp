// Distances to edges, edge colouring and the field itself.
#include "framework/font/msdf.hpp"

#include <algorithm>
#include <cmath>

namespace hvn::msdf {

namespace {

// Full-precision constant for the three-root branch of SolveCubic, which spaces its angles by a
// third of a turn.
constexpr double kPi = 3.14159265358979323846;

// A zero vector comes back as zero instead of NaN. IsCorner then sees a dot product of 0 and
// reports a corner, so a degenerate edge counts as a break in direction.
Vec2 Normalized(Vec2 v) noexcept {
    const double length = v.length();
    return length == 0.0 ? Vec2(0, 0) : v / length;
}

// Zero counts as positive. signedDistance multiplies by this, so a result of 0 for a point exactly
// in line with the tangent would wipe out its real distance.
double Sign(double v) noexcept { return v < 0.0 ? -1.0 : 1.0; }

Vec2 Lerp(Vec2 a, Vec2 b, double t) noexcept { return a + (b - a) * t; }

// Real roots of a x^3 + b x^2 + c x + d in [0, 1] are not filtered here; returns their count.
int32 SolveQuadratic(double a, double b, double c, double roots[2]) noexcept {
    // With a vanishing leading coefficient the division by 2a would blow up, so the equation is
    // solved as linear. If b vanishes too, no root is reported, even when c is 0.
    if (std::fabs(a) < 1e-14) {
        if (std::fabs(b) < 1e-14) return 0;
        roots[0] = -c / b;
        return 1;
    }
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) return 0;
    // A double root is reported once, so the count is the number of entries filled in.
    if (discriminant == 0) {
        roots[0] = -b / (2 * a);
        return 1;
    }
    const double s = std::sqrt(discriminant);
    roots[0] = (-b + s) / (2 * a);
    roots[1] = (-b - s) / (2 * a);
    return 2;
}

int32 SolveCubic(double a, double b, double c, double d, double roots[3]) noexcept {
    // A tiny leading coefficient makes the normalised form unstable: treat it as quadratic.
    if (std::fabs(a) < 1e-14 * (std::fabs(b) + std::fabs(c) + std::fabs(d)) || a == 0.0) {
        // The remaining coefficients move up one place; at most two entries of roots are then
        // written.
        return SolveQuadratic(b, c, d, roots);
    }
    // x^3 + B x^2 + C x + D, depressed by x = y - B / 3 (Cardano, trigonometric for three roots).
    const double B = b / a, C = c / a, D = d / a;
    const double q = (B * B - 3 * C) / 9;
    const double r = (B * (2 * B * B - 9 * C) + 27 * D) / 54;
    const double q3 = q * q * q;
    const double shift = B / 3;
    // Three distinct real roots. For x^3 - x: q = 1/3, r = 0, theta = pi / 2 and m = -1.155, which
    // gives -1, 1 and 0 in that order. The roots are not sorted.
    if (r * r < q3) {
        // Rounding can push the ratio slightly past 1 in magnitude, where acos would return NaN.
        const double theta = std::acos(std::clamp(r / std::sqrt(q3), -1.0, 1.0));
        const double m = -2 * std::sqrt(q);
        roots[0] = m * std::cos(theta / 3) - shift;
        roots[1] = m * std::cos((theta + 2 * kPi) / 3) - shift;
        roots[2] = m * std::cos((theta - 2 * kPi) / 3) - shift;
        return 3;
    }
    // The cube root is taken of a sum of two non-negative terms and given the sign opposite to r
    // afterwards, which avoids the cancellation that subtracting them would bring.
    double u = -std::cbrt(std::fabs(r) + std::sqrt(r * r - q3));
    if (r < 0) u = -u;
    // u is 0 only when q and r are both 0, a triple root; the test avoids 0 / 0.
    const double v = u == 0 ? 0 : q / u;
    roots[0] = (u + v) - shift;
    // Equal u and v mean that the other two roots coincide. For x^3 - 3x + 2: q = 1 and r = 1, so
    // u = v = -1 and the roots are -2 and the double root 1.
    if (std::fabs(u - v) < 1e-12 * std::max(1.0, std::fabs(u))) {
        roots[1] = -0.5 * (u + v) - shift;
        return 2;
    }
    return 1;
}

// Both vectors must be unit length or zero, because the cross product is compared as the sine of
// the turn. The dot test catches turns of 90 degrees and more, where the sine falls again and a
// hairpin would look smooth.
bool IsCorner(Vec2 a, Vec2 b, double crossThreshold) noexcept {
    return a.dot(b) <= 0 || std::fabs(a.cross(b)) > crossThreshold;
}

// The three two-channel colours in turn; seed picks the first.
EdgeColor NextColor(EdgeColor color, EdgeColor banned) noexcept {
    constexpr EdgeColor cycle[3] = {Cyan, Magenta, Yellow};
    // A colour outside the cycle, such as White, leaves at at 3, and the search below then starts
    // from Magenta.
    int32 at = 0;
    while (at < 3 && cycle[at] != color) ++at;
    // The first entry after color that is neither color nor banned wins: from Cyan with Magenta
    // banned, the result is Yellow. Banning Black or White excludes nothing, since neither is in
    // the cycle.
    for (int32 step = 1; step <= 3; ++step) {
        const EdgeColor next = cycle[(at + step) % 3];
        if (next != color && next != banned) return next;
    }
    return cycle[(at + 1) % 3];
}

} // namespace

// Magnitudes are compared, so inside and outside distances compete equally and the default of
// -1e240 loses to an ordinary measured distance.
bool SignedDistance::operator<(const SignedDistance& other) const noexcept {
    const double a = std::fabs(distance), b = std::fabs(other.distance);
    return a < b || (a == b && dot < other.dot);
}

// Repeated interpolation between control points (de Casteljau), which needs no expanded
// polynomial.
Vec2 EdgeSegment::point(double t) const noexcept {
    switch (degree) {
    case 2: return Lerp(Lerp(p[0], p[1], t), Lerp(p[1], p[2], t), t);
    case 3: {
        const Vec2 mid = Lerp(p[1], p[2], t);
        return Lerp(Lerp(Lerp(p[0], p[1], t), mid, t), Lerp(mid, Lerp(p[2], p[3], t), t), t);
    }
    default: return Lerp(p[0], p[1], t);
    }
}

// This is the derivative divided by the degree, so only its direction is meaningful; the callers
// here normalise it.
Vec2 EdgeSegment::direction(double t) const noexcept {
    Vec2 d;
    switch (degree) {
    case 2:
        d = Lerp(p[1] - p[0], p[2] - p[1], t);
        // A control point on an end point makes the derivative vanish there, and the curve then
        // leaves along its chord.
        if (d.lengthSq() == 0) d = p[2] - p[0];
        break;
    case 3: {
        d = Lerp(Lerp(p[1] - p[0], p[2] - p[1], t), Lerp(p[2] - p[1], p[3] - p[2], t), t);
        if (d.lengthSq() == 0) {
            // A control point on an end point: the tangent there follows the other control point.
            if (t <= 0.5) d = p[2] - p[0];
            else d = p[3] - p[1];
            // Here even the other control point coincides with the end, which leaves the chord as
            // the last choice.
            if (d.lengthSq() == 0) d = p[3] - p[0];
        }
        break;
    }
    default: d = p[1] - p[0]; break;
    }
    return d;
}

// Collects the parameters where the nearest point may lie, then measures them all and keeps the
// closest. Both ends are candidates from the start, so there is a result even when a solver finds
// nothing.
SignedDistance EdgeSegment::signedDistance(Vec2 origin, double& param) const noexcept {
    // The cubic case needs the most room: two ends and up to nine Newton results, 11 in all.
    // Raising kStarts means enlarging this array.
    double candidates[12];
    int32 count = 0;
    candidates[count++] = 0.0;
    candidates[count++] = 1.0;
    if (degree == 1) {
        const Vec2 ab = p[1] - p[0];
        const double lengthSq = ab.lengthSq();
        // Projection onto the line, clamped to the segment. A zero-length edge would divide by
        // zero and is left with its end points.
        if (lengthSq > 0) candidates[count++] = std::clamp((origin - p[0]).dot(ab) / lengthSq, 0.0, 1.0);
    } else if (degree == 2) {
        // (B(t) - origin) . B'(t) = 0 is a cubic in t.
        const Vec2 qa = p[0] - origin, ab = p[1] - p[0], br = p[2] - p[1] - ab;
        double roots[3];
        const int32 n = SolveCubic(br.dot(br), 3 * ab.dot(br), 2 * ab.dot(ab) + qa.dot(br), qa.dot(ab), roots);
        for (int32 i = 0; i < n; ++i)
            if (roots[i] > 0 && roots[i] < 1) candidates[count++] = roots[i];
    } else {
        // Newton's method on (B(t) - origin) . B'(t) from evenly spread starts.
        constexpr int32 kStarts = 8, kSteps = 8;
        // Control vectors of the derivative curve, from which the first and second derivatives are
        // interpolated at each step.
        const Vec2 d1[3] = {(p[1] - p[0]) * 3, (p[2] - p[1]) * 3, (p[3] - p[2]) * 3};
        // The loop includes kStarts itself, so nine starts run from 0 to 1 in steps of 0.125.
        // Several are needed because one start may settle on a point that is not the nearest.
        for (int32 s = 0; s <= kStarts; ++s) {
            double t = double(s) / kStarts;
            for (int32 step = 0; step < kSteps; ++step) {
                const Vec2 q = point(t) - origin;
                const Vec2 first = Lerp(Lerp(d1[0], d1[1], t), Lerp(d1[1], d1[2], t), t);
                const Vec2 second = Lerp(d1[1] - d1[0], d1[2] - d1[1], t) * 2;
                const double derivative = first.dot(first) + q.dot(second);
                // A zero slope gives no Newton step; the current t is still measured below if it
                // lies inside the range.
                if (derivative == 0) break;
                t -= q.dot(first) / derivative;
                // Steps outside the edge are given up, as both ends are already candidates. A t
                // that has not fully converged is still a real point of the edge, so it can cost
                // precision but not invent a distance.
                if (t <= 0 || t >= 1) break;
            }
            if (t > 0 && t < 1) candidates[count++] = t;
        }
    }
    double bestT = 0, bestSq = 1e300;
    for (int32 i = 0; i < count; ++i) {
        const double sq = (point(candidates[i]) - origin).lengthSq();
        // On a tie the earlier candidate stays, so an end point is preferred to an inner parameter
        // at the same distance.
        if (sq < bestSq) {
            bestSq = sq;
            bestT = candidates[i];
        }
    }
    param = bestT;
    const Vec2 toOrigin = origin - point(bestT);
    const Vec2 dir = Normalized(direction(bestT));
    SignedDistance result;
    // Right of the direction is inside for clockwise (y up) outer contours.
    result.distance = -Sign(dir.cross(toOrigin)) * std::sqrt(bestSq);
    // Near 0 when the nearest point is met at a right angle, and 1 when the point lies straight
    // beyond an end.
    result.dot = std::fabs(dir.dot(Normalized(toOrigin)));
    return result;
}

// Expects the distance and param that signedDistance gave for the same origin. Extending the end
// tangents keeps a channel's outline straight past a corner, where true distances would round it.
void EdgeSegment::toPseudoDistance(SignedDistance& distance, Vec2 origin, double param) const noexcept {
    // The ends enter the candidates as exactly 0.0 and 1.0, so these tests recognise them
    // reliably.
    const bool atStart = param <= 0.0, atEnd = param >= 1.0;
    if (!atStart && !atEnd) return;
    const Vec2 dir = Normalized(direction(atStart ? 0.0 : 1.0));
    const Vec2 fromEnd = origin - (atStart ? start() : end());
    const double along = fromEnd.dot(dir);
    // Only points before the start or past the end, measured along the tangent, are changed.
    if (atStart ? along >= 0 : along <= 0) return;
    // For the edge (0, 0) to (0, 10) and the point (3, 14), the true distance is 5. fromEnd is (3,
    // 4), 4 along the tangent, and the pseudo-distance is 3.
    const double pseudo = -dir.cross(fromEnd);
    if (std::fabs(pseudo) <= std::fabs(distance.distance)) {
        distance.distance = pseudo;
        distance.dot = 0;
    }
}

void EdgeSegment::split(double t, EdgeSegment& first, EdgeSegment& second) const noexcept {
    // The copies carry the degree and colour over, so only control points are rewritten below.
    // Both parts receive the same joint point m and meet without a gap.
    first = *this;
    second = *this;
    if (degree == 1) {
        const Vec2 m = point(t);
        first.p[1] = m;
        second.p[0] = m;
    } else if (degree == 2) {
        const Vec2 a = Lerp(p[0], p[1], t), b = Lerp(p[1], p[2], t), m = Lerp(a, b, t);
        first.p[1] = a;
        first.p[2] = m;
        second.p[0] = m;
        second.p[1] = b;
    } else {
        const Vec2 a = Lerp(p[0], p[1], t), b = Lerp(p[1], p[2], t), c = Lerp(p[2], p[3], t);
        const Vec2 ab = Lerp(a, b, t), bc = Lerp(b, c, t), m = Lerp(ab, bc, t);
        first.p[1] = a;
        first.p[2] = ab;
        first.p[3] = m;
        second.p[0] = m;
        second.p[1] = bc;
        second.p[2] = c;
    }
}

// Only the degree + 1 points in use are turned round; reversing all four would move unused slots
// into the curve.
void EdgeSegment::reverse() noexcept { std::reverse(p, p + degree + 1); }

namespace {

// The edge cut into thirds of its parameter range.
void SplitInThirds(const EdgeSegment& edge, EdgeSegment parts[3]) {
    EdgeSegment rest;
    edge.split(1.0 / 3.0, parts[0], rest);
    // rest covers 1/3 to 1 of the original range, so its middle is the original 2/3.
    rest.split(0.5, parts[1], parts[2]);
}

} // namespace

void Shape::normalize() {
    std::erase_if(contours, [](const Contour& c) { return c.edges.empty(); });
    for (Contour& contour : contours) {
        if (contour.edges.size() != 1) continue;
        EdgeSegment parts[3];
        // The parts are built in a local array because assign overwrites the edge they are cut
        // from.
        SplitInThirds(contour.edges[0], parts);
        contour.edges.assign(parts, parts + 3);
    }
}

namespace {

// The parameters in (0, 1) where one coordinate of the edge turns (its derivative is zero).
int32 Extrema(const EdgeSegment& e, int32 axis, double t[2]) noexcept {
    const auto c = [&](int32 i) { return axis == 0 ? e.p[i].x : e.p[i].y; };
    double roots[2];
    int32 n = 0;
    if (e.degree == 2) {
        // For coordinates 0, 10, 0, d is -20 and the root is 0.5. The curve turns at 5 there, well
        // short of its control point at 10.
        const double d = c(0) - 2 * c(1) + c(2);
        if (d != 0) roots[n++] = (c(0) - c(1)) / d;
    } else if (e.degree == 3) {
        // The derivative over 3: a t^2 + b t + k.
        const double a = -c(0) + 3 * c(1) - 3 * c(2) + c(3);
        const double b = 2 * (c(0) - 2 * c(1) + c(2));
        const double k = c(1) - c(0);
        // The derivative is linear here, or constant when b is 0 too, which has no turning point.
        if (std::abs(a) < 1e-14) {
            if (b != 0) roots[n++] = -k / b;
        } else {
            const double disc = b * b - 4 * a * k;
            if (disc >= 0) {
                const double r = std::sqrt(disc);
                roots[n++] = (-b + r) / (2 * a);
                roots[n++] = (-b - r) / (2 * a);
            }
        }
    }
    int32 count = 0;
    // Ends are left out because bounds takes them separately.
    for (int32 i = 0; i < n; ++i)
        if (roots[i] > 0 && roots[i] < 1) t[count++] = roots[i];
    return count;
}

} // namespace

// Without edges the four outputs are left unset, so they may be read only after a true result.
bool Shape::bounds(double& left, double& bottom, double& right, double& top) const noexcept {
    bool any = false;
    const auto take = [&](Vec2 p) {
        if (!any) {
            left = right = p.x;
            bottom = top = p.y;
            any = true;
            return;
        }
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    };
    for (const Contour& contour : contours)
        for (const EdgeSegment& edge : contour.edges) {
            take(edge.start());
            take(edge.end());
            for (int32 axis = 0; axis < 2; ++axis) {
                double t[2];
                const int32 n = Extrema(edge, axis, t);
                for (int32 i = 0; i < n; ++i) take(edge.point(t[i]));
            }
        }
    return any;
}

void Shape::reverseContours() {
    for (Contour& contour : contours) {
        // Edge order and edge direction must both be reversed: either alone would leave edges that
        // no longer join end to start. Together they move the inside to the other side of the
        // edges.
        std::reverse(contour.edges.begin(), contour.edges.end());
        for (EdgeSegment& edge : contour.edges) edge.reverse();
    }
}

// Finds the corners of each contour and colours by their number: none, one, or several. It may
// replace the edges of a short contour, so pointers to edges do not survive the call.
void EdgeColoringSimple(Shape& shape, double angleThreshold, uint64 seed) {
    const double crossThreshold = std::sin(angleThreshold);
    constexpr EdgeColor firsts[3] = {Cyan, Magenta, Yellow};
    EdgeColor color = firsts[seed % 3];
    for (Contour& contour : shape.contours) {
        Array<EdgeSegment>& edges = contour.edges;
        if (edges.empty()) continue;
        Array<size_t> corners;
        // The contour is closed, so the joint before edge 0 is tested against the end of the last
        // edge.
        Vec2 previous = Normalized(edges.back().direction(1));
        for (size_t i = 0; i < edges.size(); ++i) {
            const Vec2 current = Normalized(edges[i].direction(0));
            // A corner index names the edge that starts at the corner.
            if (IsCorner(previous, current, crossThreshold)) corners.push_back(i);
            previous = Normalized(edges[i].direction(1));
        }
        if (corners.empty()) {
            // With nothing sharp to preserve, all three channels carry the same edges and so the
            // same distance.
            for (EdgeSegment& edge : edges) edge.color = White;
        } else if (corners.size() == 1) {
            // A teardrop: three colours along the contour from the corner on, so that the two
            // edges meeting at the corner share one channel only.
            const EdgeColor colors[3] = {color == Yellow ? Magenta : color, White, NextColor(color, White)};
            // One or two edges cannot hold three colours, so each is cut into thirds, giving three
            // or six parts stored from the corner on.
            if (edges.size() < 3) {
                Array<EdgeSegment> parts;
                for (size_t i = 0; i < edges.size(); ++i) {
                    EdgeSegment thirds[3];
                    SplitInThirds(edges[(corners[0] + i) % edges.size()], thirds);
                    parts.insert(parts.end(), thirds, thirds + 3);
                }
                for (size_t i = 0; i < parts.size(); ++i) parts[i].color = colors[i * 3 / parts.size()];
                edges = std::move(parts);
            } else {
                const size_t m = edges.size();
                // Integer division spreads the colours in order: four edges get entries 0, 0, 1
                // and 2.
                for (size_t i = 0; i < m; ++i) edges[(corners[0] + i) % m].color = colors[i * 3 / m];
            }
        } else {
            // One colour per run between corners; the last run also differs from the first.
            const size_t m = edges.size();
            const EdgeColor initial = color;
            size_t run = 0;
            for (size_t i = 0; i < m; ++i) {
                const size_t index = (corners[0] + i) % m;
                if (run + 1 < corners.size() && corners[run + 1] == index) {
                    ++run;
                    // The last run meets the first at corners[0], so it must avoid that colour
                    // too. With four corners starting at Cyan, the runs are Cyan, Magenta, Yellow,
                    // and then Magenta because Cyan is banned.
                    color = NextColor(color, run + 1 == corners.size() ? initial : Black);
                }
                edges[index].color = color;
            }
            // The next contour starts from another colour than this one ended with.
            color = NextColor(color, Black);
        }
    }
}

// For 0.2, 0.9 and 0.6 the inner results are 0.2 and min(0.9, 0.6) = 0.6, and the larger is the
// median.
float Median(float a, float b, float c) noexcept { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

namespace {

// Two neighbours clash when two of their channels jump by more than the threshold: a true
// distance cannot change that fast, so the channels disagree about which side of an edge the
// pixels are on. Of the pair only the pixel farther from the edge (in the calmest channel) is
// marked, and a neighbour already flattened to one value is left alone.
bool Clashes(const float* a, const float* b, double threshold) noexcept {
    int32 order[3] = {0, 1, 2};
    // Channels are sorted by falling difference, so order[1] holds the second largest jump. If
    // that reaches the threshold, so does the largest, and one comparison settles both.
    std::sort(order, order + 3, [&](int32 i, int32 j) { return std::fabs(b[i] - a[i]) > std::fabs(b[j] - a[j]); });
    if (std::fabs(b[order[1]] - a[order[1]]) < threshold) return false;
    if (b[0] == b[1] && b[1] == b[2]) return false;
    // Equality counts, so two pixels equally far from the edge are not both passed over.
    return std::fabs(a[order[2]] - 0.5f) >= std::fabs(b[order[2]] - 0.5f);
}

void CorrectClashes(Bitmap3& output, Vec2 threshold) {
    // Marks are gathered before any pixel changes; flattening during the scan would make later
    // comparisons depend on scan order.
    Array<uint8> marked(size_t(output.width) * size_t(output.height), 0);
    for (int32 y = 0; y < output.height; ++y)
        for (int32 x = 0; x < output.width; ++x) {
            const float* here = output(x, y);
            const bool clash = (x > 0 && Clashes(here, output(x - 1, y), threshold.x)) ||
                               (x + 1 < output.width && Clashes(here, output(x + 1, y), threshold.x)) ||
                               (y > 0 && Clashes(here, output(x, y - 1), threshold.y)) ||
                               (y + 1 < output.height && Clashes(here, output(x, y + 1), threshold.y));
            if (clash) marked[size_t(y) * size_t(output.width) + size_t(x)] = 1;
        }
    for (int32 y = 0; y < output.height; ++y)
        for (int32 x = 0; x < output.width; ++x) {
            if (!marked[size_t(y) * size_t(output.width) + size_t(x)]) continue;
            float* p = output(x, y);
            p[0] = p[1] = p[2] = Median(p[0], p[1], p[2]);
        }
}

} // namespace

// Measures every edge for every pixel, so the cost grows with pixels times edges. range and both
// scale components must not be zero, as they are divisors.
void GenerateMSDF(Bitmap3& output, const Shape& shape, double range, Vec2 scale, Vec2 translate, double edgeThreshold) {
    struct Nearest {
        SignedDistance distance;
        const EdgeSegment* edge = nullptr;
        double param = 0;
    };
    for (int32 y = 0; y < output.height; ++y)
        for (int32 x = 0; x < output.width; ++x) {
            // Pixel centres are sampled: with scale 4 and translate 1.5, column 0 lies at 0.125 -
            // 1.5 = -1.375.
            const Vec2 origin(((x + 0.5) / scale.x) - translate.x, ((y + 0.5) / scale.y) - translate.y);
            Nearest nearest[3];
            for (const Contour& contour : shape.contours)
                for (const EdgeSegment& edge : contour.edges) {
                    double param = 0;
                    const SignedDistance d = edge.signedDistance(origin, param);
                    for (int32 c = 0; c < 3; ++c) {
                        // An edge competes in each channel whose bit it carries, so a Yellow edge
                        // enters channels 0 and 1 only.
                        if ((edge.color & (1 << c)) && d < nearest[c].distance) nearest[c] = {d, &edge, param};
                    }
                }
            float* pixel = output(x, y);
            for (int32 c = 0; c < 3; ++c) {
                // The nearest edge is chosen by true distance first and only the winner is
                // converted. Comparing pseudo-distances would let the extended tangent of a far
                // edge win.
                if (nearest[c].edge) nearest[c].edge->toPseudoDistance(nearest[c].distance, origin, nearest[c].param);
                // With range 2, a point on the edge gives 0.5, one unit inside gives 1 and one
                // unit outside gives 0.
                pixel[c] = static_cast<float>(nearest[c].distance.distance / range + 0.5);
            }
        }
    // Neighbouring pixels lie 1 / scale units apart, so a true distance changes by at most 1 /
    // (scale * range) in value. With scale 4 and range 2 that is 0.125 per pixel, times
    // edgeThreshold.
    if (edgeThreshold > 0) CorrectClashes(output, Vec2(edgeThreshold / (scale.x * range), edgeThreshold / (scale.y * range)));
}

} // namespace hvn::msdf
