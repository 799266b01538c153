#include "QD/runtime/zt_body.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <cmath>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_object.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_physics.hpp"

namespace {

constexpr float kScale = ZT_PHYSICS::kPixelsPerMetre;
constexpr float kDegrees = 0.017453292f;   // pi / 180
constexpr float kToRadians = 9.58738e-5f;  // 2 pi / 65536
constexpr float kToUnits = 10430.378f;     // 65536 / 2 pi
constexpr float kStartMetres = 1000.0f;
constexpr float kMinNormal = 1.1920929e-7f;

b2BodyType BodyType(std::int32_t rigid) noexcept {
    switch (rigid) {
    case 1:
        return b2_kinematicBody;
    case 2:
        return b2_dynamicBody;
    default:
        return b2_staticBody;
    }
}

// The polygon's area centroid: the fan of triangles from the origin, each weighted by its signed
// area.
b2Vec2 Centroid(const b2Vec2* v, std::int32_t count) noexcept {
    b2Vec2 c(0.0f, 0.0f);
    float area = 0.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        const b2Vec2& p = v[i];
        const b2Vec2& q = v[(i + 1) % count];
        const float a = 0.5f * (p.x * q.y - p.y * q.x);
        area += a;
        c.x += a * (p.x + q.x) / 3.0f;
        c.y += a * (p.y + q.y) / 3.0f;
    }
    if (area != 0.0f) {
        c.x /= area;
        c.y /= area;
    }
    return c;
}

} // namespace

ZT_BODY::~ZT_BODY() {
    // A world replaced or gone since took its bodies with it.
    if (B2Body != nullptr && Game != nullptr && Game->physics != nullptr && &Game->physics->World() == m_world) {
        m_world->DestroyBody(B2Body);
    }
}

bool ZT_BODY::SetPolygon(b2PolygonShape& shape, const float* xs, const float* ys, std::int32_t count, float cx,
                         float cy, float angle) {
    // Box2D's shape holds at most b2_maxPolygonVertices (8) vertices.
    if (count < 3 || count > b2_maxPolygonVertices) {
        return false;
    }
    shape.m_count = count;
    for (std::int32_t i = 0; i < count; ++i) {
        shape.m_vertices[i].Set(xs[i], ys[i]);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const b2Vec2 edge = shape.m_vertices[(i + 1) % count] - shape.m_vertices[i];
        b2Vec2 n(edge.y, -edge.x);
        const float length = n.Length();
        if (length >= kMinNormal) {
            n *= 1.0f / length;
        }
        shape.m_normals[i] = n;
    }
    const b2Rot rot(angle);
    for (std::int32_t i = 0; i < count; ++i) {
        shape.m_vertices[i] = b2Mul(rot, shape.m_vertices[i]) + b2Vec2(cx, cy);
        shape.m_normals[i] = b2Mul(rot, shape.m_normals[i]);
    }
    shape.m_centroid = Centroid(shape.m_vertices, count);
    return true;
}

void ZT_BODY::AddShape(const QD_OBJECT_SHAPE& s, const void* fixtureDef) {
    b2FixtureDef fd = *static_cast<const b2FixtureDef*>(fixtureDef);
    const float cx = static_cast<float>(s.X) / kScale;
    const float cy = static_cast<float>(s.Y) / kScale;
    const float angle = static_cast<float>(s.ANGLE) * kDegrees;
    b2PolygonShape polygon;
    b2CircleShape circle;
    switch (s.TYPE) {
    case QD_OBJECT_SHAPE::kRectangle:
        polygon.SetAsBox(static_cast<float>(s.SX[0]) / 2.0f / kScale, static_cast<float>(s.SY[0]) / 2.0f / kScale,
                         b2Vec2(cx, cy), angle);
        fd.shape = &polygon;
        break;
    case QD_OBJECT_SHAPE::kCircle:
        circle.m_radius = static_cast<float>(s.SX[0]) / kScale;
        circle.m_p.Set(cx, cy);
        fd.shape = &circle;
        break;
    case QD_OBJECT_SHAPE::kPolygon: {
        float xs[QD_OBJECT_SHAPE::kMaxVertices];
        float ys[QD_OBJECT_SHAPE::kMaxVertices];
        const std::int32_t n = s.NUM >= 0 && s.NUM <= QD_OBJECT_SHAPE::kMaxVertices ? s.NUM : 0;
        for (std::int32_t i = 0; i < n; ++i) {
            xs[i] = static_cast<float>(s.SX[i]) / kScale;
            ys[i] = static_cast<float>(s.SY[i]) / kScale;
        }
        if (n != s.NUM || !SetPolygon(polygon, xs, ys, n, cx, cy, angle)) {
            if (!m_warned) {
                m_warned = true;
                QD_LogArchive(hvn::LogKind::Warning, "A physics polygon needs 3 to 8 vertices; the shape is skipped");
            }
            return;
        }
        fd.shape = &polygon;
        break;
    }
    default:
        return;
    }
    LastFixture = B2Body->CreateFixture(&fd);
}

void ZT_BODY::Create(ZT_GAME* game, const QD_OBJECT* def, ZT_OBJECT* object) {
    Game = game;
    Def = def;
    Object = object;
    PhysicsDriven = def->B2_PHYSICS ? 1 : 0;
    if (game == nullptr || game->physics == nullptr) {
        return;
    }
    b2World& world = game->physics->World();
    if (world.IsLocked()) {
        return;
    }
    b2BodyDef bd;
    bd.type = BodyType(def->B2_RIGID);
    bd.position.Set(kStartMetres, kStartMetres);
    bd.allowSleep = false;
    bd.awake = true;
    bd.enabled = true;
    bd.fixedRotation = def->B2_FIXEDROT;
    bd.bullet = def->B2_BULLET;
    bd.gravityScale = def->B2_GRAVITY;
    B2Body = world.CreateBody(&bd);
    m_world = &world;
    if (B2Body == nullptr) {
        return;
    }
    b2FixtureDef fd;
    fd.friction = def->B2_FRICTION;
    fd.restitution = def->B2_RESTITUTION;
    fd.density = def->B2_DENSITY;
    fd.isSensor = false;
    fd.filter.categoryBits = static_cast<uint16>(def->B2_CATE);
    fd.filter.maskBits = static_cast<uint16>(def->B2_MASK);
    fd.filter.groupIndex = static_cast<int16>(def->B2_GROUP);
    for (const QD_OBJECT_SHAPE& shape : def->shapes) {
        AddShape(shape, &fd);
    }
    FirstFrame = 1;
}

void ZT_BODY::Sync() {
    if (B2Body == nullptr || Object == nullptr) {
        return;
    }
    ZT_OBJECT& o = *Object;
    if (FirstFrame != 0) {
        B2Body->SetTransform(b2Vec2(o.World.Pos.x / kScale, o.World.Pos.y / kScale),
                             static_cast<float>(o.World.Angle) * kToRadians);
        if (PhysicsDriven != 0 && B2Body->GetType() == b2_dynamicBody) {
            B2Body->ApplyLinearImpulse(b2Vec2(o.World.Vel.x / kScale, o.World.Vel.y / kScale), b2Vec2(0.0f, 0.0f), true);
        }
        FirstFrame = 0;
        return;
    }
    if (Def->B2_RIGID == kStaticChild) {
        return;
    }
    const b2Vec2 p = B2Body->GetPosition();
    o.Pos = {p.x * kScale, p.y * kScale};
    if (PhysicsDriven == 0) {
        const b2Vec2 v = B2Body->GetLinearVelocity();
        const float k = (o.Attrib & ZT_ATTR_PLAYER_CONTROL) != 0 ? 0.5f : 1.0f;
        o.PhysVel = {v.x * k, v.y * k};
    }
    o.Angle = static_cast<std::int32_t>(B2Body->GetAngle() * kToUnits);
}

void ZT_BODY::Push() {
    if (B2Body == nullptr || Object == nullptr) {
        return;
    }
    const ZT_OBJECT& o = *Object;
    const b2BodyType type = B2Body->GetType();
    if (o.ApplyForce != 0 && type == b2_dynamicBody) {
        B2Body->ApplyForceToCenter(b2Vec2(o.Force.x, o.Force.y), true);
    }
    if (PhysicsDriven != 0) {
        return;
    }
    B2Body->SetTransform(b2Vec2(o.World.Pos.x / kScale, o.World.Pos.y / kScale),
                         static_cast<float>(o.World.Angle) * kToRadians);
    if (type != b2_staticBody) {
        const b2Vec2 v(o.World.PhysVel.x, o.World.PhysVel.y);
        B2Body->SetLinearVelocity(v);
        if (v.x != 0.0f || v.y != 0.0f) {
            B2Body->SetAwake(true);
        }
    }
}

void ZT_BODY::Scroll(float dx, float dy) {
    if (B2Body == nullptr) {
        return;
    }
    const b2Vec2 p = B2Body->GetPosition();
    B2Body->SetTransform(b2Vec2(p.x + dx / kScale, p.y + dy / kScale), B2Body->GetAngle());
}

void ZT_BODY::SetParams(const ZT_BODY_PARAMS& params) {
    if (B2Body == nullptr) {
        if ((params.Flags & ZT_BODY_PARAMS::kPhysics) != 0) {
            PhysicsDriven = params.Physics != 0 ? 1 : 0;
        }
        return;
    }
    const std::uint32_t f = params.Flags;
    for (b2Fixture* fixture = B2Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
        if ((f & ZT_BODY_PARAMS::kDensity) != 0) {
            fixture->SetDensity(params.Density);
        }
        if ((f & ZT_BODY_PARAMS::kFriction) != 0) {
            fixture->SetFriction(params.Friction);
        }
        if ((f & ZT_BODY_PARAMS::kRestitution) != 0) {
            fixture->SetRestitution(params.Restitution);
        }
        if ((f & ZT_BODY_PARAMS::kGravity) != 0) {
            B2Body->SetGravityScale(params.Gravity);
        }
        const std::uint32_t filterBits = ZT_BODY_PARAMS::kGroup | ZT_BODY_PARAMS::kMask | ZT_BODY_PARAMS::kCategory;
        if ((f & filterBits) != 0) {
            b2Filter filter = fixture->GetFilterData();
            if ((f & ZT_BODY_PARAMS::kGroup) != 0) {
                filter.groupIndex = static_cast<int16>(params.Group);
            }
            if ((f & ZT_BODY_PARAMS::kMask) != 0) {
                filter.maskBits = static_cast<uint16>(params.Mask);
            }
            if ((f & ZT_BODY_PARAMS::kCategory) != 0) {
                filter.categoryBits = static_cast<uint16>(params.Category);
            }
            fixture->SetFilterData(filter);
            fixture->Refilter();
        }
    }
    if ((f & ZT_BODY_PARAMS::kPhysics) != 0) {
        PhysicsDriven = params.Physics != 0 ? 1 : 0;
    }
}
