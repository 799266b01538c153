#pragma once
// ZT_RUN_BUDGET: what a running game's data may ask of every step's work and of memory, as the
// load budget is for loading. The parts whose cost is a product of data-driven counts (drawing-
// effect grids, joint chains, hit-box cells, physics fixtures and the pairs between them) are
// charged when they are made or changed, at fixed figures computed from the counts alone, never
// from measured time or memory: the player, the runner and a replay charge and refuse alike.
// An object holds its charges (ZT_RUN_CHARGE) and gives them back when it is freed.
//
// The physics engine's contacts are charged while they last, from the world's own count: Box2D
// makes them within its step, and asks the world's contact filter (ZT_PHYSICS) before each.
//
// A body listed again in the physics engine's broad phase (made, moved, refiltered) is work of one
// step, not a part held: it is charged for the world step that does it, from the world as it is
// then, against what the held parts leave of the step's work.
//
// A part the budget cannot pay is not made: effects and joints are left out of the object, a
// body is made without its fixtures, a pattern collides with its stored boxes instead of their
// cells (or with none). The first refusal of each kind in a game logs one warning.
//
// The lists that script cells append to are charged the same way: each barrage emitter and each
// pending formation holds its charge in a ZT_RUN_ENTRY, which gives it back when the record is
// deleted, on whichever path. Past the budget the emitter or formation is not made.
// Application thread only.
#include <array>
#include <cstddef>
#include <cstdint>

class QD_OBJECT;
struct QD_SPRITE_PATTERN;

enum ZT_RUN_KIND : std::int32_t {
    ZT_RUN_EFFECTS = 0,   // effect grid vertices
    ZT_RUN_JOINTS = 1,    // joint steps a frame, joints and the tracking history
    ZT_RUN_HIT_CELLS = 2, // the boxes an object's sets copy from its pattern every step
    ZT_RUN_PHYSICS = 3,   // fixtures and the pairs between them, of two bodies or of one
    ZT_RUN_OBJECT_KINDS = 4, // the kinds above are parts of objects, held in ZT_RUN_CHARGE
    ZT_RUN_EMITTERS = 4,     // barrage emitters
    ZT_RUN_FORMATIONS = 5,   // pending formations with their member lists
    ZT_RUN_RELISTS = 6,      // a body's fixtures listed again: the broad phase's work at the next step
    ZT_RUN_CONTACTS = 7,     // contacts the physics engine holds
    ZT_RUN_KINDS = 8,
};

// Work a step (units of about a nanosecond on the reference machine) and bytes held.
struct ZT_RUN_COST {
    std::int64_t work = 0;
    std::int64_t bytes = 0;
};

// What the budget holds for one object. Plain data: the object's leading part is zeroed when its
// slot is handed out, by which time the charge was given back.
struct ZT_RUN_CHARGE {
    std::array<ZT_RUN_COST, ZT_RUN_OBJECT_KINDS> held;
    std::int32_t fixtures;             // of the object's body, for its pairs
    std::uint8_t dynamicBody;          // the body is dynamic: it pairs with every body
    const QD_SPRITE_PATTERN* pattern;  // whose boxes the hit cells pay for; compared, never read
    std::uint8_t boxes;                // ZT_RUN_BUDGET::Boxes
};

class ZT_RUN_BUDGET;

// What the budget holds for one emitter or pending formation: given back when the holder is
// destroyed (or GiveBack is called), so that no path that deletes the record can leak it, and
// never twice. The budget must outlive every holder it charged.
class ZT_RUN_ENTRY {
public:
    ZT_RUN_ENTRY() = default;
    ~ZT_RUN_ENTRY() { GiveBack(); }
    ZT_RUN_ENTRY(const ZT_RUN_ENTRY&) = delete;
    ZT_RUN_ENTRY& operator=(const ZT_RUN_ENTRY&) = delete;

    void GiveBack() noexcept;

private:
    friend class ZT_RUN_BUDGET;
    ZT_RUN_BUDGET* m_budget = nullptr;
    ZT_RUN_KIND m_kind = ZT_RUN_EMITTERS;
    ZT_RUN_COST m_cost;
};

class ZT_RUN_BUDGET {
public:
    // ---- per-unit figures: nanoseconds a unit takes on the reference machine, timed once with
    // bench/bench_run_budget.cpp and rounded (the tracking history's alone is estimated);
    // constants, so that every run charges alike.
    // An effect vertex: its effect's step, Apply and the draw's pass over every effect at it.
    static constexpr std::int64_t kEffectVertexWork = 12;
    static constexpr std::int64_t kEffectVertexBytes = 32; // sizeof(ZT_VERTEX)
    // A joint step: one joint of a forward pass, or of a control's own pass (sin, cos, atan2).
    static constexpr std::int64_t kJointStepWork = 10;
    // A joint's record with its draw quad (4 vertices) and flag.
    static constexpr std::int64_t kJointBytes = 256;
    // A tracking history entry: moved one place every step. Not timed: a 12-byte move, estimated.
    static constexpr std::int64_t kTrailPointWork = 1;
    static constexpr std::int64_t kTrailPointBytes = 12;
    // A hit-box cell: copied (and turned) into the object's set every step; the set keeps up to
    // twice its count.
    static constexpr std::int64_t kCellWork = 4;
    static constexpr std::int64_t kCellBytes = 32;
    // A fixture: its body's share of a world step and its broad-phase proxy moved; Box2D's
    // fixture, shape and tree node.
    static constexpr std::int64_t kFixtureWork = 350;
    static constexpr std::int64_t kFixtureBytes = 256;
    // A contact: updated and solved every step while the two fixtures' grown boxes overlap; Box2D's
    // contact. Timed at 8 velocity and 3 position iterations; the solver's share grows with them,
    // so a world of more iterations charges each contact in proportion (never less).
    static constexpr std::int64_t kPairWork = 370;
    static constexpr std::int64_t kPairIterations = 11;
    static constexpr std::int64_t kPairBytes = 256;
    // A pair of one body's own fixtures: no contact is made, but Box2D's broad phase lists it
    // whenever the fixtures move (about twice a step: the moves asked between steps, then the
    // solver's) before it drops pairs of one body. Its bytes are its share of the broad phase's
    // pair buffer: 8-byte records, grown by half, as many as its fixtures' listings.
    static constexpr std::int64_t kOwnPairWork = 70;
    // The most times a body's fixtures are listed in Box2D's move buffer between two world steps
    // (ZT_BODY: its creation, its first sync, the step's scroll and push, the step's filter
    // change); each listing is queried against every overlapping fixture.
    static constexpr std::int64_t kMoveListings = 5;
    static constexpr std::int64_t kBox2DPairBytes = 8;
    static constexpr std::int64_t kOwnPairBytes = kMoveListings * kBox2DPairBytes * 3 / 2;
    // A fixture listed again (made, moved out of its grown box, refiltered): the broad phase
    // pairs it with every fixture it overlaps, and for each pair of two bodies Box2D walks one
    // body's whole contact list before it knows whether the pair's contact exists
    // (b2ContactManager::AddPair); Refilter itself walks the body's list once a fixture. A listed
    // pair: an own pair's listing (half of kOwnPairWork, which pays two). A contact-list entry
    // walked: timed where the walks take nearly all of a step (bench_run_budget's
    // BM_ContactVisit: about 2 ns an entry as ZT_BODY::ListingCount counts them for a refilter,
    // which counts more than Box2D walks, 5 to 7 for a creation, whose walks go to the lists'
    // ends), at the slower.
    static constexpr std::int64_t kRelistPairWork = kOwnPairWork / 2;
    static constexpr std::int64_t kContactVisitWork = 6;
    // A pair of fixtures of two bodies, one of them dynamic, wherever they are: the engine moves
    // dynamic bodies within its step, where nothing here sees the move, so any two may meet. Met,
    // the broad phase lists the pair at the solver's move (once a step) as a listing lists it, and
    // a contact is charged only when the engine makes one. Its bytes: its records in the pair
    // buffer, as an own pair's.
    static constexpr std::int64_t kMeetingPairWork = kRelistPairWork;
    static constexpr std::int64_t kMeetingPairBytes = kOwnPairBytes;
    // An emitter: its Update every step (turning its offset with the owner, the visibility test,
    // the countdown: 11) with a volley every step whose ranges draw from the random generator
    // (40), and the step's pass that looks for finished ones; the bullets are objects, charged by
    // the pools. Its heap record with the allocator's header and its list slot (the list
    // doubles: up to two pointers).
    static constexpr std::int64_t kEmitterWork = 40;
    static constexpr std::int64_t kEmitterBytes = 160;
    // A pending formation: the spawn pass's visit with its owner looked up by serial (7 timed
    // over a short live list, more over a full one), and its record with the starting task's
    // view, their allocator headers and its list node. Each member of its group: a place in the
    // member list (which doubles: up to 8 bytes) and, once it appeared, its entry in the member
    // index (node, allocator header and bucket) that finds its record when it dies.
    static constexpr std::int64_t kFormationWork = 20;
    static constexpr std::int64_t kFormationBytes = 416;
    static constexpr std::int64_t kFormationMemberWork = 1;
    static constexpr std::int64_t kFormationMemberBytes = 8;
    static constexpr std::int64_t kFormationIndexBytes = 56;

    // ---- allowances and limits
    // Cells of one pattern an object copies for free: a few boxes of up to 32 x 32 pixels (16
    // cells each) for attack and defence. Every object of a full pair of pools (20,000) doing so
    // copies 1.3 M cells a step, about 5 ms, and holds 40 MB: part of the pools' own cost.
    static constexpr std::int64_t kFreeCells = 64;
    // The charged parts of all live objects together: about 6 ms of work a step and 16 MiB. These
    // bytes, the pools (made whole at the start: two of 10,000 slots of 7,392 bytes are 148 MB) and
    // the free cells are charged whole to the memory ledger when the game starts, never refused:
    // fixed figures, so that the player, the runner and a replay refuse alike whatever the machine
    // (docs/player.md, "The memory ledger and its limit").
    // Ordinary parts are far below: an object with four effects over 16 x 16 divisions costs
    // 17,000 units, an inverse chain of 32 joints 10,000, a body of 8 shapes 4,760.
    static constexpr std::int64_t kStepWork = 6'000'000;
    static constexpr std::int64_t kBytes = std::int64_t{16} << 20;

    // Which boxes an object's sets take from its pattern.
    enum Boxes : std::uint8_t { kNoBoxes = 0, kActiveBoxes = 1, kStoredBoxes = 2 };

    // ---- costs from counts
    // The character's effect grids, counted at its first object (see QD_OBJECT::effectVertices).
    ZT_RUN_COST EffectCost(const QD_OBJECT& def) noexcept;
    // The joint chain the character would get (none without ATTRIB bit 4 or joints).
    static ZT_RUN_COST JointCost(const QD_OBJECT& def) noexcept;
    // The cells past the free allowance.
    static ZT_RUN_COST CellCost(std::size_t cells) noexcept;
    // A body's fixtures with the pairs among them.
    static ZT_RUN_COST BodyCost(std::int32_t fixtures) noexcept;
    // The pairs among a body's own fixtures: n (n - 1) / 2.
    static std::int64_t OwnPairs(std::int32_t fixtures) noexcept;
    static ZT_RUN_COST EmitterCost() noexcept { return {kEmitterWork, kEmitterBytes}; }
    // A formation of a group of `members` (the 16 the member list keeps inline are in the record).
    static ZT_RUN_COST FormationCost(std::size_t members) noexcept;
    // Joint steps one update of a chain makes: the inverse control runs a forward pass before
    // each joint.
    static std::int64_t JointSteps(std::int32_t control, std::size_t joints) noexcept;

    // Takes the cost of a part of `kind` into the holder. False, taking nothing, when it would
    // pass a limit; the first refusal of the kind logs a warning.
    bool Charge(ZT_RUN_CHARGE& holder, ZT_RUN_KIND kind, ZT_RUN_COST cost);
    // The same for an emitter or a formation (kind ZT_RUN_EMITTERS or ZT_RUN_FORMATIONS), counted
    // among Entries; what the holder held before is given back first.
    bool Charge(ZT_RUN_ENTRY& holder, ZT_RUN_KIND kind, ZT_RUN_COST cost);
    // The world's solver iterations a step (velocity plus position), which scale a pair's work.
    void SetPhysicsIterations(std::int32_t iterations) noexcept;
    // Work one contact costs in this game's world.
    std::int64_t PairWork() const noexcept { return m_pairWork; }
    // A body's fixtures with their pairs among themselves and, at kMeetingPairWork, with the live
    // bodies' fixtures that Box2D may make a contact of: those of every body for a dynamic body,
    // of dynamic bodies for a static or kinematic one (two bodies neither dynamic never touch:
    // b2Body::ShouldCollide). False as Charge. The contacts are charged when the engine makes them
    // (ContactFits); what a body placed on others lists there, as a listing (ChargeListing).
    bool ChargeBody(ZT_RUN_CHARGE& holder, std::int32_t fixtures, bool dynamic);
    // Whether the world, holding `contacts`, may make one more within what the held parts and the
    // step's listings leave; the world's contact filter asks it for each new contact, and refuses
    // the contact (RefuseContact) when not.
    bool ContactFits(std::int64_t contacts) const noexcept;
    void RefuseContact() { Refuse(ZT_RUN_CONTACTS); }
    // The contacts the world holds, charged while they last: set after each world step and when
    // bodies or the world go.
    void SetContacts(std::int64_t contacts) noexcept { m_contacts = contacts; }
    // The boxes the object's sets take this step from its pattern (null: none): on a change of
    // pattern the old one's cells are given back and the new one's charged, its active lists,
    // else (a divided pattern) its stored boxes, else none.
    Boxes PatternBoxes(ZT_RUN_CHARGE& holder, const QD_SPRITE_PATTERN* pattern);
    // Gives back the body's fixtures and pairs the holder holds (its fixtures were not kept).
    void GiveBackBody(ZT_RUN_CHARGE& holder) noexcept;
    // Gives back everything the holder holds and empties it.
    void GiveBack(ZT_RUN_CHARGE& holder) noexcept;
    // What the listings before one world step may count, paid or refused: counting a pair took
    // about 13 ns where it is charged 35 (kRelistPairWork; estimated from the case below, not
    // timed alone), so a step's counts take well under the step they guard, however many
    // listings the budget refuses. Without it every refused listing counted again up to the room
    // left: 400 static bodies of 8 circles piled at the point bodies were made at took 73 ms to
    // count for a world step of 0.01 ms. Placed at one point in one step (bodies now enter the
    // world where they are placed), they count 3.9 ms for a step of 4.7 ms (bench_run_budget's
    // BM_NewBodiesCountAndStep).
    static constexpr std::int64_t kStepCountWork = kStepWork;
    // What a listing (ZT_BODY::ListingCount) may count before the next world step: the room the
    // held parts and the step's earlier listings leave, within what the step's counts may still
    // take. A count stops once it passes it.
    std::int64_t ListingRoom() const noexcept;
    // Work of the next world step only, a listing counted within ListingRoom (its refusal counts as
    // `kind`'s): false, taking nothing, when the count passed the room; the first refusal of the
    // kind logs a warning. What was counted is taken from the step's counting either way.
    bool ChargeListing(ZT_RUN_KIND kind, std::int64_t work);
    // The world stepped: the work charged for it is done.
    void NewStep() noexcept {
        m_lastStepWork = m_stepWork;
        m_lastStepCounted = m_stepCounted;
        m_stepWork = 0;
        m_stepCounted = 0;
    }

    // ---- what a fuzz target or a test reads after a step
    std::int64_t SpentWork() const noexcept {
        return m_spent.work + m_pairs * kMeetingPairWork + m_contacts * m_pairWork;
    }
    std::int64_t SpentBytes() const noexcept {
        return m_spent.bytes + m_pairs * kMeetingPairBytes + m_contacts * kPairBytes;
    }
    ZT_RUN_COST Spent(ZT_RUN_KIND kind) const noexcept { return m_byKind[static_cast<std::size_t>(kind)]; }
    std::int64_t Refusals(ZT_RUN_KIND kind) const noexcept { return m_refusals[static_cast<std::size_t>(kind)]; }
    std::int64_t Fixtures() const noexcept { return m_fixtures; }
    // The next world step's own work charged so far (ChargeListing), beside the held parts'
    // SpentWork.
    std::int64_t StepWork() const noexcept { return m_stepWork; }
    // What was charged for the world's last step.
    std::int64_t LastStepWork() const noexcept { return m_lastStepWork; }
    // What the listings before the world's last step counted, paid or refused.
    std::int64_t LastStepCounted() const noexcept { return m_lastStepCounted; }
    // Pairs between fixtures of different bodies, one of them dynamic.
    std::int64_t Pairs() const noexcept { return m_pairs; }
    // The contacts charged: the world's count after its last step.
    std::int64_t Contacts() const noexcept { return m_contacts; }
    // Emitters or pending formations the budget holds a charge for.
    std::int64_t Entries(ZT_RUN_KIND kind) const noexcept { return m_entries[static_cast<std::size_t>(kind)]; }
    // Effect settings walked to count characters' effect grids.
    std::int64_t EffectSettingsWalked() const noexcept { return m_effectSettingsWalked; }

private:
    friend class ZT_RUN_ENTRY;
    bool Fits(ZT_RUN_COST cost) const noexcept;
    void GiveBack(ZT_RUN_ENTRY& holder) noexcept;
    void Refuse(ZT_RUN_KIND kind);
    void Take(ZT_RUN_CHARGE& holder, ZT_RUN_KIND kind, ZT_RUN_COST cost) noexcept;
    void Drop(ZT_RUN_CHARGE& holder, ZT_RUN_KIND kind) noexcept;
    // The pairs a body of `fixtures` makes with the live bodies other than itself.
    std::int64_t PairsWith(std::int32_t fixtures, bool dynamic) const noexcept;

    ZT_RUN_COST m_spent;
    std::array<ZT_RUN_COST, ZT_RUN_KINDS> m_byKind{};
    std::array<std::int64_t, ZT_RUN_KINDS> m_refusals{};
    std::array<std::int64_t, ZT_RUN_KINDS> m_entries{};
    std::int64_t m_fixtures = 0;      // of every live body
    std::int64_t m_dynamicFixtures = 0; // of the live dynamic bodies
    std::int64_t m_pairs = 0;
    std::int64_t m_contacts = 0;
    std::int64_t m_effectSettingsWalked = 0;
    std::int64_t m_stepWork = 0;
    std::int64_t m_lastStepWork = 0;
    std::int64_t m_stepCounted = 0;
    std::int64_t m_lastStepCounted = 0;
    std::int64_t m_pairWork = kPairWork;
};

// Box2D sizes its broad-phase buffers with 32-bit counts and byte sizes. One pass lists each pair
// of fixtures at most kMoveListings times into its pair buffer and each fixture as often into its
// move buffer (4 bytes, doubled as it grows); every pair and fixture the world can hold is charged
// at least those bytes, so both buffers stay within the budget's bytes, below an int32's reach.
static_assert(ZT_RUN_BUDGET::kMeetingPairBytes >= ZT_RUN_BUDGET::kOwnPairBytes);
static_assert(ZT_RUN_BUDGET::kFixtureBytes >= ZT_RUN_BUDGET::kMoveListings * 4 * 2);
static_assert(ZT_RUN_BUDGET::kBytes < std::int64_t{INT32_MAX});
