#pragma once
// QD_PATH: a movement path (asset kind 14): points joined by straight lines, cubic Bezier curves
// or a cardinal spline, with the length of every segment for followers that move at a speed.
#include <cstdint>

#include "QD/qd_array.hpp"
#include "QD/qd_mng.hpp"

// One point of a path. The defaults are those of a new point; a loaded point starts from zeros.
struct QD_PATH_POINT {
    float POSX = 0.0f; // pixels
    float POSY = 0.0f;
    float SCLX = 1.0f;   // a follower's scale here
    float LENGTH = 1.0f; // curve length to the next point, pixels; recomputed by Save
    std::int32_t ANG = 0;        // a follower's angle here, degrees
    std::int32_t NEXTFRAME = 60; // frames a frame-timed follower takes to the next point
    std::int32_t STOPFRAME = 0;  // frames it pauses after that segment
    float CTRLBX = 0.0f; // backward control vector, relative to the point (shapes the segment ending here)
    float CTRLBY = 0.0f;
    float CTRLFX = 0.0f; // forward control vector (shapes the segment starting here)
    float CTRLFY = 0.0f;
    bool CTRLLINK = true;     // editor: the two vectors are mirrored
    std::int32_t VECMODE = 0; // turning direction: 0 shorter, 1 clockwise, 2 counter-clockwise
    std::int32_t VECUSE = 1;  // 0 no rotation, 1 relative to motion, 2 fixed, 3 towards the player
    std::int32_t SCLUSE = 1;  // 1: the scale moves towards SCLX along the segment

    static QD_PATH_POINT Zero() noexcept;
    void Load(const QD_NODE& node);
    void Save(QD_NODE& node) const;
};

struct QD_PATH_POS {
    double x = 0.0;
    double y = 0.0;
};

// One coordinate of the cardinal spline from p1 to p2 at t, tangents tension (p2 - p0) and
// tension (p3 - p1).
double HermiteValue(double p0, double p1, double p2, double p3, double t, double tension) noexcept;

class QD_PATH : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_PATH;
    enum : std::int32_t { kLine = 0, kBezier = 1, kSpline = 2 };
    static constexpr std::int32_t kMaxPoints = 65536; // most points a load makes

    QD_PATH() { kind = KIND; }

    void Load(const QD_NODE& node) override;
    // Writes the points with their lengths recomputed (the last point's as it is).
    void Save(QD_NODE& node) const override;

    // Length of the curve from `from` to `to` under COMPMODE; previous and after are the
    // neighbours the spline uses. 0 for an unknown COMPMODE.
    double SegmentLength(const QD_PATH_POINT& previous, const QD_PATH_POINT& from, const QD_PATH_POINT& to,
                         const QD_PATH_POINT& after) const noexcept;
    // Recomputes LENGTH of every point but the last, as Save stores it.
    void UpdateLengths() noexcept;

    // Number of segments: points - 1, or 0.
    std::int32_t Segments() const noexcept { return points.Count() > 1 ? points.Count() - 1 : 0; }
    // The point of segment i (0 <= i < Segments()) at t in 0..1; the first point for a bad index.
    QD_PATH_POS Evaluate(std::int32_t segment, double t) const noexcept;
    // Most pixels the point of segment i moves per unit of t (a bound on the curve's derivative
    // over 0..1, from its control polygon): a step of t moves it at most this times the step.
    // 0 for a bad index.
    double SpeedBound(std::int32_t segment) const noexcept;

    // Frame-timed following: t after `frames` frames of segment i. A segment of 0 frames or fewer
    // is done at once.
    double FrameT(std::int32_t segment, std::int32_t frames) const noexcept;
    // Speed-timed following: moves (segment, t) on by `speed` pixels of curve, carrying into the
    // next segments. Segments of zero (or damaged) length are passed without using distance.
    // Returns false once the end of the path is reached (segment = Segments(), t = 0).
    bool AdvanceBySpeed(std::int32_t& segment, double& t, double speed) const noexcept;

    std::int32_t COMPMODE = kBezier;
    float TENSION = 0.5f;
    QD_ARRAY<QD_PATH_POINT> points;

private:
    // The spline's neighbours of segment i.
    const QD_PATH_POINT& Before(std::int32_t i) const noexcept { return points[i > 0 ? i - 1 : i]; }
    const QD_PATH_POINT& After(std::int32_t i) const noexcept {
        return points[i + 2 < points.Count() ? i + 2 : i + 1];
    }
    double LengthOf(std::int32_t i) const noexcept;
};
