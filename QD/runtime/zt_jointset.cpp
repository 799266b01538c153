/*
 * Create turns a character's joint settings into a chain, and each Update stores the base angle,
 * then lets the chosen control write the pose: RelAngle and lengths for the two chained controls,
 * Pos, Work and AbsAngle for the three positional ones. Draw rebuilds a chained layout from
 * RelAngle at the request's position, but takes positional joints from Work less the follow
 * offset. PlaceSegment copies Pos and AbsAngle to segment objects, so it needs an Update first.
 * StartFK only records a tween, which UpdateForward plays out. Trail and the Initialised flag
 * carry state between updates for the trace and delay controls.
 */
#include "QD/qd_game_arith.hpp"
#include "QD/runtime/zt_jointset.hpp"

#include <algorithm>
#include <cmath>

#include "QD/qd_object.hpp"
#include "QD/runtime/zt_device.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/interpreter/zt_script_services.hpp"
#include "QD/runtime/zt_sprite_param.hpp"
#include "QD/runtime/zt_units.hpp"

namespace {

constexpr float kJointDegrees = ZT_kPi / 180.0f;
constexpr float kUnits = ZT_kAngleUnitsPerRadian;
// A cosine: directions within about 0.81 degrees of each other count as aligned, which stops an
// inverse chain from jittering round its goal.
constexpr float kAligned = 0.9999f;
// Caps one joint's span. Eighteen full spans need 64801 entries and still fit under kMaxTrail; a
// nineteenth would not, so the sum is capped as well.
constexpr std::int32_t kMaxSpan = 3600;

float ToRadians(std::int32_t angle) noexcept { return static_cast<float>(angle) / kUnits; }
std::int32_t ToUnits(float radians) noexcept { return QD_FloatToInt(radians * kUnits); }

// The unit vector from a to b; zero when they coincide.
ZT_FLOAT2 UnitTowards(ZT_FLOAT2 a, ZT_FLOAT2 b) noexcept {
    float x = b.x - a.x;
    float y = b.y - a.y;
    NormalizeVector(x, y);
    return {x, y};
}

// Angle units of the direction from `from` towards `to` (0 pointing down).
std::int32_t AngleTowards(ZT_FLOAT2 from, ZT_FLOAT2 to) noexcept {
    // Subtracting a quarter turn matches the (-sin, cos) direction used when laying the chain:
    // straight down gives 0 and straight left gives a quarter turn, 16384 units.
    return ToUnits(std::atan2(to.y - from.y, to.x - from.x) - ZT_kPi / 2.0f);
}

// Corrects by one turn at most, so the input must lie within three half turns of zero.
float WrapPi(float a) noexcept {
    if (a > ZT_kPi) {
        return a - 2.0f * ZT_kPi;
    }
    return a < -ZT_kPi ? a + 2.0f * ZT_kPi : a;
}

} // namespace

std::int64_t ZT_JOINTSET::TrailLength(const QD_OBJECT& def) noexcept {
    if (def.BORN.CONTROL != kTrace) {
        return 0;
    }
    // The extra entry is the head's present place. Spans of 10 and 5 give 16 entries, and the last
    // joint then reads index 15, the oldest one.
    std::int64_t trail = 1;
    for (const QD_OBJECT_JOINT& j : def.BORN.joints) {
        trail += std::clamp(j.TRACESPAN, 0, kMaxSpan);
    }
    return std::min<std::int64_t>(trail, kMaxTrail);
}

// Joints are appended, so the chain must be empty beforehand. The owner is kept as a plain pointer
// and has to outlive its use here.
void ZT_JOINTSET::Create(const QD_OBJECT* def, ZT_OBJECT* owner) {
    Owner = owner;
    Control = def->BORN.CONTROL;
    DrawType = def->BORN.DRAWTYPE;
    Target = def->BORN.TARGET;
    ChildSlot = def->BORN.CHILDID;
    Joints.reserve(def->BORN.joints.size());
    for (const QD_OBJECT_JOINT& j : def->BORN.joints) {
        ZT_JOINT& joint = Joints.emplace_back();
        joint.RestAngle = static_cast<float>(j.MINANGLE) * kJointDegrees;
        joint.GoalAngle = static_cast<float>(j.MAXANGLE) * kJointDegrees;
        // MAXDELTA is in hundredths of a degree: 150 allows 1.5 degrees per update.
        joint.MaxStep = static_cast<float>(j.MAXDELTA) * ZT_kPi / 180.0f * 0.01f;
        joint.RestLength = static_cast<float>(j.MINDIS);
        joint.GoalLength = static_cast<float>(j.MAXDIS);
        joint.Length = joint.RestLength;
        joint.PatternCode = j.PTNNO;
        joint.TraceSpan = std::clamp(j.TRACESPAN, 0, kMaxSpan);
        joint.SegmentDef = j.object;
        joint.PrevBase = joint.RestAngle;
        // An inverse joint starts midway between its limits, free to turn either way; limits of
        // -30 and 90 degrees start it at 30. Other controls start at the rest angle.
        const float rel = Control == kInverse ? (joint.RestAngle + joint.GoalAngle) * 0.5f : joint.RestAngle;
        joint.RelAngle = ToUnits(rel);
    }
    Trail.resize(static_cast<std::size_t>(TrailLength(*def)));
}

// Links both ways: the segment learns its joint index and the owner's serial, and the joint keeps
// the segment's serial. The index is not checked, and Owner must already be set by Create.
void ZT_JOINTSET::AttachSegment(std::size_t index, ZT_OBJECT& segment) {
    segment.SyncFlags |= 2;
    segment.JointIndex = static_cast<std::int32_t>(index);
    segment.ParentId = static_cast<std::int32_t>(Owner->Serial);
    segment.ChildPriority = 1;
    segment.ParamA = 0;
    segment.ParamB = static_cast<std::int32_t>(index);
    Joints[index].SegmentSerial = segment.Serial;
}

void ZT_JOINTSET::ForwardPass(ZT_FLOAT2 head, bool restLength) {
    ZT_FLOAT2 point = head;
    std::int32_t a = BaseAngle;
    for (ZT_JOINT& joint : Joints) {
        // Relative angles add up along the chain, so turning one joint swings all those after it.
        // Joints at 10 and 20 degrees on a base of 0 point at 10 and 30.
        a += joint.RelAngle;
        joint.AbsAngle = a;
        joint.Pos = point;
        // Work is the offset from the first joint here, not a world position. Pos has to be
        // assigned first, or the first joint would be measured from its previous place.
        joint.Work = {point.x - Joints.front().Pos.x, point.y - Joints.front().Pos.y};
        const float length = restLength ? joint.RestLength : joint.Length;
        const float r = ToRadians(a);
        point.x += -std::sin(r) * length;
        point.y += std::cos(r) * length;
    }
}

// Cyclic coordinate descent, one sweep per update from the last joint back to the first. Each
// joint turns so that the direction to the chain's end approaches the direction to the target,
// limited by MaxStep, so the chain closes in over several updates.
void ZT_JOINTSET::UpdateInverse(ZT_FLOAT2 head, ZT_FLOAT2 target) {
    for (std::size_t k = Joints.size(); k-- > 0;) {
        // Laid out again for each joint, because the turn just given to a later joint has moved
        // what lies beyond it.
        ForwardPass(head, true);
        ZT_JOINT& joint = Joints[k];
        const ZT_JOINT& last = Joints.back();
        const ZT_FLOAT2 t = UnitTowards(joint.Pos, target);
        ZT_FLOAT2 e;
        // The last joint has no later joint to measure to, so its own pointing direction stands in
        // for the end of the chain.
        if (k + 1 == Joints.size()) {
            const float r = ToRadians(joint.AbsAngle);
            e = {-std::sin(r), std::cos(r)};
        } else {
            e = UnitTowards(joint.Pos, last.Pos);
        }
        const float dot = e.x * t.x + e.y * t.y;
        if (dot >= kAligned) {
            continue;
        }
        // The smaller of the two keeps the joint from overshooting. The clamp matters because
        // rounding can push the dot product just past 1, where acos gives NaN.
        const float step = std::min(joint.MaxStep, std::acos(std::clamp(dot, -1.0f, 1.0f)));
        float rel = ToRadians(joint.RelAngle);
        // The sign of the cross product picks the shorter way round. Pointing down (0, 1) with the
        // target to the left (-1, 0) gives -1, so the angle grows, which turns left.
        rel += e.y * t.x - e.x * t.y < 0.0f ? step : -step;
        // The wrap comes first so the limits compare against an angle within half a turn. If the
        // upper limit is below the lower, the max collapses the range to RestAngle, since
        // std::clamp requires ordered bounds.
        rel = std::clamp(WrapPi(rel), joint.RestAngle, std::max(joint.RestAngle, joint.GoalAngle));
        joint.RelAngle = ToUnits(rel);
    }
}

// d and s carry a turn and a length change down the chain. They begin as the base's backward turn
// and zero, a tweening joint replaces them with its own change, and a swinging joint scales them
// by its Inertia before using them and passing them on.
void ZT_JOINTSET::UpdateForward(ZT_FLOAT2 head) {
    float d = 0.0f;
    float s = 0.0f;
    if (!Joints.empty()) {
        ZT_JOINT& first = Joints.front();
        const float base = ToRadians(BaseAngle);
        d = first.PrevBase - base;
        // Takes the short way across the half-turn seam: from 3.1 to -3.1 radians the difference
        // is 6.2, which becomes about -0.08 instead of nearly a full turn.
        if (d <= -ZT_kPi) {
            d += 2.0f * ZT_kPi;
        } else if (d >= ZT_kPi) {
            d -= 2.0f * ZT_kPi;
        }
        first.PrevBase = base;
    }
    for (ZT_JOINT& joint : Joints) {
        if (joint.TweenActive != 0) {
            ++joint.TweenCount;
            // Zero frames give t = 1, so the goal is reached on this update and the tween ends
            // below.
            const float t = joint.TweenFrames > 0 ? static_cast<float>(joint.TweenCount) / static_cast<float>(joint.TweenFrames) : 1.0f;
            const std::int32_t oldAngle = joint.RelAngle;
            const float oldLength = joint.Length;
            joint.RelAngle = ToUnits((1.0f - t) * joint.RestAngle + t * joint.GoalAngle);
            joint.Length = (1.0f - t) * joint.RestLength + t * joint.GoalLength;
            joint.AngVel = 0.0f;
            joint.LenVel = 0.0f;
            d = ToRadians(oldAngle - joint.RelAngle);
            s = oldLength - joint.Length;
            if (joint.TweenCount >= joint.TweenFrames) {
                // The goal becomes the new rest pose, so later updates swing around it rather than
                // returning to the old one.
                joint.RestAngle = joint.GoalAngle;
                joint.RestLength = joint.GoalLength;
                joint.TweenActive = 0;
            }
            continue;
        }
        // The pose is rebuilt from rest each update, with the velocities acting as offsets from
        // it. Inertia starts at 0, so a joint has no swing until StartFK supplies its factors.
        joint.RelAngle = ToUnits(joint.RestAngle);
        joint.Length = joint.RestLength;
        d *= joint.Inertia;
        s *= joint.Inertia;
        const float oldAngVel = joint.AngVel;
        const float oldLenVel = joint.LenVel;
        joint.AngVel += d;
        joint.LenVel += s;
        // The velocity from before this update's push is used, so a push shows one update late:
        // with Damping 0.5, a push of 0.2 offsets the next pose by 0.1.
        joint.RelAngle += ToUnits(oldAngVel);
        joint.Length += oldLenVel;
        joint.AngVel *= joint.Damping;
        joint.LenVel *= joint.Damping;
    }
    ForwardPass(head, false);
}

void ZT_JOINTSET::UpdateTrace(ZT_FLOAT2 head) {
    if (Trail.empty()) {
        return;
    }
    const ZT_TRAIL_POINT now{head.x, head.y, BaseAngle};
    if (Initialised == 0) {
        // Filling the whole history with the present place makes every joint start at the head
        // instead of at the origin.
        std::fill(Trail.begin(), Trail.end(), now);
        Initialised = 1;
    } else {
        // The newest entry sits at the front. Moving backward is needed because source and
        // destination overlap; the oldest entry drops off.
        std::move_backward(Trail.begin(), Trail.end() - 1, Trail.end());
        Trail.front() = now;
    }
    std::size_t index = 0;
    for (ZT_JOINT& joint : Joints) {
        // Spans accumulate from joint to joint. The limit keeps the index inside a history that
        // was cut to kMaxTrail.
        index = std::min(index + static_cast<std::size_t>(joint.TraceSpan), Trail.size() - 1);
        const ZT_TRAIL_POINT& p = Trail[index];
        joint.Pos = {p.x, p.y};
        joint.Work = joint.Pos;
        joint.AbsAngle = p.angle;
    }
}

void ZT_JOINTSET::UpdateDelay(ZT_FLOAT2 head, ZT_FLOAT2 target) {
    const std::size_t n = Joints.size();
    if (n == 0) {
        return;
    }
    if (Initialised == 0) {
        for (ZT_JOINT& joint : Joints) {
            joint.Work = joint.Pos = head;
            joint.AbsAngle = BaseAngle;
        }
        Initialised = 1;
    }
    ZT_JOINT& first = Joints.front();
    first.Work = first.Pos = head;
    first.AbsAngle = BaseAngle;
    ZT_JOINT& last = Joints.back();
    // Written after the first joint, so in a chain of one joint the target's place wins.
    last.Work = last.Pos = target;
    last.AbsAngle = BaseAngle;
    // Inner joints only, from the far end inwards, each moving to the middle of its neighbours.
    // With four joints starting at 0 and the target at 8, they go to 4 and 2, then 5 and 2.5,
    // easing towards even spacing.
    for (std::size_t i = n - 1; i-- > 1;) {
        ZT_JOINT& joint = Joints[i];
        const ZT_JOINT& prev = Joints[i - 1];
        const ZT_JOINT& next = Joints[i + 1];
        joint.Work = {(prev.Work.x + next.Work.x) * 0.5f, (prev.Work.y + next.Work.y) * 0.5f};
        joint.AbsAngle = AngleTowards(joint.Work, prev.Work);
        joint.Pos = joint.Work;
    }
    // Done after the loop because the neighbour it points at has only now reached its new place.
    if (n > 1) {
        last.AbsAngle = AngleTowards(last.Work, Joints[n - 2].Work);
    }
}

void ZT_JOINTSET::UpdateLinear(ZT_FLOAT2 head, ZT_FLOAT2 target) {
    const std::size_t n = Joints.size();
    const std::int32_t angle = AngleTowards(target, head);
    for (std::size_t i = 0; i < n; ++i) {
        // A chain of one joint sits at the head.
        const float k = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f;
        ZT_JOINT& joint = Joints[i];
        // Joint 0 lies at the target and the last at the head: with the target at 0 and the head
        // at 10, three joints sit at 0, 5 and 10.
        joint.Pos = {k * head.x + (1.0f - k) * target.x, k * head.y + (1.0f - k) * target.y};
        joint.Work = joint.Pos;
        joint.AbsAngle = angle;
    }
}

void ZT_JOINTSET::Update(std::int32_t baseAngle, ZT_FLOAT2 head, ZT_FLOAT2 target) {
    BaseAngle = baseAngle;
    if (Joints.empty()) {
        return;
    }
    switch (Control) {
    case kInverse:
        UpdateInverse(head, target);
        break;
    case kForward:
        UpdateForward(head);
        break;
    case kTrace:
        UpdateTrace(head);
        break;
    case kDelay:
        UpdateDelay(head, target);
        break;
    case kLinear:
        UpdateLinear(head, target);
        break;
    default:
        break;
    }
    const QD_SPRITE* sprite = Owner != nullptr ? Owner->CurrentSprite() : nullptr;
    for (ZT_JOINT& joint : Joints) {
        joint.Anim.Step(sprite, joint.PatternCode, joint.Pattern);
    }
}

void ZT_JOINTSET::PlaceSegment(ZT_OBJECT& segment, const ZT_OBJECT& owner) const {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (segment.JointIndex < 0 || static_cast<std::size_t>(segment.JointIndex) >= Joints.size()) {
        return;
    }
    const ZT_JOINT& joint = Joints[static_cast<std::size_t>(segment.JointIndex)];
    if ((segment.Attrib & ZT_ATTR_NOSYNC_POS) == 0) {
        segment.World.Pos = joint.Pos;
    }
    if ((segment.Attrib & ZT_ATTR_NOSYNC_ANGLE) == 0) {
        segment.World.Angle = joint.AbsAngle;
    }
    if ((segment.Attrib & ZT_ATTR_NOSYNC_COLOUR) == 0) {
        for (std::size_t c = 0; c < 4; ++c) {
            // Computed from the segment's own factors each time, so repeated calls do not build
            // up: 0.5 and 1 under an owner's 0.5 give 0.25.
            segment.World.Mul[c] = segment.MulA[c] * segment.MulB[c] * owner.World.Mul[c];
            segment.World.Add[c] = segment.AddA[c] + segment.AddB[c] + owner.World.Add[c];
        }
    }
}

bool ZT_JOINTSET::StartFK(const ZT_JOINT_FK& request) {
    if (request.Joint < 0 || static_cast<std::size_t>(request.Joint) >= Joints.size()) {
        return false;
    }
    ZT_JOINT& joint = Joints[static_cast<std::size_t>(request.Joint)];
    // A relative request counts from the rest pose, not the swinging one: rest 0.5 plus 0.25 gives
    // 0.75. RestAngle changes only when a tween ends, so a request during a running tween starts
    // again from that tween's start.
    joint.GoalAngle = request.RelativeAngle ? joint.RestAngle + request.Angle : request.Angle;
    joint.GoalLength = request.RelativeDistance ? joint.RestLength + request.Distance : request.Distance;
    joint.Inertia = request.Factors[0];
    joint.Damping = request.Factors[1];
    joint.TweenFrames = std::max(0, request.Frames);
    joint.TweenCount = 0;
    joint.TweenActive = 1;
    return true;
}

void ZT_JOINTSET::Draw(ZT_DEVICE& device, const ZT_SPRITE_PARAM& request, ZT_FLOAT2 follow) {
    const std::size_t n = Joints.size();
    Quads.assign(n * 4, ZT_VERTEX{});
    Built.assign(n, 0);
    ZT_SPRITE_PARAM r = request;
    const bool chained = Control == kInverse || Control == kForward;
    std::int32_t x = request.x;
    std::int32_t y = request.y;
    std::int32_t a = BaseAngle;
    for (std::size_t i = 0; i < n; ++i) {
        const ZT_JOINT& joint = Joints[i];
        // Pattern counts from 1. With none, the joint keeps the index used before it and still
        // builds a quad for its neighbours to weld to, but that quad is not drawn.
        if (joint.Pattern > 0) {
            r.patternIndex = joint.Pattern - 1;
        }
        if (chained) {
            a += joint.RelAngle;
            r.x = x;
            r.y = y;
            r.angle = a;
            const float length = Control == kInverse ? joint.RestLength : joint.Length;
            const float radians = ToRadians(a);
            x += QD_FloatToInt(-std::sin(radians) * length);
            y += QD_FloatToInt(std::cos(radians) * length);
        } else {
            r.x = QD_FloatToInt(joint.Work.x - follow.x);
            r.y = QD_FloatToInt(joint.Work.y - follow.y);
            r.angle = joint.AbsAngle;
        }
        Built[i] = r.BuildQuad(&Quads[i * 4]) ? 1 : 0;
    }
    // Welding needs all quads built and none drawn yet, since it moves corners on both sides of a
    // joint.
    if (DrawType == 1) {
        Weld();
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (Built[i] != 0 && Joints[i].Pattern > 0) {
            device.DrawPrimitives(ZT_PRIM_STRIP, 2, &Quads[i * 4]);
        }
    }
}

void ZT_JOINTSET::Weld() {
    // Corners: 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right. A chain laid from the head
    // joins a joint's bottom to the next one's top; the positional controls the other way round.
    const bool chained = Control == kInverse || Control == kForward;
    const std::size_t joinA[2] = {chained ? 1u : 0u, chained ? 3u : 2u};
    const std::size_t joinB[2] = {chained ? 0u : 1u, chained ? 2u : 3u};
    for (std::size_t i = 0; i + 1 < Joints.size(); ++i) {
        if (Built[i] == 0 || Built[i + 1] == 0) {
            continue;
        }
        // Each pair uses one end of either quad, so no corner is averaged twice. Corners at x 10
        // and 14 both end up at 12.
        for (std::size_t k = 0; k < 2; ++k) {
            ZT_VERTEX& p = Quads[i * 4 + joinA[k]];
            ZT_VERTEX& q = Quads[(i + 1) * 4 + joinB[k]];
            const float mx = (p.x + q.x) * 0.5f;
            const float my = (p.y + q.y) * 0.5f;
            p.x = q.x = mx;
            p.y = q.y = my;
        }
    }
}
