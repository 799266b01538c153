// Paths: the curve of each mode at known points, segment lengths, storage and following.
#include "QD/qd_path.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "mng_round_trip.hpp"

namespace {

QD_PATH_POINT Point(float x, float y) {
    QD_PATH_POINT point;
    point.POSX = x;
    point.POSY = y;
    return point;
}

// Compares one point of the curve with a hand-worked value, to within 1e-9. The segment and t go
// into the failure text because one test makes many such calls.
void ExpectAt(const QD_PATH& path, std::int32_t segment, double t, double x, double y) {
    const QD_PATH_POS at = path.Evaluate(segment, t);
    EXPECT_NEAR(at.x, x, 1e-9) << "segment " << segment << " t " << t;
    EXPECT_NEAR(at.y, y, 1e-9) << "segment " << segment << " t " << t;
}

// Hands SegmentLength the four points that shape segment i: the one before it, its two ends and
// the one after it. A neighbour that does not exist is replaced by the nearer end, so with two
// points and i = 0 the call gets points 0, 0, 1, 1. Point i + 1 must exist; nothing here checks
// it.
double Length(const QD_PATH& path, std::int32_t i) {
    const std::int32_t n = path.points.Count();
    return path.SegmentLength(path.points[i > 0 ? i - 1 : i], path.points[i], path.points[i + 1],
                              path.points[i + 2 < n ? i + 2 : i + 1]);
}

} // namespace

TEST(QD_PATH, EvaluatesEachCurveKindAtKnownPoints) {
    QD_PATH path;
    path.points.Add(Point(0, 0));
    path.points.Add(Point(100, 0));
    path.points.Add(Point(100, 50));

    path.COMPMODE = QD_PATH::kLine;
    ExpectAt(path, 0, 0.25, 25, 0);
    ExpectAt(path, 1, 0.5, 100, 25);

    path.COMPMODE = QD_PATH::kBezier;
    // The handles are offsets from their own point, not absolute positions.
    path.points[0].CTRLFY = 100; // Q1 = (0, 100)
    path.points[1].CTRLBY = 100; // Q2 = (100, 100)
    ExpectAt(path, 0, 0.0, 0, 0);
    // At t = 0.5 the four Bezier weights are 1/8, 3/8, 3/8, 1/8, so x = 3/8 * 100 + 1/8 * 100 = 50
    // and y = 3/8 * 100 + 3/8 * 100 = 75.
    ExpectAt(path, 0, 0.5, 50, 75);
    ExpectAt(path, 0, 1.0, 100, 0);

    path.COMPMODE = QD_PATH::kSpline;
    // Whole points are assigned, which also drops the handles set for the Bezier case. The
    // tangents of segment 0 become (5, 0) and (10, 5), so its middle is x = 5 + (5 - 10) / 8 =
    // 4.375 and y = 0 + (0 - 5) / 8 = -0.625.
    path.points[0] = Point(0, 0);
    path.points[1] = Point(10, 0);
    path.points[2] = Point(20, 10);
    // Segment 0: p0 falls back to P0; tangents 0.5 (P1 - P0) and 0.5 (P2 - P0).
    ExpectAt(path, 0, 0.5, 4.375, -0.625);
    ExpectAt(path, 0, 1.0, 10, 0);
    // Segment 1: p3 falls back to P2.
    ExpectAt(path, 1, 0.5, 15.625, 5.0);
    // The same x coordinate as in segment 0, asked of the one-dimensional function directly: the
    // missing neighbour is passed as a repeated 0.
    EXPECT_DOUBLE_EQ(HermiteValue(0, 0, 10, 20, 0.5, 0.5), 4.375);
}

TEST(QD_PATH, SegmentLengths) {
    QD_PATH path;
    path.points.Add(Point(0, 0));
    path.points.Add(Point(3, 4));

    path.COMPMODE = QD_PATH::kLine;
    EXPECT_FLOAT_EQ(static_cast<float>(Length(path, 0)), 5.0f);
    // Without control vectors a Bezier segment is the straight line.
    path.COMPMODE = QD_PATH::kBezier;
    EXPECT_NEAR(Length(path, 0), 5.0, 1e-9);
    // Two points: both spline neighbours fall back, the curve stays on the chord.
    path.COMPMODE = QD_PATH::kSpline;
    EXPECT_NEAR(Length(path, 0), 5.0, 1e-9);
    ExpectAt(path, 0, 0.5, 1.5, 2.0);
    // A mode that is none of the three known ones gives length 0 instead of falling back to the
    // line.
    path.COMPMODE = 7;
    EXPECT_EQ(Length(path, 0), 0.0);

    // A bent Bezier is longer than its chord, shorter than its control polygon.
    path.COMPMODE = QD_PATH::kBezier;
    path.points[1] = Point(100, 0);
    path.points[0].CTRLFY = 100;
    path.points[1].CTRLBY = 100;
    // The control polygon runs (0, 0), (0, 100), (100, 100), (100, 0), three sides of 100, which
    // gives the upper limit of 300. The chord gives the lower one.
    const double bent = Length(path, 0);
    EXPECT_GT(bent, 100.0);
    EXPECT_LT(bent, 300.0);
}

TEST(QD_PATH, SaveStoresRecomputedLengthsAndRoundTrips) {
    QD_PATH path;
    path.GUID = 4;
    path.COMPMODE = QD_PATH::kLine;
    path.TENSION = 0.25f;
    path.points.Add(Point(0, 0));
    path.points.Add(Point(6, 8));
    path.points.Add(Point(6, 20));
    // The last point starts no segment, so Save has nothing to recompute for it and must keep this
    // 42. The other two lengths come from the positions: (6, 8) is 10 away from the origin, and
    // from there to (6, 20) is 12.
    path.points[2].LENGTH = 42.0f;
    path.points[1].ANG = -30;
    path.points[1].CTRLLINK = false;
    path.points[1].VECMODE = 2;

    QD_NODE node;
    path.Save(node);
    EXPECT_FLOAT_EQ(QD_ReadFloat(*node.FindIndexedChild("POINT", 0), "LENGTH", -1), 10.0f);
    EXPECT_FLOAT_EQ(QD_ReadFloat(*node.FindIndexedChild("POINT", 1), "LENGTH", -1), 12.0f);
    EXPECT_FLOAT_EQ(QD_ReadFloat(*node.FindIndexedChild("POINT", 2), "LENGTH", -1), 42.0f);

    const auto loaded = ExpectStableRoundTrip(path);
    ASSERT_EQ(loaded->points.Count(), 3);
    EXPECT_EQ(loaded->COMPMODE, QD_PATH::kLine);
    EXPECT_FLOAT_EQ(loaded->TENSION, 0.25f);
    EXPECT_EQ(loaded->points[1].ANG, -30);
    EXPECT_FALSE(loaded->points[1].CTRLLINK);
    EXPECT_EQ(loaded->points[1].VECMODE, 2);
    EXPECT_FLOAT_EQ(loaded->points[0].LENGTH, 10.0f);

    // A lone point is also a last point, so its stored length passes through Save untouched.
    QD_PATH single;
    single.points.Add(Point(1, 1));
    single.points[0].LENGTH = 3.0f;
    QD_NODE one;
    single.Save(one);
    EXPECT_FLOAT_EQ(QD_ReadFloat(*one.FindIndexedChild("POINT", 0), "LENGTH", -1), 3.0f);
}

TEST(QD_PATH, AbsentKeysReadAsTheLoadersDefaults) {
    QD_NODE node;
    // The count alone decides how many points are made: POINT 1 has no child here, yet a second
    // point must appear, filled with the values for absent keys.
    node.WriteInt("POINTNUM", 2);
    node.CreateIndexedChild("POINT", 0)->WriteFloat("POSX", 5.0f);
    QD_PATH path;
    path.Load(node);
    EXPECT_EQ(path.COMPMODE, QD_PATH::kLine);
    EXPECT_FLOAT_EQ(path.TENSION, 0.5f);
    ASSERT_EQ(path.points.Count(), 2);
    EXPECT_FLOAT_EQ(path.points[0].POSX, 5.0f);
    EXPECT_EQ(path.points[0].SCLX, 0.0f);
    EXPECT_EQ(path.points[1].NEXTFRAME, 0);
    EXPECT_FALSE(path.points[1].CTRLLINK);

    // Loading into a path that already has points must replace them; an absent count reads as 0.
    QD_NODE empty;
    path.Load(empty);
    EXPECT_EQ(path.points.Count(), 0);

    QD_NODE huge;
    // A count taken straight from the data could ask for two thousand million points, so the
    // loader has to cap it, here at no more than 65536.
    huge.WriteInt("POINTNUM", 0x7FFFFFFF);
    path.Load(huge);
    EXPECT_LE(path.points.Count(), 1 << 16);
}

TEST(QD_PATH, FollowersNeverDivideByZeroLengthsOrFrames) {
    QD_PATH path;
    path.points.Add(Point(0, 0));
    path.points.Add(Point(0, 0));
    path.points.Add(Point(10, 0));
    path.points.Add(Point(30, 0));
    // The lengths are set by hand because the follower goes by the stored LENGTH and does not
    // measure the curve again.
    path.points[0].LENGTH = 0.0f;
    path.points[1].LENGTH = 10.0f;
    path.points[2].LENGTH = 20.0f;
    path.points[0].NEXTFRAME = 0;
    path.points[1].NEXTFRAME = 4;

    // A segment of 0 frames is finished at once, with t = 1. The next check gives 0.5 for frame 1
    // of 4, which fits (1 + 1) / 4 and not 1 / 4.
    EXPECT_EQ(path.FrameT(0, 0), 1.0);
    EXPECT_EQ(path.FrameT(1, 1), 0.5);

    std::int32_t segment = 0;
    double t = 0.0;
    ASSERT_TRUE(path.AdvanceBySpeed(segment, t, 5.0)); // the empty segment is passed
    EXPECT_EQ(segment, 1);
    EXPECT_DOUBLE_EQ(t, 0.5);
    ASSERT_TRUE(path.AdvanceBySpeed(segment, t, 10.0)); // 5 left here, 5 carried into 20
    EXPECT_EQ(segment, 2);
    EXPECT_DOUBLE_EQ(t, 0.25);
    // Only 15 units remain, so a step of 100 runs off the end. The call then returns false and
    // leaves the segment index at 3, one past the last segment.
    EXPECT_FALSE(path.AdvanceBySpeed(segment, t, 100.0));
    EXPECT_EQ(segment, 3);

    // NaN and negative lengths must count as empty segments, like 0. With no length left anywhere,
    // even a step of 1 reaches the end.
    path.points[1].LENGTH = std::numeric_limits<float>::quiet_NaN();
    path.points[2].LENGTH = -1.0f;
    segment = 0;
    t = 0.0;
    EXPECT_FALSE(path.AdvanceBySpeed(segment, t, 1.0));
}

// The smooth follower sizes its march steps by the bound: no step of t may move the point further
// than the bound times the step, and a loose bound would waste steps.
TEST(QD_PATH, SpeedBoundHoldsAlongEachCurve) {
    const struct Case {
        const char* name;
        std::int32_t mode;
        float fx, fy, bx, by; // forward and backward handles of every point
    } cases[] = {
        {"line", QD_PATH::kLine, 0, 0, 0, 0},
        {"bezier, short handles", QD_PATH::kBezier, 0, 10, 0, -10},
        {"bezier, long handles", QD_PATH::kBezier, 0, 200, 0, -200},
        {"bezier, crossed handles", QD_PATH::kBezier, 30, -20, -50, 10},
        {"bezier, handles alike", QD_PATH::kBezier, 60, 40, 20, 70},
        {"spline", QD_PATH::kSpline, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QD_PATH path;
        path.COMPMODE = c.mode;
        path.TENSION = 0.8f;
        // The point (100, 0) appears twice on purpose: that segment has no chord, but its handles
        // can still move the curve, and the bound has to cover this.
        for (const auto& [x, y] :
             {std::pair{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 0.0f}, {130.0f, 60.0f}, {0.0f, 90.0f}}) {
            QD_PATH_POINT point = Point(x, y);
            point.CTRLFX = c.fx;
            point.CTRLFY = c.fy;
            point.CTRLBX = c.bx;
            point.CTRLBY = c.by;
            path.points.Add(point);
        }
        for (std::int32_t segment = 0; segment < path.Segments(); ++segment) {
            const double bound = path.SpeedBound(segment);
            // A power of two is exact in binary, so t adds up without rounding and the last step
            // ends at exactly 1.
            constexpr double kStep = 1.0 / 1024;
            double fastest = 0.0;
            for (double t = 0.0; t < 1.0; t += kStep) {
                const QD_PATH_POS a = path.Evaluate(segment, t);
                const QD_PATH_POS b = path.Evaluate(segment, t + kStep);
                // Distance over step is the average speed across the step, which cannot exceed the
                // highest speed in it. A correct bound therefore holds for every sample, with 1e-9
                // of relative slack for rounding.
                fastest = std::max(fastest, std::hypot(b.x - a.x, b.y - a.y) / kStep);
            }
            EXPECT_LE(fastest, bound * (1 + 1e-9)) << "segment " << segment;
            EXPECT_GE(fastest, bound * 0.8) << "segment " << segment; // not so loose it wastes steps
        }
    }
    QD_PATH path;
    path.points.Add(Point(5, 5));
    path.points.Add(Point(5, 5));
    EXPECT_EQ(path.SpeedBound(0), 0.0); // coincident points
    EXPECT_EQ(path.SpeedBound(1), 0.0); // no such segment
    EXPECT_EQ(path.SpeedBound(-1), 0.0);
}
