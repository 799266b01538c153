// The path followers of the effect pass: frame-driven, speed-driven and the smooth speed-driven
// one. Each sets the velocity so that the object's own movement lands it on the curve.
#include <cmath>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_path.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_support.hpp"
#include "QD/runtime/zt_units.hpp"

namespace {

constexpr double kMarchStep = 0.001;
// Curve evaluations the smooth follower makes a step: two segments' worth of parameter. A path
// whose points lie closer together than the object moves in a step slows to two segments a step.
constexpr std::int32_t kMaxMarchEvaluations = 2'000;

void WarnMarchCap(ZT_GAME& game) {
    if (!game.search.marchWarned) {
        game.search.marchWarned = true;
        QD_LogArchive(hvn::LogKind::Warning, "A path follower reached its curve evaluations for a step; it goes on "
                                             "from there in the next step");
    }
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
        o.Zoom = ZT_Trunc(((1.0f - t) * m.Scale + t * p0.SCLX) * 65536.0f);
    }
    std::int64_t target = static_cast<std::int64_t>(p0.ANG) * 65536 / 360;
    switch (p0.VECMODE) {
    case 0:
        if (target - m.Angle >= 32768) {
            target -= 65536;
        }
        if (target - m.Angle < -32768) {
            target += 65536;
        }
        break;
    case 1:
        if (target < m.Angle) {
            target += 65536;
        }
        break;
    case 2:
        if (target > m.Angle) {
            target -= 65536;
        }
        break;
    default:
        break;
    }
    auto mAngle = static_cast<std::int32_t>(target);
    if (p0.VECUSE != 0) {
        const std::int32_t w =
            ZT_Trunc((1.0f - t) * static_cast<float>(m.Angle) + t * static_cast<float>(mAngle)) & 0xFFFF;
        mAngle = w;
        switch (p0.VECUSE) {
        case 1:
            if (!speedDriven || o.Vel.x * o.Vel.x + o.Vel.y * o.Vel.y > 0.0001f * 0.0001f) {
                o.Angle = w - ZT_Trunc((std::atan2(-o.Vel.y, -o.Vel.x) + ZT_kHalfPi) * -ZT_kAngleUnitsPerRadian);
            }
            break;
        case 2:
            o.Angle = w;
            break;
        case 3:
            if (const ZT_OBJECT* player = ZT_PlayerObject(game); player != nullptr) {
                o.Angle = w - ZT_Trunc(std::atan2(player->World.Pos.x - o.Pos.x, player->World.Pos.y - o.Pos.y) *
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
            double walked = 0.0;
            // At most one evaluation per step of parameter: the march ends by the last point, or
            // where the step's evaluations run out (a very fast object, points that coincide).
            std::int32_t evaluations = 0;
            while (walked <= m.Speed) {
                if (evaluations == kMaxMarchEvaluations) {
                    WarnMarchCap(*Game);
                    break;
                }
                ++evaluations;
                t += kMarchStep;
                if (t >= 1.0) {
                    if (seg + 1 >= last) {
                        t = 1.0;
                        const QD_PATH_POS end = path.Evaluate(seg, t);
                        walked += std::hypot(end.x - point.x, end.y - point.y);
                        point = end;
                        m.Segment = last;
                        break;
                    }
                    ++seg;
                    t -= 1.0;
                    m.Segment = seg;
                }
                const QD_PATH_POS next = path.Evaluate(seg, t);
                walked += std::hypot(next.x - point.x, next.y - point.y);
                point = next;
            }
            Game->search.visits += evaluations;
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
