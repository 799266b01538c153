/*
 * Stores a path of points and computes positions, lengths and speeds along it as straight lines,
 * Bezier curves or splines, chosen by COMPMODE. A segment runs from one point to the next, and a
 * place on it is the segment's index with t from 0 to 1. Callers move that place by frames with
 * FrameT or by distance with AdvanceBySpeed, then turn it into a position with Evaluate.
 * AdvanceBySpeed trusts the LENGTH kept in each point, so UpdateLengths must run after points,
 * COMPMODE or TENSION change.
 */
#include "QD/qd_path.hpp"

#include <algorithm>
#include <cmath>

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_record_count.hpp"

namespace {

constexpr std::int32_t kChords = 10; // a curved segment's length is the sum of 10 chords

// Control points are offsets from their own end: the curve leaves along from's CTRLF and arrives
// from the side of to's CTRLB. With x from 0 to 100 and offsets 30 and -30, the inner controls are
// 30 and 70, and t = 0.5 gives 50.
QD_PATH_POS Bezier(const QD_PATH_POINT& from, const QD_PATH_POINT& to, double t) noexcept {
    if (t == 0.0) {
        return {from.POSX, from.POSY};
    }
    if (t == 1.0) {
        return {to.POSX, to.POSY};
    }
    const double s = 1.0 - t;
    const double w0 = s * s * s, w1 = 3.0 * t * s * s, w2 = 3.0 * t * t * s, w3 = t * t * t;
    const double q1x = double{from.POSX} + from.CTRLFX, q1y = double{from.POSY} + from.CTRLFY;
    const double q2x = double{to.POSX} + to.CTRLBX, q2y = double{to.POSY} + to.CTRLBY;
    return {w0 * from.POSX + w1 * q1x + w2 * q2x + w3 * to.POSX, w0 * from.POSY + w1 * q1y + w2 * q2y + w3 * to.POSY};
}

QD_PATH_POS Spline(const QD_PATH_POINT& p0, const QD_PATH_POINT& p1, const QD_PATH_POINT& p2, const QD_PATH_POINT& p3,
                   double t, double tension) noexcept {
    return {HermiteValue(p0.POSX, p1.POSX, p2.POSX, p3.POSX, t, tension),
            HermiteValue(p0.POSY, p1.POSY, p2.POSY, p3.POSY, t, tension)};
}

double Distance(QD_PATH_POS a, QD_PATH_POS b) noexcept { return std::hypot(b.x - a.x, b.y - a.y); }

} // namespace

// Runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the tangents. For 0, 10, 20, 40 with
// tension 0.5 the tangents are 10 and 15, and t = 0.5 gives 15 + 1.25 - 1.875 = 14.375.
double HermiteValue(double p0, double p1, double p2, double p3, double t, double tension) noexcept {
    const double m1 = tension * (p2 - p0);
    const double m2 = tension * (p3 - p1);
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p1 + (3 * t2 - 2 * t3) * p2 + (t3 - 2 * t2 + t) * m1 + (t3 - t2) * m2;
}

QD_PATH_POINT QD_PATH_POINT::Zero() noexcept {
    QD_PATH_POINT point;
    point.SCLX = 0.0f;
    point.LENGTH = 0.0f;
    point.NEXTFRAME = 0;
    point.CTRLLINK = false;
    point.VECUSE = 0;
    point.SCLUSE = 0;
    return point;
}

void QD_PATH_POINT::Load(const QD_NODE& node) {
    POSX = QD_ReadFloat(node, "POSX", 0.0f);
    POSY = QD_ReadFloat(node, "POSY", 0.0f);
    SCLX = QD_ReadFloat(node, "SCLX", 0.0f);
    LENGTH = QD_ReadFloat(node, "LENGTH", 0.0f);
    ANG = QD_ReadInt(node, "ANG", 0);
    CTRLBX = QD_ReadFloat(node, "CTRLBX", 0.0f);
    CTRLBY = QD_ReadFloat(node, "CTRLBY", 0.0f);
    CTRLFX = QD_ReadFloat(node, "CTRLFX", 0.0f);
    CTRLFY = QD_ReadFloat(node, "CTRLFY", 0.0f);
    NEXTFRAME = QD_ReadInt(node, "NEXTFRAME", 0);
    STOPFRAME = QD_ReadInt(node, "STOPFRAME", 0);
    CTRLLINK = QD_ReadBool(node, "CTRLLINK", false);
    VECMODE = QD_ReadInt(node, "VECMODE", 0);
    VECUSE = QD_ReadInt(node, "VECUSE", 0);
    SCLUSE = QD_ReadInt(node, "SCLUSE", 0);
}

void QD_PATH_POINT::Save(QD_NODE& node) const {
    node.WriteFloat("POSX", POSX);
    node.WriteFloat("POSY", POSY);
    node.WriteFloat("SCLX", SCLX);
    node.WriteFloat("LENGTH", LENGTH);
    node.WriteInt("ANG", ANG);
    node.WriteFloat("CTRLBX", CTRLBX);
    node.WriteFloat("CTRLBY", CTRLBY);
    node.WriteFloat("CTRLFX", CTRLFX);
    node.WriteFloat("CTRLFY", CTRLFY);
    node.WriteInt("NEXTFRAME", NEXTFRAME);
    node.WriteInt("STOPFRAME", STOPFRAME);
    node.WriteBool("CTRLLINK", CTRLLINK);
    node.WriteInt("VECMODE", VECMODE);
    node.WriteInt("VECUSE", VECUSE);
    node.WriteInt("SCLUSE", SCLUSE);
}

void QD_PATH::Load(const QD_NODE& node) {
    points.Clear();
    QD_MNG::Load(node);
    COMPMODE = QD_ReadInt(node, "COMPMODE", kLine);
    TENSION = QD_ReadFloat(node, "TENSION", 0.5f);
    const std::int32_t count =
        ChargedRecords(QD_ReadRecordCount(node, "POINTNUM", QD_PATH::kMaxPoints), sizeof(QD_PATH_POINT), "path points");
    // The count decides how many points are made; the LENGTH of each is taken as stored, not
    // measured again.
    for (std::int32_t i = 0; i < count; ++i) {
        QD_PATH_POINT point = QD_PATH_POINT::Zero();
        point.Load(*node.FindIndexedChild("POINT", i));
        points.Add(point);
    }
}

void QD_PATH::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    node.WriteInt("COMPMODE", COMPMODE);
    node.WriteFloat("TENSION", TENSION);
    node.WriteInt("POINTNUM", points.Count());
    for (std::int32_t i = 0; i < points.Count(); ++i) {
        // The length is refreshed in a copy because Save is const, so the file gets current
        // lengths while the path in memory keeps its old ones. The last point starts no segment
        // and is written with the LENGTH it has.
        QD_PATH_POINT point = points[i];
        if (i + 1 < points.Count()) {
            point.LENGTH = static_cast<float>(SegmentLength(Before(i), points[i], points[i + 1], After(i)));
        }
        point.Save(*node.CreateIndexedChild("POINT", i));
    }
}

void QD_PATH::UpdateLengths() noexcept {
    for (std::int32_t i = 0; i + 1 < points.Count(); ++i) {
        points[i].LENGTH = static_cast<float>(SegmentLength(Before(i), points[i], points[i + 1], After(i)));
    }
}

double QD_PATH::SegmentLength(const QD_PATH_POINT& previous, const QD_PATH_POINT& from, const QD_PATH_POINT& to,
                              const QD_PATH_POINT& after) const noexcept {
    switch (COMPMODE) {
    case kLine: {
        const float dx = to.POSX - from.POSX, dy = to.POSY - from.POSY;
        return std::sqrt(dx * dx + dy * dy);
    }
    case kBezier:
    case kSpline: {
        double length = 0.0;
        QD_PATH_POS last{from.POSX, from.POSY};
        // Starting at n = 1 pairs each sample with the one before it, and n = 10 ends at t = 1.
        // Chords cut corners, so the sum can fall short of the true curve but not exceed it beyond
        // rounding.
        for (std::int32_t n = 1; n <= kChords; ++n) {
            const double t = static_cast<double>(n) / kChords;
            const QD_PATH_POS next =
                COMPMODE == kBezier ? Bezier(from, to, t) : Spline(previous, from, to, after, t, TENSION);
            length += Distance(last, next);
            last = next;
        }
        return length;
    }
    // An unknown mode measures 0, although Evaluate places such segments on a straight line.
    default:
        return 0.0;
    }
}

QD_PATH_POS QD_PATH::Evaluate(std::int32_t segment, double t) const noexcept {
    // An index outside the segments, including the end index AdvanceBySpeed leaves, gives the
    // first point, not the last; an empty path gives a default position.
    if (segment < 0 || segment >= Segments()) {
        return points.Count() > 0 ? QD_PATH_POS{points[0].POSX, points[0].POSY} : QD_PATH_POS{};
    }
    const QD_PATH_POINT& from = points[segment];
    const QD_PATH_POINT& to = points[segment + 1];
    switch (COMPMODE) {
    case kBezier:
        return Bezier(from, to, t);
    case kSpline:
        return Spline(Before(segment), from, to, After(segment), t, TENSION);
    default:
        return {(1.0 - t) * from.POSX + t * to.POSX, (1.0 - t) * from.POSY + t * to.POSY};
    }
}

// Gives an upper bound on the distance covered per unit of t within the segment, for t from 0 to
// 1. On a line it is exact: from (0, 0) to (3, 4) it is 5.
double QD_PATH::SpeedBound(std::int32_t segment) const noexcept {
    if (segment < 0 || segment >= Segments()) {
        return 0.0;
    }
    const QD_PATH_POINT& from = points[segment];
    const QD_PATH_POINT& to = points[segment + 1];
    const double cx = double{to.POSX} - from.POSX, cy = double{to.POSY} - from.POSY;
    // A cubic's derivative is the quadratic Bezier over three times its control polygon's legs
    // a, b, d; split in halves, it lies within the hull of their five control points.
    const auto longest = [](double ax, double ay, double bx, double by, double dx, double dy) {
        // The divided terms are the control points that halving creates; the one over 4 is the
        // derivative at t = 0.5. For a Bezier of length 100 with zero offsets the legs are 0, 100,
        // 0, so the result is 50 and the bound 150, where the unsplit hull would give 300.
        return std::max({std::hypot(ax, ay), std::hypot(ax + bx, ay + by) / 2,
                         std::hypot(ax + 2 * bx + dx, ay + 2 * by + dy) / 4, std::hypot(bx + dx, by + dy) / 2,
                         std::hypot(dx, dy)});
    };
    switch (COMPMODE) {
    case kBezier:
        return 3.0 * longest(from.CTRLFX, from.CTRLFY, cx + to.CTRLBX - from.CTRLFX, cy + to.CTRLBY - from.CTRLFY,
                             -to.CTRLBX, -to.CTRLBY);
    case kSpline: {
        // The Hermite tangents m1, m2 are three times the outer legs of the same curve as a Bezier.
        const QD_PATH_POINT& before = Before(segment);
        const QD_PATH_POINT& after = After(segment);
        const double s = TENSION;
        const double m1x = s * (double{to.POSX} - before.POSX), m1y = s * (double{to.POSY} - before.POSY);
        const double m2x = s * (double{after.POSX} - from.POSX), m2y = s * (double{after.POSY} - from.POSY);
        // These legs already hold the factor three, so unlike the Bezier case nothing is
        // multiplied here.
        return longest(m1x, m1y, 3.0 * cx - m1x - m2x, 3.0 * cy - m1y - m2y, m2x, m2y);
    }
    default:
        return std::hypot(cx, cy);
    }
}

// Gives t at the end of the frame after `frames` elapsed ones: with NEXTFRAME 4, frames 0 gives
// 0.25 and frames 3 gives 1. A NEXTFRAME of 0 or less finishes at once, which also avoids dividing
// by zero.
double QD_PATH::FrameT(std::int32_t segment, std::int32_t frames) const noexcept {
    if (segment < 0 || segment >= Segments() || points[segment].NEXTFRAME <= 0) {
        return 1.0;
    }
    return static_cast<double>(frames + 1) / points[segment].NEXTFRAME;
}

// Loaded lengths may hold anything, so NaN, infinite and negative ones count as 0 before
// AdvanceBySpeed divides by them.
double QD_PATH::LengthOf(std::int32_t i) const noexcept {
    const double length = points[i].LENGTH;
    return std::isfinite(length) && length > 0.0 ? length : 0.0;
}

// Spends `speed` as distance, carrying what is left into later segments. With lengths 10 and 20, t
// = 0.5 and speed 8, 5 finishes the first segment and 3 gives t = 0.15 on the second. An unusable
// speed counts as 0, and a negative segment starts the path.
bool QD_PATH::AdvanceBySpeed(std::int32_t& segment, double& t, double speed) const noexcept {
    double distance = std::isfinite(speed) && speed > 0.0 ? speed : 0.0;
    if (segment < 0) {
        segment = 0;
        t = 0.0;
    }
    while (segment < Segments()) {
        const double length = LengthOf(segment);
        if (length > 0.0) {
            const double need = (1.0 - t) * length;
            // Landing exactly on the end moves on, so the place becomes t = 0 of the next segment.
            if (distance < need) {
                t += distance / length;
                return true;
            }
            distance -= need;
        }
        // Segments of length 0 also come here, passed without using any distance.
        ++segment;
        t = 0.0;
    }
    // The end is reported as one past the last segment, so further calls return false again.
    segment = Segments();
    t = 0.0;
    return false;
}
