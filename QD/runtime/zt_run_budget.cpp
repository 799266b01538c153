/*
 * Prices parts of a running game from their counts and admits each one only while the totals stay
 * within fixed limits of work and bytes. Cost functions turn a count into a price, a fit test
 * compares it with what is left, and an accepted charge is written to its holder and to the shared
 * totals together, so that giving back subtracts exactly what was added. Pairs between bodies and
 * contacts are kept as plain counts and priced when the totals are read. Listings draw on separate
 * tallies that start again with every world step.
 */
#include "QD/runtime/zt_run_budget.hpp"

#include <algorithm>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_array.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_sprite_pattern.hpp"
#include "QD/runtime/zt_jointset.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_object_eff.hpp"

namespace {

// Indexed by ZT_RUN_KIND, so the order must follow the enum; a kind added without its text here
// would leave a null pointer for the log.
constexpr const char* kRefused[ZT_RUN_KINDS] = {
    "The run-time budget refuses drawing effects: objects past it are made without their effects",
    "The run-time budget refuses joint chains: objects past it are made without their joints",
    "The run-time budget refuses hit-box cells: patterns past it collide with their undivided boxes, or none",
    "The run-time budget refuses physics shapes: bodies past it are made without fixtures",
    "The run-time budget refuses barrage emitters: barrages started past it are not made",
    "The run-time budget refuses formations: formations started past it are not made",
    "The run-time budget refuses physics moves and filter changes: bodies past it keep their place or filter",
    "The run-time budget refuses physics contacts: shapes past it pass through each other",
};

} // namespace

ZT_RUN_COST ZT_RUN_BUDGET::EffectCost(const QD_OBJECT& def) noexcept {
    // A negative count means not counted yet. The result is stored in the definition itself, so
    // later objects of the same character skip the walk over its effects.
    if (def.effectVertices < 0) {
        def.effectVertices = ZT_OBJECT_EFF::GridVertices(def);
        m_effectSettingsWalked += static_cast<std::int64_t>(def.effects.size());
    }
    const std::int64_t vertices = def.effectVertices;
    return {vertices * kEffectVertexWork, vertices * kEffectVertexBytes};
}

std::int64_t ZT_RUN_BUDGET::JointSteps(std::int32_t control, std::size_t joints) noexcept {
    const auto n = static_cast<std::int64_t>(joints);
    // For 32 joints the inverse control gives 32 * 32 = 1,024 steps, any other control 32.
    return control == ZT_JOINTSET::kInverse ? n * n : n;
}

ZT_RUN_COST ZT_RUN_BUDGET::JointCost(const QD_OBJECT& def) noexcept {
    if ((def.ATTRIB & ZT_ATTR_JOINTS) == 0 || def.BORN.joints.empty()) {
        return {};
    }
    const std::size_t n = def.BORN.joints.size();
    const std::int64_t trail = ZT_JOINTSET::TrailLength(def);
    return {JointSteps(def.BORN.CONTROL, n) * kJointStepWork + trail * kTrailPointWork,
            static_cast<std::int64_t>(n) * kJointBytes + trail * kTrailPointBytes};
}

ZT_RUN_COST ZT_RUN_BUDGET::CellCost(std::size_t cells) noexcept {
    // The count is made signed before the subtraction, as an unsigned 10 - 64 would wrap to a huge
    // charge. 100 cells pay for 36: 144 work and 1,152 bytes.
    const std::int64_t charged = std::max<std::int64_t>(0, static_cast<std::int64_t>(cells) - kFreeCells);
    return {charged * kCellWork, charged * kCellBytes};
}

std::int64_t ZT_RUN_BUDGET::OwnPairs(std::int32_t fixtures) noexcept {
    const std::int64_t n = std::max(0, fixtures);
    return n * std::max<std::int64_t>(0, n - 1) / 2;
}

ZT_RUN_COST ZT_RUN_BUDGET::BodyCost(std::int32_t fixtures) noexcept {
    const std::int64_t n = std::max(0, fixtures);
    const std::int64_t own = OwnPairs(fixtures);
    // For 8 fixtures there are 28 own pairs: 8 * 350 + 28 * 70 = 4,760 work, and 8 * 256 + 28 * 60
    // = 3,728 bytes.
    return {n * kFixtureWork + own * kOwnPairWork, n * kFixtureBytes + own * kOwnPairBytes};
}

ZT_RUN_COST ZT_RUN_BUDGET::FormationCost(std::size_t members) noexcept {
    const auto n = static_cast<std::int64_t>(members);
    // List places are paid only past the inline ones, but index entries for all members.
    const std::int64_t outside = std::max<std::int64_t>(0, n - QD_ARRAY<std::int32_t>::kInline);
    return {kFormationWork + n * kFormationMemberWork,
            kFormationBytes + outside * kFormationMemberBytes + n * kFormationIndexBytes};
}

bool ZT_RUN_BUDGET::Fits(ZT_RUN_COST cost) const noexcept {
    // Compares with the remainder, so a large cost is never added to the total. A cost equal to
    // the remainder fits. The step's listings (m_stepWork) are not looked at here.
    return cost.work <= kStepWork - SpentWork() && cost.bytes <= kBytes - SpentBytes();
}

void ZT_RUN_BUDGET::Refuse(ZT_RUN_KIND kind) {
    if (m_refusals[static_cast<std::size_t>(kind)]++ == 0) {
        QD_LogArchive(hvn::LogKind::Warning, kRefused[kind]);
    }
}

// Makes no check of its own: callers test Fits first. It adds to what the holder already has of
// the kind.
void ZT_RUN_BUDGET::Take(ZT_RUN_CHARGE& holder, ZT_RUN_KIND kind, ZT_RUN_COST cost) noexcept {
    const auto k = static_cast<std::size_t>(kind);
    holder.held[k].work += cost.work;
    holder.held[k].bytes += cost.bytes;
    m_byKind[k].work += cost.work;
    m_byKind[k].bytes += cost.bytes;
    m_spent.work += cost.work;
    m_spent.bytes += cost.bytes;
}

void ZT_RUN_BUDGET::Drop(ZT_RUN_CHARGE& holder, ZT_RUN_KIND kind) noexcept {
    const auto k = static_cast<std::size_t>(kind);
    m_byKind[k].work -= holder.held[k].work;
    m_byKind[k].bytes -= holder.held[k].bytes;
    m_spent.work -= holder.held[k].work;
    m_spent.bytes -= holder.held[k].bytes;
    // Emptying the entry makes a second Drop of the same kind subtract nothing, which GiveBack
    // relies on for physics.
    holder.held[k] = {};
}

bool ZT_RUN_BUDGET::Charge(ZT_RUN_CHARGE& holder, ZT_RUN_KIND kind, ZT_RUN_COST cost) {
    if (!Fits(cost)) {
        Refuse(kind);
        return false;
    }
    Take(holder, kind, cost);
    return true;
}

std::int64_t ZT_RUN_BUDGET::ListingRoom() const noexcept {
    return std::max<std::int64_t>(0, std::min(kStepWork - SpentWork() - m_stepWork, kStepCountWork - m_stepCounted));
}

bool ZT_RUN_BUDGET::ContactFits(std::int64_t contacts) const noexcept {
    // The recorded contacts are taken out and the caller's count put in, since the world may have
    // made more since SetContacts. With 10 recorded and 12 passed, the test prices 13.
    const std::int64_t others = SpentWork() - m_contacts * m_pairWork;
    const std::int64_t otherBytes = SpentBytes() - m_contacts * kPairBytes;
    const std::int64_t after = std::max<std::int64_t>(0, contacts) + 1;
    return others + m_stepWork + after * m_pairWork <= kStepWork && otherBytes + after * kPairBytes <= kBytes;
}

bool ZT_RUN_BUDGET::ChargeListing(ZT_RUN_KIND kind, std::int64_t work) {
    // Read before the count is added: ListingRoom subtracts m_stepCounted, so the other order
    // would take this work off twice.
    const std::int64_t room = ListingRoom();
    m_stepCounted += work;
    if (work > room) {
        Refuse(kind);
        return false;
    }
    m_stepWork += work;
    return true;
}

bool ZT_RUN_BUDGET::Charge(ZT_RUN_ENTRY& holder, ZT_RUN_KIND kind, ZT_RUN_COST cost) {
    // Comes before the fit test, so the old charge's room can serve the new one; after a refusal
    // the holder is left empty.
    holder.GiveBack();
    if (!Fits(cost)) {
        Refuse(kind);
        return false;
    }
    const auto k = static_cast<std::size_t>(kind);
    m_byKind[k].work += cost.work;
    m_byKind[k].bytes += cost.bytes;
    m_spent.work += cost.work;
    m_spent.bytes += cost.bytes;
    ++m_entries[k];
    holder.m_budget = this;
    holder.m_kind = kind;
    holder.m_cost = cost;
    return true;
}

// Leaves the holder's own fields alone; ZT_RUN_ENTRY::GiveBack, its caller, checks for a budget
// before and clears them after.
void ZT_RUN_BUDGET::GiveBack(ZT_RUN_ENTRY& holder) noexcept {
    const auto k = static_cast<std::size_t>(holder.m_kind);
    m_byKind[k].work -= holder.m_cost.work;
    m_byKind[k].bytes -= holder.m_cost.bytes;
    m_spent.work -= holder.m_cost.work;
    m_spent.bytes -= holder.m_cost.bytes;
    --m_entries[k];
}

void ZT_RUN_ENTRY::GiveBack() noexcept {
    if (m_budget != nullptr) {
        m_budget->GiveBack(*this);
        m_budget = nullptr;
        m_cost = {};
    }
}

void ZT_RUN_BUDGET::SetPhysicsIterations(std::int32_t iterations) noexcept {
    // Multiplies before dividing to keep the fraction: 12 iterations give 370 * 12 / 11 = 403, and
    // 11 or fewer give 370.
    m_pairWork = kPairWork * std::max<std::int64_t>(kPairIterations, iterations) / kPairIterations;
}

std::int64_t ZT_RUN_BUDGET::PairsWith(std::int32_t fixtures, bool dynamic) const noexcept {
    return fixtures * (dynamic ? m_fixtures : m_dynamicFixtures);
}

bool ZT_RUN_BUDGET::ChargeBody(ZT_RUN_CHARGE& holder, std::int32_t fixtures, bool dynamic) {
    fixtures = std::max(0, fixtures);
    // Counted before this body joins m_fixtures, so it is not paired with itself. The holder must
    // have no body at this point, because its fixture count is overwritten below.
    const std::int64_t pairs = PairsWith(fixtures, dynamic);
    const ZT_RUN_COST cost = BodyCost(fixtures);
    if (!Fits({cost.work + pairs * kMeetingPairWork, cost.bytes + pairs * kMeetingPairBytes})) {
        Refuse(ZT_RUN_PHYSICS);
        return false;
    }
    // Only the body's own cost goes to the holder. The pairs enter through m_pairs, which
    // SpentWork and SpentBytes price; taking them here too would charge them twice.
    Take(holder, ZT_RUN_PHYSICS, cost);
    holder.fixtures = fixtures;
    holder.dynamicBody = dynamic ? 1 : 0;
    m_pairs += pairs;
    m_fixtures += fixtures;
    m_dynamicFixtures += dynamic ? fixtures : 0;
    return true;
}

ZT_RUN_BUDGET::Boxes ZT_RUN_BUDGET::PatternBoxes(ZT_RUN_CHARGE& holder, const QD_SPRITE_PATTERN* pattern) {
    // The earlier answer stands while the pattern stays the same, even a refusal, so room freed
    // later is not tried until the pattern changes.
    if (pattern == holder.pattern) {
        return static_cast<Boxes>(holder.boxes);
    }
    Drop(holder, ZT_RUN_HIT_CELLS);
    holder.pattern = pattern;
    holder.boxes = kNoBoxes;
    if (pattern == nullptr) {
        return kNoBoxes;
    }
    const ZT_RUN_COST active = CellCost(pattern->HitBoxes().size() + pattern->DefenceBoxes().size());
    const ZT_RUN_COST stored = CellCost(pattern->att.size() + pattern->def.size());
    if (Fits(active)) {
        Take(holder, ZT_RUN_HIT_CELLS, active);
        holder.boxes = kActiveBoxes;
    } else {
        // Counted as a refusal even when the stored boxes then fit.
        Refuse(ZT_RUN_HIT_CELLS);
        if (pattern->useDivided && Fits(stored)) {
            Take(holder, ZT_RUN_HIT_CELLS, stored);
            holder.boxes = kStoredBoxes;
        }
    }
    return static_cast<Boxes>(holder.boxes);
}

void ZT_RUN_BUDGET::GiveBackBody(ZT_RUN_CHARGE& holder) noexcept {
    Drop(holder, ZT_RUN_PHYSICS);
    if (holder.fixtures > 0) {
        const std::int32_t f = holder.fixtures;
        const bool dynamic = holder.dynamicBody != 0;
        // Leaves the totals before its pairs are counted, mirroring ChargeBody. Bodies may go in
        // any order: a dynamic one of 2 fixtures, then a static one of 3, add 3 * 2 pairs; freeing
        // the dynamic one first removes 2 * 3.
        m_fixtures -= f;
        m_dynamicFixtures -= dynamic ? f : 0;
        m_pairs -= PairsWith(f, dynamic); // the same pairs as charged: the product is symmetric
        holder.fixtures = 0;
        holder.dynamicBody = 0;
    }
}

void ZT_RUN_BUDGET::GiveBack(ZT_RUN_CHARGE& holder) noexcept {
    for (std::int32_t k = 0; k < ZT_RUN_OBJECT_KINDS; ++k) {
        Drop(holder, static_cast<ZT_RUN_KIND>(k));
    }
    // Physics was already dropped by the loop, so this settles the fixture and pair counts. It
    // must precede the reset, which wipes the fixture count it reads.
    GiveBackBody(holder);
    holder = ZT_RUN_CHARGE{};
}
