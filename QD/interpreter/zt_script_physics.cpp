// Physics commands: the world's gravity, the body's fixture and mode parameters, forces,
// impulses and torques. Several cell words hold IEEE floats; points cross at 32 pixels a metre.
#include <bit>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_math.h>
#include <box2d/b2_world.h>

#include "QD/qd_logic.hpp"
#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_support.hpp"

namespace {

constexpr float kMetresPerPixel = 1.0f / ZT_PHYSICS::kPixelsPerMetre;

float FloatWord(std::int32_t word) noexcept { return std::bit_cast<float>(word); }

// Cell floats reach Box2D only when finite: a NaN or infinity would spread through the world.
bool Finite(b2Vec2 v) noexcept { return std::isfinite(v.x) && std::isfinite(v.y); }

// The object's Box2D body when it is dynamic, woken; null otherwise.
b2Body* DynamicBody(const ZT_OBJECT& o) {
    b2Body* body = o.Body != nullptr ? o.Body->B2Body : nullptr;
    if (body == nullptr || body->GetType() != b2_dynamicBody) {
        return nullptr;
    }
    body->SetAwake(true);
    return body;
}

// The force or impulse of a Force or Impulse cell: the float words, or two local variables.
b2Vec2 CellVector(ZT_SCRIPT& s, const QD_LOGIC& cell) {
    if ((cell.PARAM[4] & 2) != 0) {
        return {static_cast<float>(s.Var(ZT_Low16(cell.PARAM[5]))), static_cast<float>(s.Var(ZT_High16(cell.PARAM[5])))};
    }
    return {FloatWord(cell.PARAM[2]), FloatWord(cell.PARAM[3])};
}

// The point of application in metres from the centre of mass.
b2Vec2 CellPoint(const QD_LOGIC& cell) noexcept {
    return {static_cast<float>(cell.PARAM[0]) * kMetresPerPixel, static_cast<float>(cell.PARAM[1]) * kMetresPerPixel};
}

} // namespace

std::int32_t ZT_SCRIPT::CmdPhysicsGravity(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    const b2Vec2 gravity(FloatWord(cell.PARAM[0]) * kMetresPerPixel, FloatWord(cell.PARAM[1]) * kMetresPerPixel);
    if (task.Phase == ZT_PHASE_ENTER && Object->Body != nullptr && Game->physics != nullptr && Finite(gravity)) {
        Game->physics->World().SetGravity(gravity);
    }
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdPhysicsParams(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase == ZT_PHASE_ENTER && Object->Body != nullptr) {
        const std::int32_t* p = cell.PARAM;
        ZT_BODY_PARAMS params;
        params.Flags = static_cast<std::uint32_t>(p[0]);
        params.Group = p[2];
        params.Density = FloatWord(p[3]);
        params.Friction = FloatWord(p[4]);
        params.Restitution = FloatWord(p[5]);
        params.Gravity = FloatWord(p[6]);
        params.Category = p[7] & 0xFFFF;
        params.Mask = p[8] & 0xFFFF;
        params.Physics = p[9];
        // A value Box2D would refuse leaves that parameter as it is.
        const auto drop = [&](std::uint32_t bit, bool ok) { params.Flags &= ok ? ~0u : ~bit; };
        drop(ZT_BODY_PARAMS::kDensity, std::isfinite(params.Density) && params.Density >= 0.0f);
        drop(ZT_BODY_PARAMS::kFriction, std::isfinite(params.Friction));
        drop(ZT_BODY_PARAMS::kRestitution, std::isfinite(params.Restitution));
        drop(ZT_BODY_PARAMS::kGravity, std::isfinite(params.Gravity));
        Object->Body->SetParams(params);
    }
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdPhysicsForce(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    ZT_OBJECT& o = *Object;
    if (task.Phase != ZT_PHASE_ENTER || o.Body == nullptr) {
        return ZT_CMD_NEXT;
    }
    const b2Vec2 force = CellVector(*this, cell);
    if (!Finite(force)) {
        return ZT_CMD_NEXT;
    }
    if ((cell.PARAM[4] & 1) != 0) {
        // Applied by the game at every step from now on.
        o.ApplyForce = 1;
        o.Force = {force.x, force.y};
        return ZT_CMD_NEXT;
    }
    o.ApplyForce = 0;
    if (b2Body* body = DynamicBody(o)) {
        body->ApplyForceToCenter(force, true);
        body->ApplyTorque(b2Cross(CellPoint(cell), force), true);
    }
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdPhysicsImpulse(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const b2Vec2 impulse = CellVector(*this, cell);
    if (!Finite(impulse)) {
        return ZT_CMD_NEXT;
    }
    if (b2Body* body = DynamicBody(*Object)) {
        body->ApplyLinearImpulseToCenter(impulse, true);
        body->ApplyAngularImpulse(b2Cross(CellPoint(cell), impulse), true);
    }
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdPhysicsTorque(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const float torque =
        (cell.PARAM[1] & 2) != 0 ? static_cast<float>(Var(ZT_Low16(cell.PARAM[2]))) : FloatWord(cell.PARAM[0]);
    if (!std::isfinite(torque)) {
        return ZT_CMD_NEXT;
    }
    if (b2Body* body = DynamicBody(*Object)) {
        body->ApplyTorque(torque, true);
    }
    return ZT_CMD_NEXT;
}
