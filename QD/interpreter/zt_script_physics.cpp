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

// The slots of Force and Impulse cells, which share their layout.
enum PushSlot : std::int32_t {
    kPushPointX = 0, // pixels from the centre of mass
    kPushPointY = 1,
    kPushX = 2,      // float
    kPushY = 3,      // float
    kPushFlags = 4,  // bit 0 keep applying (Force), bit 1 take X and Y from variables
    kPushVars = 5,   // low half X's variable, high half Y's
};

// The force or impulse of a Force or Impulse cell: the float words, or two local variables.
b2Vec2 CellVector(ZT_SCRIPT& s, const QD_LOGIC& cell) {
    if ((cell.PARAM[kPushFlags] & 2) != 0) {
        return {static_cast<float>(s.Var(ZT_Low16(cell.PARAM[kPushVars]))),
                static_cast<float>(s.Var(ZT_High16(cell.PARAM[kPushVars])))};
    }
    return {FloatWord(cell.PARAM[kPushX]), FloatWord(cell.PARAM[kPushY])};
}

// The point of application in metres from the centre of mass.
b2Vec2 CellPoint(const QD_LOGIC& cell) noexcept {
    return {static_cast<float>(cell.PARAM[kPushPointX]) * kMetresPerPixel,
            static_cast<float>(cell.PARAM[kPushPointY]) * kMetresPerPixel};
}

} // namespace

// In Enter, sets the stage world's gravity (for an object with a body); waits by WAIT.
std::int32_t ZT_SCRIPT::CmdPhysicsGravity(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kGravityX = 0, // float, pixels
        kGravityY = 1,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    const b2Vec2 gravity(FloatWord(cell.PARAM[kGravityX]) * kMetresPerPixel,
                         FloatWord(cell.PARAM[kGravityY]) * kMetresPerPixel);
    if (task.Phase == ZT_PHASE_ENTER && Object->Body != nullptr && Game->stage.physics != nullptr && Finite(gravity)) {
        Game->stage.physics->World().SetGravity(gravity);
    }
    return ZT_CMD_NEXT;
}

// In Enter, changes the chosen parameters of the object's body; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdPhysicsParams(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kChanges = 0,      // which of the others apply
        kGroup = 2,
        kDensity = 3,      // float
        kFriction = 4,     // float
        kRestitution = 5,  // float
        kGravityScale = 6, // float
        kCategory = 7,     // low half
        kMask = 8,         // low half
        kHybrid = 9,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase == ZT_PHASE_ENTER && Object->Body != nullptr) {
        const std::int32_t* p = cell.PARAM;
        ZT_BODY_PARAMS params;
        params.Flags = static_cast<std::uint32_t>(p[kChanges]);
        params.Group = p[kGroup];
        params.Density = FloatWord(p[kDensity]);
        params.Friction = FloatWord(p[kFriction]);
        params.Restitution = FloatWord(p[kRestitution]);
        params.Gravity = FloatWord(p[kGravityScale]);
        params.Category = p[kCategory] & 0xFFFF;
        params.Mask = p[kMask] & 0xFFFF;
        params.Physics = p[kHybrid];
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

// In Enter, applies a force to the body once, or keeps it applied every step; waits by WAIT.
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
    if ((cell.PARAM[kPushFlags] & 1) != 0) {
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

// In Enter, applies an impulse to the object's dynamic body; waits by WAIT.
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

// In Enter, applies a torque to the object's dynamic body; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdPhysicsTorque(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kTorque = 0, // float
        kFlags = 1,  // bit 1: take the torque from a variable
        kVar = 2,    // low half
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const float torque = (cell.PARAM[kFlags] & 2) != 0 ? static_cast<float>(Var(ZT_Low16(cell.PARAM[kVar])))
                                                       : FloatWord(cell.PARAM[kTorque]);
    if (!std::isfinite(torque)) {
        return ZT_CMD_NEXT;
    }
    if (b2Body* body = DynamicBody(*Object)) {
        body->ApplyTorque(torque, true);
    }
    return ZT_CMD_NEXT;
}
