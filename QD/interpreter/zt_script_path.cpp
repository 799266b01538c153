// The path followers of the effect pass: frame-driven, speed-driven and the smooth speed-driven
// one. Each sets the velocity so that the object's own movement lands it on the curve.
#include <algorithm>
#include <cmath>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_path.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_support.hpp"
#include "QD/runtime/zt_units.hpp"

namespace {

// A path point's VECMODE: which way a follower turns towards its angle.
enum VEC_MODE : std::int32_t { kShorterWay = 0, kIncreasing = 1, kDecreasing = 2 };
// A path point's VECUSE: how its angle turns the follower's image.
enum VEC_USE : std::int32_t { kNoRotation = 0, kRelativeToMotion = 1, kFixedAngle = 2, kRelativeToPlayer = 3 };

// The smooth follower's march steps the curve parameter by a thousandth of a segment. Where that
// moves the point 0.01 pixel or more (the segment's fastest movement is 10 pixels per unit of
// parameter or more: any segment of 10 pixels or longer) it keeps that step and lands where it
// always landed. On a shorter segment a thousandth is finer than it needs, so it steps 0.01 pixel
// of the fastest movement instead (once where the points coincide): a segment costs evaluations
// in proportion to its length, up to 1,000, and a step still ends within 0.01 pixel past its
// speed, as on a segment of 10 pixels.
constexpr double kMarchStep = 0.001;
constexpr double kMarchChord = 0.01;

void WarnMarchCut(ZT_GAME& game) {
    if (!game.search.marchWarned) {
        game.search.marchWarned = true;
        QD_LogArchive(hvn::LogKind::Warning, "A path follower used up the step's script work; it goes on from "
                                             "there in the next step");
    }
}

// The parameter step of a segment.
double MarchStep(const QD_PATH& path, std::int32_t segment) noexcept {
    const double step = kMarchChord / path.SpeedBound(segment);
    if (!(step > kMarchStep)) {
        return kMarchStep; // also for a bound that is not a number
    }
    return std::min(step, 1.0);
}

// Points to the velocity that puts the object on curve point `c`.
void AimAt(ZT_OBJECT& o, const ZT_MOVE_PATH& m, const QD_PATH_POS& c) noexcept {
    const QD_PATH_POINT& first = m.Path->points[0];
    o.Vel.x = static_cast<float>(c.x) + m.OriginX - first.POSX - o.Pos.x;
    o.Vel.y = static_cast<float>(c.y) + m.OriginY - first.POSY - o.Pos.y;
}

// The point settings of segment start `p0` at t; returns the target angle m as they leave it.
std::int32_t ApplyPointSettings(ZT_GAME& game, ZT_OBJECT& o, const ZT_MOVE_PATH& m, const QD_PATH_POINT& p0, float t,
                                bool speedDriven) {
    if (p0.SCLUSE == 1) {
        o.Zoom = QD_FloatToInt(((1.0f - t) * m.Scale + t * p0.SCLX) * 65536.0f);
    }
    // In 32 bits, the differences included.
    using hvn::detail::WrapAdd;
    using hvn::detail::WrapSub;
    std::int32_t target = ZT_DegreesToUnits(p0.ANG);
    switch (p0.VECMODE) {
    case kShorterWay:
        if (WrapSub(target, m.Angle) >= 32768) {
            target = WrapSub(target, 65536);
        }
        if (WrapSub(target, m.Angle) < -32768) {
            target = WrapAdd(target, 65536);
        }
        break;
    case kIncreasing:
        if (target < m.Angle) {
            target = WrapAdd(target, 65536);
        }
        break;
    case kDecreasing:
        if (target > m.Angle) {
            target = WrapSub(target, 65536);
        }
        break;
    default:
        break;
    }
    std::int32_t mAngle = target;
    if (p0.VECUSE != kNoRotation) {
        const std::int32_t w =
            QD_FloatToInt((1.0f - t) * static_cast<float>(m.Angle) + t * static_cast<float>(mAngle)) & 0xFFFF;
        mAngle = w;
        switch (p0.VECUSE) {
        case kRelativeToMotion:
            if (!speedDriven || o.Vel.x * o.Vel.x + o.Vel.y * o.Vel.y > 0.0001f * 0.0001f) {
                o.Angle = w - QD_FloatToInt((std::atan2(-o.Vel.y, -o.Vel.x) + ZT_kHalfPi) * -ZT_kAngleUnitsPerRadian);
            }
            break;
        case kFixedAngle:
            o.Angle = w;
            break;
        case kRelativeToPlayer:
            if (const ZT_OBJECT* player = ZT_PlayerObject(game); player != nullptr) {
                o.Angle = w - QD_FloatToInt(std::atan2(player->World.Pos.x - o.Pos.x, player->World.Pos.y - o.Pos.y) *
                                       ZT_kAngleUnitsPerRadian);
            }
            break;
        default:
            break;
        }
    }
    o.Angle &= 0xFFFF;
    return mAngle;
}

} // namespace

void ZT_SCRIPT::StepMovePath() {
    ZT_MOVE_PATH& m = MovePath;
    ZT_OBJECT& o = *Object;
    const QD_PATH& path = *m.Path;
    const std::int32_t last = path.points.Count() - 1; // segments
    if (m.UseSpeed != 1) {
        if (m.Waiting != 0) {
            o.Vel = {};
            if (--m.Frame > 0) {
                return;
            }
            m.Waiting = 0;
            m.Frame = 0;
            ++m.Segment;
        }
        if (m.Segment < 0 || m.Segment >= last) {
            m.Active = 0;
        } else {
            const QD_PATH_POINT& p0 = path.points[m.Segment];
            ++m.Frame;
            const float t = p0.NEXTFRAME > 0 ? static_cast<float>(m.Frame) / static_cast<float>(p0.NEXTFRAME) : 1.0f;
            AimAt(o, m, path.Evaluate(m.Segment, t));
            const std::int32_t mAngle = ApplyPointSettings(*Game, o, m, p0, t, false);
            if (m.Frame >= p0.NEXTFRAME) {
                m.Scale = p0.SCLX;
                m.Angle = mAngle;
                if (p0.STOPFRAME > 0) {
                    m.Waiting = 1;
                    m.Frame = p0.STOPFRAME;
                } else {
                    ++m.Segment;
                    m.Frame = 0;
                    if (m.Segment >= last) {
                        m.Active = 0;
                    }
                }
            }
        }
    } else if (m.Segment < 0 || m.Segment >= last) {
        m.Active = 0;
    } else if (m.Smooth == 0) {
        std::int32_t seg = m.Segment;
        const float length = path.points[seg].LENGTH;
        m.Progress += length > 0.0f ? m.Speed / length : 1.0f;
        if (m.Progress >= 1.0f) {
            ++m.Segment;
            if (m.Segment < last) {
                const float next = path.points[m.Segment].LENGTH;
                m.Progress = next > 0.0f ? (m.Progress - 1.0f) * length / next : 0.0f;
                seg = m.Segment;
            } else {
                m.Progress = 1.0f;
            }
        }
        // Kept on the segment: a remainder longer than the next segment, or a negative speed,
        // would otherwise extrapolate the curve without bound.
        m.Progress = std::fmin(std::fmax(m.Progress, 0.0f), 1.0f);
        AimAt(o, m, path.Evaluate(seg, m.Progress));
        ApplyPointSettings(*Game, o, m, path.points[seg], m.Progress, true);
        if (m.Segment >= last) {
            m.Active = 0;
        }
    } else {
        std::int32_t seg = m.Segment;
        double t = m.Progress;
        QD_PATH_POS point = path.Evaluate(seg, t);
        if (m.Speed >= 0.0f) {
            // The march ends by the last point, or where the step's script work runs out (a very
            // fast object, a great many points that coincide). Each curve evaluation with its
            // distance, and each segment's step size, is charged as a cell visit: a Bezier's takes
            // about as long, a line's half (bench/bench_script_work.cpp). With the room
            // taken, a step's cells stay within the limit plus an object's tasks.
            const std::int64_t room = Game->scriptWork.Room(m_visits);
            double step = MarchStep(path, seg);
            std::int64_t evaluations = 1;
            double walked = 0.0;
            while (walked <= m.Speed) {
                if (evaluations + 2 > room) { // a march step costs two at most
                    WarnMarchCut(*Game);
                    break;
                }
                ++evaluations;
                t += step;
                if (t >= 1.0) {
                    if (seg + 1 >= last) {
                        t = 1.0;
                        point = path.Evaluate(seg, t);
                        m.Segment = last;
                        break;
                    }
                    ++seg;
                    m.Segment = seg;
                    // The excess goes on as the same share of the next segment's step.
                    const double nextStep = MarchStep(path, seg);
                    ++evaluations;
                    t = (t - 1.0) * (nextStep / step);
                    step = nextStep;
                }
                const QD_PATH_POS next = path.Evaluate(seg, t);
                walked += std::hypot(next.x - point.x, next.y - point.y);
                point = next;
            }
            m_visits += static_cast<std::int32_t>(evaluations);
        }
        m.Progress = static_cast<float>(t);
        AimAt(o, m, point);
        ApplyPointSettings(*Game, o, m, path.points[seg], m.Progress, true);
        if (m.Segment >= last) {
            m.Active = 0;
        }
    }
    if (m.SpeedActive != 0) {
        ++m.SpeedCount;
        const float u = m.SpeedFrames > 0 ? static_cast<float>(m.SpeedCount) / static_cast<float>(m.SpeedFrames) : 1.0f;
        m.Speed = (1.0f - u) * m.SpeedStart + u * m.SpeedEnd;
        if (m.SpeedCount >= m.SpeedFrames) {
            m.SpeedActive = 0;
        }
    }
}
