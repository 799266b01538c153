#pragma once
// ZT_BODY: the Box2D body of a runtime object whose character enables physics. It builds the body
// and its fixtures from the character's settings, takes the object's pose on the first sync, reads
// the body back into the object each later frame, pushes the object's pose, velocity and force
// into it, and applies the task script's parameter changes. 32 pixels make a metre.
// Application thread only.
#include <cstdint>
#include <string>

#include "QD/runtime/zt_run_budget.hpp"

class QD_OBJECT;
class ZT_GAME;
class b2Body;
class b2Fixture;
class b2World;
class b2PolygonShape;
class b2Shape;
struct b2Transform;
struct QD_OBJECT_SHAPE;
struct ZT_OBJECT;

// A parameter block of the script's physics "Params." command; Flags selects what changes.
struct ZT_BODY_PARAMS {
    enum : std::uint32_t {
        kDensity = 0x1,
        kFriction = 0x2,
        kRestitution = 0x4,
        kGravity = 0x8,
        kGroup = 0x20,
        kMask = 0x40,
        kCategory = 0x80,
        kPhysics = 0x100,
    };
    std::uint32_t Flags = 0;
    float Density = 0.0f;
    float Friction = 0.0f;
    float Restitution = 0.0f;
    float Gravity = 0.0f;
    std::int32_t Group = 0;
    std::int32_t Mask = 0;
    std::int32_t Category = 0;
    std::int32_t Physics = 0; // not 0: physics-driven
};

class ZT_BODY {
public:
    static constexpr std::int32_t kStaticChild = 3; // B2_RIGID of a static body never read back
    // Whether a character's B2_RIGID makes a dynamic body (0 and 3 static, 1 kinematic).
    static constexpr bool Dynamic(std::int32_t rigid) noexcept { return rigid == 2; }

    ZT_BODY() = default;
    ~ZT_BODY();
    ZT_BODY(const ZT_BODY&) = delete;
    ZT_BODY& operator=(const ZT_BODY&) = delete;

    // Makes the body in the game's world (none without a world, or while the world refuses) and
    // one fixture per shape record of a known type that Box2D can take: a shape without area,
    // too far out, or too small for its distance from the centre of a turning body is skipped
    // with a warning (one per body); a polygon or rectangle wound the wrong way is reversed.
    // Without `shapes` (the run-time budget refused them) the body gets no fixture. The body is
    // made at the far start point out of the world's steps (disabled: no broad-phase entry, no
    // contact, no motion) and enters the world where it is first placed (Sync, Push), paying its
    // pairs there: bodies made in one step never pile at the start point, whenever the world
    // steps. Where the budget cannot pay them, its fixtures are removed (the body has no entry
    // yet: nothing for the engine to take out) and the body's charge given back.
    void Create(ZT_GAME* game, const QD_OBJECT* def, ZT_OBJECT* object, bool shapes = true);
    // First call: the body takes the object's pose (and a physics-driven dynamic body its
    // velocity), at a later update when the budget cannot pay the listing. Later calls read the
    // body back into the object's local block. Every move into Box2D (here, Push, Scroll) is
    // charged as PayListing says, and left out when refused.
    void Sync();
    // The end of the object's update: force, and unless physics-driven, pose and velocity.
    void Push();
    // A density change also redoes the body's mass; one at which a turning body would keep no
    // inertia about its centre of mass is left out, with a warning (one per body). A filter
    // change (group, mask, category) is kept for ApplyFilter: each refilter lists every fixture
    // in Box2D's move buffer again.
    void SetParams(const ZT_BODY_PARAMS& params);
    // The filter changes asked since the last call, together, on every fixture once; the
    // fixtures refiltered (0 when none was asked, or the fixtures have that filter already). The
    // change is charged to the run-time budget for this step at what listing the fixtures again
    // costs (ListingCount); one the budget refuses is dropped whole, the fixtures keeping their
    // filter and a later change starting from it. ZT_PHYSICS::Step calls it before the world's step.
    std::int32_t ApplyFilter();
    // What listing `body`'s fixtures again makes Box2D do at the next world step, from the world
    // as it is: the pairs of two bodies the broad phase lists and the contact-list entries walked
    // for them (AddPair walks one body's list for each) and, for a refilter, by Refilter (the
    // body's list once a fixture). `to`: the pose a SetTransform moves the body to, listing only
    // the fixtures whose boxes leave Box2D's grown boxes (every fixture of a body not yet in the
    // world, which enters it there); null: every fixture where it is (a refilter; nothing for a
    // body not in the world). Counting stops once Work() passes `limit`.
    struct RELIST_COUNT {
        std::int64_t visits = 0;
        std::int64_t pairs = 0;
        std::int64_t Work() const noexcept;
    };
    static RELIST_COUNT ListingCount(const b2Body& body, const b2Transform* to, bool refilter, std::int64_t limit);
    bool FilterAsked() const noexcept { return m_filterAsked; }
    // A physics-driven body moves with a layer's scroll (pixels per step), keeping its angle.
    void Scroll(float dx, float dy);

    // Fills a shape with the vertices as given (no hull), turned by `angle` radians and moved by
    // (cx, cy) metres; false (shape untouched) for a count outside 3 to 8.
    static bool SetPolygon(b2PolygonShape& shape, const float* xs, const float* ys, std::int32_t count, float cx,
                           float cy, float angle);
    // What Box2D is given for a density: 0 for NaN and values up to 0, else the value brought
    // into 1e-6 to 1e6.
    static float UsableDensity(float density) noexcept;
    // What Box2D is given for a friction or restitution (0 to 1e6) or a gravity scale
    // (signedValue: -1e6 to 1e6): 0 for NaN, else the value brought into the range.
    static float UsableCoefficient(float value, bool signedValue) noexcept;

    ZT_GAME* Game = nullptr;
    const QD_OBJECT* Def = nullptr;
    ZT_OBJECT* Object = nullptr;
    b2Body* B2Body = nullptr;
    b2Fixture* LastFixture = nullptr;
    std::uint8_t FirstFrame = 0;
    std::uint8_t PhysicsDriven = 0;

private:
    void AddShape(const QD_OBJECT_SHAPE& shape, const void* fixtureDef);
    bool BuildPolygon(b2PolygonShape& polygon, const QD_OBJECT_SHAPE& shape, float cx, float cy, float angle);
    // False when, its fixtures (and `added`, when given) all at `density`, the body would turn with
    // an inertia about its centre of mass where Box2D's assertion could fail.
    bool KeepsInertia(const b2Shape* added, float density) const;
    void Skip(const char* why);
    void Warn(const std::string& text); // the first of a body only
    // Counts one listing of the fixtures in Box2D's move buffer (a placing, a SetTransform, a
    // refilter) for this world step; false, counting nothing, once the step has had
    // ZT_RUN_BUDGET::kMoveListings, which the run-time budget's figures assume. A step's own calls
    // (first sync, scroll, push, filter) stay within them.
    bool List();
    // Charges the listing (ListingCount) to the run-time budget for the next world step; false
    // when the budget refuses it (a refusal of `kind`), and the listing is then not made.
    bool PayListing(const b2Transform* to, bool refilter, ZT_RUN_KIND kind = ZT_RUN_RELISTS);
    // Moves the body to `pose` (at `angle`) when a listing is left and the budget pays it; false,
    // changing nothing, otherwise. At the first placement a listing the budget refuses removes the
    // fixtures (a refusal of ZT_RUN_PHYSICS) and the body is placed without them.
    bool Place(const b2Transform& pose, float angle);
    void DropFixtures();
    std::int64_t m_listStep = -1; // the world step m_listings counts for
    std::int32_t m_listings = 0;
    // The filter asked by SetParams and not yet applied.
    bool m_filterAsked = false;
    std::int16_t m_group = 0;
    std::uint16_t m_mask = 0;
    std::uint16_t m_category = 0;
    bool m_warned = false;
    b2World* m_world = nullptr; // the world the body lives in

};
