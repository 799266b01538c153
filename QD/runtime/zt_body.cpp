#include "QD/qd_game_arith.hpp"
#include "QD/runtime/zt_body.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_object.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "QD/runtime/zt_run_budget.hpp"

namespace {

constexpr float kScale = ZT_PHYSICS::kPixelsPerMetre;
constexpr float kDegrees = 0.017453292f;   // pi / 180
constexpr float kToRadians = 9.58738e-5f;  // 2 pi / 65536
constexpr float kToUnits = 10430.378f;     // 65536 / 2 pi
constexpr float kStartMetres = 1000.0f;
constexpr float kMinNormal = 1.1920929e-7f;
// Shape offsets and sizes beyond this many pixels are refused: with the largest density the
// body's mass and inertia then stay far inside a float.
constexpr std::int32_t kMaxPixels = 1 << 20;
// Densities Box2D is given: 0, or kMinDensity to kMaxDensity (below, inertia would be lost to
// denormals; above, it could overflow).
constexpr float kMinDensity = 1.0e-6f;
constexpr float kMaxDensity = 1.0e6f;
// Friction, restitution and gravity scale Box2D is given: finite and at most this far from 0. An
// infinite or huge friction or restitution, or an infinite gravity scale, made its solver put
// bodies at NaN.
constexpr float kMaxCoefficient = 1.0e6f;
// Box2D asserts that the body's inertia about its centre of mass stays above 0. That inertia is
// the sum over shapes less mass times squared centre distance; a small shape far from the centre,
// or a polygon whose fan of triangles spans far more than its area, loses it to float rounding.
// Shapes and densities are kept only while it stays this share of the sum.
constexpr float kInertiaShare = 64.0f * b2_epsilon;

// Box2D 2.4's assertions on what this file hands it (the library is built with them), and what
// keeps each from firing:
// - b2BodyDef's position, velocities, angle and damping valid: Create sets them from constants.
// - b2PolygonShape::ComputeMass, when a fixture of density above 0 is made or a body's mass is
//   redone: 3 vertices or more (SetPolygon) and an area above b2_epsilon as its fan sums it
//   (FanArea, the same sum).
// - b2Body::ResetMassData, at the same two places: a dynamic body that turns keeps an inertia above
//   0 about its centre of mass (KeepsInertia: Box2D's own sums, at the density it will use).
// - b2Fixture::SetDensity: a finite density of at least 0 (UsableDensity).
// - b2World::CreateBody and DestroyBody, b2Body::CreateFixture and SetTransform: a world outside
//   its step. No listener or callback is set, so none of this runs inside one.
// The others lie on paths the player does not take (joints, queries and ray casts, chain and edge
// shapes, SetMassData, SetType, continuous collision, which is off) or check Box2D's own lists.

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

// The area as b2PolygonShape::ComputeMass sums it (a fan from the first vertex); that function
// asserts it is above b2_epsilon.
float FanArea(const b2PolygonShape& shape) noexcept {
    const b2Vec2 s = shape.m_vertices[0];
    float area = 0.0f;
    for (std::int32_t i = 0; i < shape.m_count; ++i) {
        const b2Vec2 e1 = shape.m_vertices[i] - s;
        const b2Vec2 e2 = (i + 1 < shape.m_count ? shape.m_vertices[i + 1] : shape.m_vertices[0]) - s;
        area += 0.5f * b2Cross(e1, e2);
    }
    return area;
}

// What b2Body::ResetMassData sums for a dynamic body whose fixtures all have `density`, with
// `added` first, where CreateFixture puts a new fixture: the inertia about the body's origin and
// about its centre of mass, in the library's own float steps, so that they round as its do.
struct MassInertia {
    float origin = 0.0f;
    float centred = 0.0f;
};
MassInertia ResetMassInertia(const b2Body& body, const b2Shape* added, float density) noexcept {
    float mass = 0.0f;
    float inertia = 0.0f;
    b2Vec2 centre = b2Vec2_zero;
    const auto add = [&](const b2Shape& shape) {
        b2MassData md;
        shape.ComputeMass(&md, density);
        mass += md.mass;
        centre += md.mass * md.center;
        inertia += md.I;
    };
    if (added != nullptr) {
        add(*added);
    }
    for (const b2Fixture* f = body.GetFixtureList(); f != nullptr; f = f->GetNext()) {
        add(*f->GetShape());
    }
    if (mass > 0.0f) {
        const float inverse = 1.0f / mass;
        centre *= inverse;
    }
    return {inertia, inertia - mass * b2Dot(centre, centre)};
}

constexpr const char* kDensityWarning = "A physics density outside 0 and 1e-6 to 1e6 is brought into that range";
constexpr const char* kCoefficientWarning =
    "A physics friction or restitution outside 0 to 1e6, or a gravity scale outside -1e6 to 1e6, is brought into that range";

bool WithinPixels(std::int32_t v) noexcept { return v >= -kMaxPixels && v <= kMaxPixels; }

std::int64_t ContactEdges(const b2Body& body) noexcept {
    std::int64_t n = 0;
    for (const b2ContactEdge* e = body.GetContactList(); e != nullptr; e = e->next) {
        ++n;
    }
    return n;
}

// b2Fixture keeps its broad-phase proxies to itself; a class derived from it may name them.
struct FixtureProxies : b2Fixture {
    static const b2FixtureProxy* Of(const b2Fixture& f) noexcept { return f.*(&FixtureProxies::m_proxies); }
};

constexpr float kExtension = b2_aabbExtension;

// Whether SetTransform to `xf` lists the fixture's child again, as b2DynamicTree::MoveProxy
// decides it: its box leaves the tree's grown box, or that box is far larger than it needs; `box`
// is the child's box at `xf`.
bool MoveRelists(const b2Fixture& f, std::int32_t child, const b2Transform& xf, b2AABB& box) {
    f.GetShape()->ComputeAABB(&box, xf, child);
    const b2BroadPhase& broadPhase = f.GetBody()->GetWorld()->GetContactManager().m_broadPhase;
    const b2AABB& tree = broadPhase.GetFatAABB(FixtureProxies::Of(f)[child].proxyId);
    if (!tree.Contains(box)) {
        return true;
    }
    const b2Vec2 huge(5.0f * kExtension, 5.0f * kExtension);
    b2AABB most;
    most.lowerBound = box.lowerBound - huge;
    most.upperBound = box.upperBound + huge;
    return !most.Contains(tree);
}

// Counts, for the listed fixtures of one body, the fixtures of other bodies whose boxes theirs
// overlap, as the broad phase pairs them, and the contact-list entries AddPair may walk for each:
// the longer list of the two bodies (it walks one of them, to its end when the pair has no
// contact yet), each grown by the contacts the listing's earlier pairs may have made. A pair of
// two bodies neither of which is dynamic is listed and walked, but Box2D makes no contact of it
// (b2Body::ShouldCollide): it grows no list.
class RelistQuery final : public b2QueryCallback {
public:
    RelistQuery(const b2Body& body, std::int64_t limit) : m_body(&body), m_limit(limit) {}

    // The body's contact-list length, counted when first asked: a move within the grown boxes
    // asks nothing.
    std::int64_t BodyEdges() {
        if (m_bodyEdges < 0) {
            m_bodyEdges = ContactEdges(*m_body);
        }
        return m_bodyEdges;
    }

    bool ReportFixture(b2Fixture* fixture) override {
        const b2Body* other = fixture->GetBody();
        if (other == m_body) {
            return true; // dropped before any walk; the body's own pairs are charged with it
        }
        auto [at, fresh] = m_others.try_emplace(other, Other{});
        if (fresh) {
            at->second.edges = ContactEdges(*other);
        }
        count.visits += std::max(BodyEdges() + m_made, at->second.edges + at->second.made);
        ++count.pairs;
        if (m_body->GetType() == b2_dynamicBody || other->GetType() == b2_dynamicBody) {
            ++m_made;
            ++at->second.made;
        }
        return count.Work() <= m_limit;
    }

    ZT_BODY::RELIST_COUNT count;

private:
    struct Other {
        std::int64_t edges = 0;
        std::int64_t made = 0; // contacts its pairs with this body may make, so far
    };
    const b2Body* m_body;
    std::int64_t m_bodyEdges = -1;
    std::int64_t m_made = 0; // contacts the body's pairs may make, so far
    std::int64_t m_limit;
    std::unordered_map<const b2Body*, Other> m_others;
};

} // namespace

float ZT_BODY::UsableDensity(float density) noexcept {
    if (!(density > 0.0f)) {
        return 0.0f; // also NaN
    }
    return std::clamp(density, kMinDensity, kMaxDensity);
}

float ZT_BODY::UsableCoefficient(float value, bool signedValue) noexcept {
    if (std::isnan(value)) {
        return 0.0f;
    }
    return std::clamp(value, signedValue ? -kMaxCoefficient : 0.0f, kMaxCoefficient);
}

ZT_BODY::~ZT_BODY() {
    // A world replaced or gone since took its bodies with it.
    if (B2Body != nullptr && Game != nullptr && Game->stage.physics != nullptr && &Game->stage.physics->World() == m_world) {
        m_world->DestroyBody(B2Body);
        Game->budget.SetContacts(m_world->GetContactCount());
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

bool ZT_BODY::List() {
    if (Game == nullptr || Game->stage.physics == nullptr) {
        return false;
    }
    const std::int64_t step = Game->stage.physics->Steps();
    if (step != m_listStep) {
        m_listStep = step;
        m_listings = 0;
    }
    if (m_listings >= ZT_RUN_BUDGET::kMoveListings) {
        return false;
    }
    ++m_listings;
    return true;
}

void ZT_BODY::DropFixtures() {
    while (B2Body->GetFixtureList() != nullptr) {
        B2Body->DestroyFixture(B2Body->GetFixtureList());
    }
    LastFixture = nullptr;
    Game->budget.GiveBackBody(Object->Charge);
    Game->budget.SetContacts(m_world->GetContactCount());
}

bool ZT_BODY::Place(const b2Transform& pose, float angle) {
    if (!List()) {
        return false;
    }
    const bool entering = !B2Body->IsEnabled();
    if (!PayListing(&pose, false, entering ? ZT_RUN_PHYSICS : ZT_RUN_RELISTS)) {
        if (!entering) {
            return false; // a move left out
        }
        // Where it is first placed its pairs cannot be paid: its fixtures are not kept, so that no
        // body asks again every frame.
        DropFixtures();
    }
    B2Body->SetTransform(pose.p, angle);
    if (entering) {
        B2Body->SetEnabled(true); // its fixtures enter the broad phase here, where they were paid
    }
    return true;
}

void ZT_BODY::Warn(const std::string& text) {
    if (!m_warned) {
        m_warned = true;
        if (Game != nullptr) {
            Game->warnings.Say(text);
        } else {
            QD_LogArchive(hvn::LogKind::Warning, text);
        }
    }
}

void ZT_BODY::Skip(const char* why) { Warn(std::string("A physics shape is skipped: ") + why); }

bool ZT_BODY::BuildPolygon(b2PolygonShape& polygon, const QD_OBJECT_SHAPE& s, float cx, float cy, float angle) {
    const std::int32_t n = s.NUM >= 0 && s.NUM <= QD_OBJECT_SHAPE::kMaxVertices ? s.NUM : 0;
    float xs[QD_OBJECT_SHAPE::kMaxVertices];
    float ys[QD_OBJECT_SHAPE::kMaxVertices];
    for (std::int32_t i = 0; i < n; ++i) {
        if (!WithinPixels(s.SX[i]) || !WithinPixels(s.SY[i])) {
            Skip("a vertex lies too far out");
            return false;
        }
        xs[i] = static_cast<float>(s.SX[i]) / kScale;
        ys[i] = static_cast<float>(s.SY[i]) / kScale;
    }
    if (n != s.NUM || !SetPolygon(polygon, xs, ys, n, cx, cy, angle)) {
        Skip("a polygon needs 3 to 8 vertices");
        return false;
    }
    if (FanArea(polygon) < 0.0f) {
        // Wound the other way round: the same region with the vertices in reverse order.
        std::reverse(xs, xs + n);
        std::reverse(ys, ys + n);
        SetPolygon(polygon, xs, ys, n, cx, cy, angle);
    }
    return true;
}

bool ZT_BODY::KeepsInertia(const b2Shape* added, float density) const {
    // Box2D redoes no mass at density 0; nor does it centre the inertia of a body that cannot turn.
    if (density == 0.0f || B2Body->GetType() != b2_dynamicBody || B2Body->IsFixedRotation()) {
        return true;
    }
    const MassInertia inertia = ResetMassInertia(*B2Body, added, density);
    return inertia.centred > kInertiaShare * inertia.origin;
}

void ZT_BODY::AddShape(const QD_OBJECT_SHAPE& s, const void* fixtureDef) {
    b2FixtureDef fd = *static_cast<const b2FixtureDef*>(fixtureDef);
    if (s.TYPE != QD_OBJECT_SHAPE::kRectangle && s.TYPE != QD_OBJECT_SHAPE::kCircle &&
        s.TYPE != QD_OBJECT_SHAPE::kPolygon) {
        return;
    }
    if (!WithinPixels(s.X) || !WithinPixels(s.Y) || !WithinPixels(s.SX[0]) || !WithinPixels(s.SY[0])) {
        Skip("it lies too far out");
        return;
    }
    const float cx = static_cast<float>(s.X) / kScale;
    const float cy = static_cast<float>(s.Y) / kScale;
    const float angle = static_cast<float>(s.ANGLE) * kDegrees;
    b2PolygonShape polygon;
    b2CircleShape circle;
    switch (s.TYPE) {
    case QD_OBJECT_SHAPE::kRectangle:
        // A negative side is the box wound the other way round: the same region.
        polygon.SetAsBox(std::fabs(static_cast<float>(s.SX[0])) / 2.0f / kScale,
                         std::fabs(static_cast<float>(s.SY[0])) / 2.0f / kScale, b2Vec2(cx, cy), angle);
        fd.shape = &polygon;
        break;
    case QD_OBJECT_SHAPE::kCircle:
        if (s.SX[0] <= 0) {
            Skip("a circle needs a radius above 0");
            return;
        }
        circle.m_radius = static_cast<float>(s.SX[0]) / kScale;
        circle.m_p.Set(cx, cy);
        fd.shape = &circle;
        break;
    default:
        if (!BuildPolygon(polygon, s, cx, cy, angle)) {
            return;
        }
        fd.shape = &polygon;
        break;
    }
    // b2PolygonShape::ComputeMass asserts an area above b2_epsilon (zero sides, collinear points).
    if (fd.shape == &polygon && !(FanArea(polygon) > b2_epsilon)) {
        Skip("it has no area");
        return;
    }
    // A body of density 0 has no mass yet: its shapes are held to what density 1 gives them, and a
    // later density change to its own figures.
    if (!KeepsInertia(fd.shape, fd.density > 0.0f ? fd.density : 1.0f)) {
        Skip("it is too small for its distance from the body's centre");
        return;
    }
    LastFixture = B2Body->CreateFixture(&fd);
}

void ZT_BODY::Create(ZT_GAME* game, const QD_OBJECT* def, ZT_OBJECT* object, bool shapes) {
    Game = game;
    Def = def;
    Object = object;
    PhysicsDriven = def->B2_PHYSICS ? 1 : 0;
    if (game == nullptr || game->stage.physics == nullptr) {
        return;
    }
    b2World& world = game->stage.physics->World();
    if (world.IsLocked()) {
        return;
    }
    b2BodyDef bd;
    bd.type = BodyType(def->B2_RIGID);
    bd.position.Set(kStartMetres, kStartMetres);
    bd.allowSleep = false;
    bd.awake = true;
    // Out of the world until it is placed, where it pays its pairs (Place).
    bd.enabled = false;
    bd.fixedRotation = def->B2_FIXEDROT;
    bd.bullet = def->B2_BULLET;
    bd.gravityScale = UsableCoefficient(def->B2_GRAVITY, true);
    B2Body = world.CreateBody(&bd);
    m_world = &world;
    if (B2Body == nullptr) {
        return;
    }
    b2FixtureDef fd;
    fd.friction = UsableCoefficient(def->B2_FRICTION, false);
    fd.restitution = UsableCoefficient(def->B2_RESTITUTION, false);
    if (!(fd.friction == def->B2_FRICTION && fd.restitution == def->B2_RESTITUTION && bd.gravityScale == def->B2_GRAVITY)) {
        Warn(kCoefficientWarning);
    }
    fd.density = UsableDensity(def->B2_DENSITY);
    if (!(fd.density == def->B2_DENSITY)) {
        Warn(kDensityWarning);
    }
    fd.isSensor = false;
    fd.filter.categoryBits = static_cast<uint16>(def->B2_CATE);
    fd.filter.maskBits = static_cast<uint16>(def->B2_MASK);
    fd.filter.groupIndex = static_cast<int16>(def->B2_GROUP);
    m_category = fd.filter.categoryBits;
    m_mask = fd.filter.maskBits;
    m_group = fd.filter.groupIndex;
    if (shapes && List()) {
        for (std::int32_t i = 0; i < def->shapes.Count(); ++i) {
            AddShape(def->shapes[i], &fd);
        }
    }
    FirstFrame = 1;
}

void ZT_BODY::Sync() {
    if (B2Body == nullptr || Object == nullptr) {
        return;
    }
    ZT_OBJECT& o = *Object;
    if (FirstFrame != 0) {
        const float angle = static_cast<float>(o.World.Angle) * kToRadians;
        const b2Transform pose(b2Vec2(o.World.Pos.x / kScale, o.World.Pos.y / kScale), b2Rot(angle));
        if (!Place(pose, angle)) {
            return; // the pose is taken at the next update
        }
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
    o.Angle = QD_FloatToInt(B2Body->GetAngle() * kToUnits);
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
    const float angle = static_cast<float>(o.World.Angle) * kToRadians;
    const b2Transform pose(b2Vec2(o.World.Pos.x / kScale, o.World.Pos.y / kScale), b2Rot(angle));
    Place(pose, angle);
    if (type != b2_staticBody) {
        const b2Vec2 v(o.World.PhysVel.x, o.World.PhysVel.y);
        B2Body->SetLinearVelocity(v);
        if (v.x != 0.0f || v.y != 0.0f) {
            B2Body->SetAwake(true);
        }
    }
}

void ZT_BODY::Scroll(float dx, float dy) {
    // A body not yet placed takes its place from its object when it is: nothing to move.
    if (B2Body == nullptr || !B2Body->IsEnabled() || !List()) {
        return;
    }
    const b2Vec2 p = B2Body->GetPosition();
    const b2Transform pose(b2Vec2(p.x + dx / kScale, p.y + dy / kScale), b2Rot(B2Body->GetAngle()));
    if (PayListing(&pose, false)) {
        B2Body->SetTransform(pose.p, B2Body->GetAngle());
    }
}

void ZT_BODY::SetParams(const ZT_BODY_PARAMS& params) {
    if (B2Body == nullptr) {
        if ((params.Flags & ZT_BODY_PARAMS::kPhysics) != 0) {
            PhysicsDriven = params.Physics != 0 ? 1 : 0;
        }
        return;
    }
    std::uint32_t f = params.Flags;
    const float density = UsableDensity(params.Density);
    if ((f & ZT_BODY_PARAMS::kDensity) != 0 && !(density == params.Density)) {
        Warn(kDensityWarning);
    }
    if ((f & ZT_BODY_PARAMS::kDensity) != 0 && !KeepsInertia(nullptr, density)) {
        Warn("A physics density change is refused: at it the body's shapes keep no inertia about its centre");
        f &= ~ZT_BODY_PARAMS::kDensity;
    }
    const float friction = UsableCoefficient(params.Friction, false);
    const float restitution = UsableCoefficient(params.Restitution, false);
    const float gravity = UsableCoefficient(params.Gravity, true);
    if (((f & ZT_BODY_PARAMS::kFriction) != 0 && !(friction == params.Friction)) ||
        ((f & ZT_BODY_PARAMS::kRestitution) != 0 && !(restitution == params.Restitution)) ||
        ((f & ZT_BODY_PARAMS::kGravity) != 0 && !(gravity == params.Gravity))) {
        Warn(kCoefficientWarning);
    }
    for (b2Fixture* fixture = B2Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
        if ((f & ZT_BODY_PARAMS::kDensity) != 0) {
            fixture->SetDensity(density); // asserts a finite density of at least 0
        }
        if ((f & ZT_BODY_PARAMS::kFriction) != 0) {
            fixture->SetFriction(friction);
        }
        if ((f & ZT_BODY_PARAMS::kRestitution) != 0) {
            fixture->SetRestitution(restitution);
        }
        if ((f & ZT_BODY_PARAMS::kGravity) != 0) {
            B2Body->SetGravityScale(gravity);
        }
    }
    // Every fixture has the body's filter: made with it, changed only together.
    if ((f & ZT_BODY_PARAMS::kGroup) != 0) {
        m_group = static_cast<std::int16_t>(params.Group);
    }
    if ((f & ZT_BODY_PARAMS::kMask) != 0) {
        m_mask = static_cast<std::uint16_t>(params.Mask);
    }
    if ((f & ZT_BODY_PARAMS::kCategory) != 0) {
        m_category = static_cast<std::uint16_t>(params.Category);
    }
    if ((f & (ZT_BODY_PARAMS::kGroup | ZT_BODY_PARAMS::kMask | ZT_BODY_PARAMS::kCategory)) != 0 && !m_filterAsked &&
        Game->stage.physics != nullptr) {
        m_filterAsked = true;
        Game->stage.physics->FilterAsked();
    }
    if ((f & ZT_BODY_PARAMS::kDensity) != 0) {
        B2Body->ResetMassData(); // Box2D does not redo the mass when a density changes
    }
    if ((f & ZT_BODY_PARAMS::kPhysics) != 0) {
        PhysicsDriven = params.Physics != 0 ? 1 : 0;
    }
}

std::int64_t ZT_BODY::RELIST_COUNT::Work() const noexcept {
    return visits * ZT_RUN_BUDGET::kContactVisitWork + pairs * ZT_RUN_BUDGET::kRelistPairWork;
}

ZT_BODY::RELIST_COUNT ZT_BODY::ListingCount(const b2Body& body, const b2Transform* to, bool refilter,
                                            std::int64_t limit) {
    const b2World& world = *body.GetWorld();
    const bool entering = !body.IsEnabled();
    if (entering && to == nullptr) {
        return {}; // out of the world: nothing listed
    }
    RelistQuery query(body, limit);
    for (const b2Fixture* f = body.GetFixtureList(); f != nullptr && query.count.Work() <= limit; f = f->GetNext()) {
        if (refilter) {
            query.count.visits += query.BodyEdges(); // Refilter flags its contacts from the body's list
        }
        for (std::int32_t child = 0; child < f->GetShape()->GetChildCount(); ++child) {
            b2AABB box;
            if (entering) {
                f->GetShape()->ComputeAABB(&box, *to, child);
            } else if (box = f->GetAABB(child); to != nullptr && !MoveRelists(*f, child, *to, box)) {
                continue;
            }
            const b2Vec2 margin(kExtension, kExtension);
            box.lowerBound -= margin;
            box.upperBound += margin;
            world.QueryAABB(&query, box);
        }
    }
    return query.count;
}

bool ZT_BODY::PayListing(const b2Transform* to, bool refilter, ZT_RUN_KIND kind) {
    ZT_RUN_BUDGET& budget = Game->budget;
    return budget.ChargeListing(kind, ListingCount(*B2Body, to, refilter, budget.ListingRoom()).Work());
}

std::int32_t ZT_BODY::ApplyFilter() {
    if (!m_filterAsked || B2Body == nullptr) {
        return 0;
    }
    b2Filter filter;
    filter.categoryBits = m_category;
    filter.maskBits = m_mask;
    filter.groupIndex = m_group;
    const b2Fixture* first = B2Body->GetFixtureList();
    if (first == nullptr || (first->GetFilterData().categoryBits == filter.categoryBits &&
                             first->GetFilterData().maskBits == filter.maskBits &&
                             first->GetFilterData().groupIndex == filter.groupIndex)) {
        m_filterAsked = false; // the filter they have: nothing to list again
        return 0;
    }
    if (!List()) {
        Game->stage.physics->FilterAsked(); // the next step's
        return 0;
    }
    m_filterAsked = false;
    if (!PayListing(nullptr, true)) {
        // Dropped whole: the fixtures keep their filter, and a later change of one field does not
        // bring back the others refused here.
        m_category = first->GetFilterData().categoryBits;
        m_mask = first->GetFilterData().maskBits;
        m_group = first->GetFilterData().groupIndex;
        return 0;
    }
    std::int32_t refiltered = 0;
    for (b2Fixture* fixture = B2Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
        fixture->SetFilterData(filter); // refilters the fixture's contacts and lists it
        ++refiltered;
    }
    return refiltered;
}
